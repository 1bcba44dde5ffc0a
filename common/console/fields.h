// Field editors of the menu editor and the node manager (the newer
// generation; the user editor's older one is in userfields.h).
//
// Every editor draws with WriteAt and reads keys with GetKey. The global
// FieldStyle gives the attributes, the insert mode (kept between fields)
// and the ExitMask of keys that may end a field; FieldExit tells which key
// ended the last one:
//
//   key                  mask bit   FieldExit
//   Enter                1          0
//   Esc                  2          1
//   Up, Shift-Tab        4          2
//   Down, Tab            4          3
//   F1..F5               8..128     4..8    (node manager variant only)
//   PgUp / PgDn          256        9 / 10  (node manager variant only)
//
//   FieldStyleRec saved = FieldStyle;           // dialogs save and restore
//   FieldStyle = {0x1E, 0x0F, 0x1A, true, 7};
//   std::string s = EditLine(7, 7, 75, 67, old);  // window-relative position
//   if (FieldExit == 1) ...cancelled...
//   std::int32_t n = EditNumber(0, 32500, n, 36, row);   // absolute positions
//   FieldStyle = saved;
//
// The node manager calls SetFieldVariant(FieldVariant::kNodeManager) once:
// F-key and page exits, and EditLine/EditNumber take a help line.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vntx {

struct FieldStyleRec {
  std::uint8_t EditAttr = 0x1E;
  std::uint8_t DoneAttr = 0x0F;
  std::uint8_t MarkerAttr = 0x1A;
  bool InsertMode = true;
  std::uint16_t ExitMask = 3;
};

inline FieldStyleRec FieldStyle;
inline std::uint16_t FieldExit = 0;

enum class FieldVariant { kMenu, kNodeManager };
void SetFieldVariant(FieldVariant v);
FieldVariant CurrentFieldVariant();

// Exit masks.
namespace exitmask {
inline constexpr std::uint16_t kEnter = 1, kEsc = 2, kUpDown = 4, kF1 = 8, kF2 = 16, kF3 = 32,
                               kF4 = 64, kF5 = 128, kPage = 256;
}

// Column and row count from the top-left corner of the current text window.
// A non-empty help text (node manager) is shown on row 1 first.
std::string EditLine(int col, int row, int maxLen, int width, std::string_view initial,
                     std::string_view help = {});
std::int32_t EditNumber(std::int32_t min, std::int32_t max, std::int32_t current, int col, int row,
                        std::string_view help = {});
std::uint8_t EditChar(int col, int row, std::uint8_t current);
bool EditYesNo(int col, int row, bool current);
void EditFlagSets(int col, int row, std::uint8_t flags[4]);

// Number of decimal digits of a field for this maximum (1..10).
int NumberFieldWidth(std::int32_t max);
// Text as a signed 32-bit number (leading blanks allowed); nothing when it
// is not one.
bool ParseInt32(std::string_view text, std::int32_t* out);

}  // namespace vntx
