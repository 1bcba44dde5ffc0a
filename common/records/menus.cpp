/*
 * Loads menu files into a MenuTable, writes a table back as file bytes, and reads the language
 * list. ParseMenuFile copies whole records, then lets CountMenuTexts find where the texts end;
 * SerializeMenu evens the line and text counts before it writes the header and lines. Both change
 * the table they are given.
 */
#include "menus.h"

#include <algorithm>
#include <cstring>

#include "records/textlines.h"

namespace vntx {
namespace {

// Offsets of the command part of a line.
constexpr std::size_t kCommandFieldsEnd = 7;   // Command, Security, Flags
constexpr std::size_t kKeyOffset = 83;         // Key, then Data up to 164
// One past Data; the colour bytes at 165 and 166 stay with the text.
constexpr std::size_t kDataEnd = 165;

bool IsTextless(const MenuLine& l) {
  std::string t = l.Text();
  return t.empty() || t == ";";
}

}  // namespace

void MenuLine::CopyCommandFields(const MenuLine& from) {
  std::copy_n(from.raw.begin(), kCommandFieldsEnd, raw.begin());
  std::copy(from.raw.begin() + kKeyOffset, from.raw.begin() + kDataEnd, raw.begin() + kKeyOffset);
}

void MenuLine::ClearCommandFields() {
  std::fill_n(raw.begin(), kCommandFieldsEnd, 0);
  std::fill(raw.begin() + kKeyOffset, raw.begin() + kDataEnd, 0);
}

int CountMenuTexts(MenuTable& t) {
  int n = t.lineCount;
  while (n >= 2 && IsTextless(t.Line(n))) {
    t.Line(n).SetText("");
    --n;
  }
  return n;
}

MenuFileInfo ParseMenuFile(std::string_view bytes, MenuTable& t) {
  t.Clear();
  MenuFileInfo info;
  // 400 bytes make 2 records and 66 trailing bytes, which gives one line.
  info.recordsInFile = static_cast<int>(bytes.size() / kMenuRecordSize);
  info.trailingBytes = static_cast<int>(bytes.size() % kMenuRecordSize);
  int take = std::min(info.recordsInFile, kMaxMenuRecords);
  info.droppedRecords = info.recordsInFile - take;
  for (int r = 0; r < take; ++r) {
    std::uint8_t* dst = r == 0 ? t.header.raw.data() : t.Line(r).raw.data();
    std::memcpy(dst, bytes.data() + static_cast<std::size_t>(r) * kMenuRecordSize,
                kMenuRecordSize);
  }
  // An empty file is an empty menu, not a menu of -1 lines.
  t.lineCount = std::max(take - 1, 0);
  t.textCount = CountMenuTexts(t);
  return info;
}

std::vector<std::uint8_t> SerializeMenu(MenuTable& t) {
  // Line(n) throws outside the table, so the counts are limited before the loops use them.
  t.lineCount = std::clamp(t.lineCount, 0, kMaxMenuLines);
  t.textCount = std::clamp(t.textCount, 0, kMaxMenuLines);
  for (int n = t.lineCount + 1; n <= t.textCount; ++n) {
    MenuLine& l = t.Line(n);
    l.SetCommand(0);
    l.SetSecurity(0);
    l.SetFlags(FlagSets{});
    l.SetKey('?');
  }
  for (int n = t.textCount + 1; n <= t.lineCount; ++n) t.Line(n).SetText(";");
  t.lineCount = t.textCount = std::max(t.lineCount, t.textCount);
  std::vector<std::uint8_t> out;
  out.reserve(static_cast<std::size_t>(t.lineCount + 1) * kMenuRecordSize);
  out.insert(out.end(), t.header.raw.begin(), t.header.raw.end());
  for (int n = 1; n <= t.lineCount; ++n)
    out.insert(out.end(), t.Line(n).raw.begin(), t.Line(n).raw.end());
  return out;
}

std::vector<std::string> ParseLanguageList(std::string_view text) {
  std::vector<std::string> names;
  for (std::string_view line : SplitTextLines(text)) {
    if (static_cast<int>(names.size()) >= kMaxLanguages) break;
    auto b = line.find_first_not_of(" \t\r");
    if (b == std::string_view::npos) continue;
    auto e = line.find_last_not_of(" \t\r");
    std::string_view name = line.substr(b, e - b + 1);
    if (line[0] == ';' || name[0] == ';') continue;
    std::string n(name);
    // Only the part after the last separator is searched for a dot, so a dot in a directory name
    // is not taken for an extension.
    auto slash = n.find_last_of("\\/:");
    std::string base = slash == std::string::npos ? n : n.substr(slash + 1);
    if (base.find('.') == std::string::npos) n += ".LNG";
    names.push_back(std::move(n));
  }
  return names;
}

}  // namespace vntx
