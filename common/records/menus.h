// Menu files (*.MNU), the language list LANGUAGE.CTL, the header of a
// language file (.LNG) and the menu editor's setup VMCONFIG.BBS.
//
// A menu file is a record file of 167-byte records: record 0 the header
// (prompt and colours), records 1..n the menu's lines. The nodes read
// menus at any moment, so a menu is always written whole under a new name
// and renamed into place (menuedit/menufiles.h).
//
//   MenuTable t;
//   MenuFileInfo info = ParseMenuFile(bytes, t);   // never fails
//   if (info.droppedRecords || info.trailingBytes) ...tell the sysop...
//   std::vector<std::uint8_t> out = SerializeMenu(t);  // evens the counts
//
// Text count: the lines up to the last one holding text (neither empty nor
// ";"), at least 1 when there are lines; lines beyond it count as empty.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "records/bytes.h"
#include "records/langheader.h"

namespace vntx {

inline constexpr std::size_t kMenuRecordSize = 167;
// A file of more records is read as its first 99: the header and 98 lines.
inline constexpr int kMaxMenuRecords = 99;
inline constexpr int kMaxMenuLines = 98;
inline constexpr int kMenuTableRecords = 100;
inline constexpr std::size_t kMenuTextMax = 75;
inline constexpr std::size_t kMenuDataMax = 80;

// Key values with a meaning of their own: the line runs when the menu is
// shown; 2..31 are control keys.
inline constexpr std::uint8_t kAutomaticKey = 1;

struct MenuLine : RecordBytes<kMenuRecordSize> {
  VNTX_FIELD_U8(Command, 0)
  VNTX_FIELD_I16(Security, 1)
  VNTX_FIELD_FLAGS(Flags, 3)
  VNTX_FIELD_STR(Text, 7, 75)
  VNTX_FIELD_U8(Key, 83)
  VNTX_FIELD_STR(Data, 84, 80)
  VNTX_FIELD_U8(TextFore, 165)
  VNTX_FIELD_U8(TextBack, 166)
  std::uint8_t TextAttr() const { return static_cast<std::uint8_t>(TextBack() * 16 + TextFore()); }
  // Command, Security, Flags, Key and Data: the part the command table
  // moves when lines are inserted or removed (texts stay in place).
  void CopyCommandFields(const MenuLine& from);
  void ClearCommandFields();
};

struct MenuHeader : RecordBytes<kMenuRecordSize> {
  VNTX_FIELD_U8(HighlightFore, 0)
  VNTX_FIELD_U16(HighlightBack, 1)
  VNTX_FIELD_STR(Prompt, 7, 75)
  VNTX_FIELD_U8(PromptFore, 165)
  VNTX_FIELD_U8(PromptBack, 166)
  std::uint8_t PromptAttr() const {
    return static_cast<std::uint8_t>(PromptBack() * 16 + PromptFore());
  }
  std::uint8_t HighlightAttr() const {
    return static_cast<std::uint8_t>((HighlightBack() & 0xFF) * 16 + HighlightFore());
  }
};

// The in-memory menu: header, line records 1..99 (Line(n)), and the counts.
struct MenuTable {
  MenuHeader header;
  std::array<MenuLine, kMenuTableRecords - 1> lines{};
  int lineCount = 0;
  int textCount = 0;

  MenuLine& Line(int n) { return lines.at(static_cast<std::size_t>(n - 1)); }
  const MenuLine& Line(int n) const { return lines.at(static_cast<std::size_t>(n - 1)); }
  void Clear() { *this = MenuTable{}; }
};

// What loading saw in a file besides the records it took.
struct MenuFileInfo {
  int recordsInFile = 0;     // whole records
  int droppedRecords = 0;    // records after the 99th, which a save drops
  int trailingBytes = 0;     // bytes of an incomplete last record
};

// Fills the table from a menu file's bytes (cleared first) and sets the
// counts. An empty file is an empty menu.
MenuFileInfo ParseMenuFile(std::string_view bytes, MenuTable& table);
// Brings line and text count level (text-only lines get command 0, key
// "?"; lines after the last text get ";") and gives records
// 0..lineCount.
std::vector<std::uint8_t> SerializeMenu(MenuTable& table);
// Text count of lines 1..lineCount; empties ";" lines after the last text.
int CountMenuTexts(MenuTable& table);

// LANGUAGE.CTL: one language file per line; empty lines and lines
// starting with ";" are skipped, a name without extension gets ".LNG", at
// most 25 are taken. Surrounding blanks are not part of a name.
inline constexpr const char* kDefaultLanguageFile = "DEFAULT.LNG";
inline constexpr int kMaxLanguages = 25;
std::vector<std::string> ParseLanguageList(std::string_view text);

// Characters of a language's name shown in lists.
inline constexpr std::size_t kLanguageNameShown = 60;

// VMCONFIG.BBS, 237 bytes.
inline constexpr const char* kMenuEditorSetupFile = "VMCONFIG.BBS";
inline constexpr const char* kDefaultMenuPrompt = "Command> ";
struct MenuEditorSetup : RecordBytes<237> {
  VNTX_FIELD_STR(AsciiEditor, 0, 79)
  VNTX_FIELD_STR(AnsiEditor, 80, 79)
  VNTX_FIELD_STR(DefaultPrompt, 160, 75)
  VNTX_FIELD_U8(SetupFlags, 236)
  bool UseAzKeys() const { return (SetupFlags() & 1) != 0; }
  void SetUseAzKeys(bool on) {
    SetSetupFlags(static_cast<std::uint8_t>(on ? (SetupFlags() | 1) : (SetupFlags() & ~1)));
  }
  // The setup used when the file is missing.
  static MenuEditorSetup Defaults() {
    MenuEditorSetup s;
    s.SetDefaultPrompt(kDefaultMenuPrompt);
    return s;
  }
};

}  // namespace vntx
