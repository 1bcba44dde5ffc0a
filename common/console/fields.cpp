/*
 * Edits one value in place on the screen: text, a number, a character, a yes/no or four bytes of
 * flags. Text and numbers go through EditLineAt to the shared line editor, while the other three
 * run their own loop of draw, read a key and change the value. Colours come from FieldStyle, and
 * its ExitMask decides which keys leave a field, except in EditChar. The ending key is left in
 * FieldExit, which the next field overwrites, so callers read it right after the call.
 */
#include "fields.h"

#include <algorithm>
#include <climits>

#include "console/getkey.h"
#include "console/lineedit.h"
#include "console/screenwriter.h"
#include "console/textutil.h"

namespace vntx {
namespace {

FieldVariant gVariant = FieldVariant::kMenu;

// The exit code for a key under the current mask, or -1.
int ExitCodeFor(KeyCode k) {
  const std::uint16_t m = FieldStyle.ExitMask;
  const bool nm = gVariant == FieldVariant::kNodeManager;
  switch (k) {
    case key::kEnter: return (m & exitmask::kEnter) ? 0 : -1;
    case key::kEsc: return (m & exitmask::kEsc) ? 1 : -1;
    case key::kUp: case key::kShiftTab: return (m & exitmask::kUpDown) ? 2 : -1;
    case key::kDown: case key::kTab: return (m & exitmask::kUpDown) ? 3 : -1;
    case key::kPgUp: return nm && (m & exitmask::kPage) ? 9 : -1;
    case key::kPgDn: return nm && (m & exitmask::kPage) ? 10 : -1;
    default: break;
  }
  if (nm && k >= key::kF1 && k <= key::kF5) {
    // The high byte holds the scan code, 0x3B for F1. F3 gives n = 2, so its mask bit is 8 << 2 =
    // 32 and its exit code 4 + 2 = 6.
    int n = (k >> 8) - 0x3B;  // 0..4
    return (m & (exitmask::kF1 << n)) ? 4 + n : -1;
  }
  return -1;
}

void ShowHelp(std::string_view help) {
  if (help.empty()) return;
  WriteAt(1, 1, 0x0F, PadRight(help, ' ', 79));
}

std::string EditLineAt(int col, int row, int maxLen, int width, std::string_view initial) {
  detail::LineEditConfig cfg;
  cfg.editAttr = FieldStyle.EditAttr;
  cfg.doneAttr = FieldStyle.DoneAttr;
  cfg.markerAttr = FieldStyle.MarkerAttr;
  cfg.insertMode = &FieldStyle.InsertMode;
  cfg.cursorSpace = gVariant == FieldVariant::kNodeManager;
  cfg.exitCode = ExitCodeFor;
  cfg.getKey = [] { return GetKey(); };
  auto r = detail::RunLineEdit(col, row, maxLen, width, initial, cfg);
  FieldExit = static_cast<std::uint16_t>(r.exit);
  return r.text;
}

}  // namespace

void SetFieldVariant(FieldVariant v) { gVariant = v; }
FieldVariant CurrentFieldVariant() { return gVariant; }

int NumberFieldWidth(std::int32_t max) {
  int digits = 1;
  // Widened before the sign is dropped, because -INT32_MIN does not fit in 32 bits. A max of 32500
  // is divided four times and gives 5.
  long long m = max < 0 ? -static_cast<long long>(max) : max;
  while (m >= 10 && digits < 10) {
    m /= 10;
    ++digits;
  }
  return digits;
}

bool ParseInt32(std::string_view text, std::int32_t* out) {
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool neg = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) neg = text[i++] == '-';
  if (i >= text.size()) return false;
  long long v = 0;
  for (; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    v = v * 10 + (text[i] - '0');
    // The bound is one above INT32_MAX so that the digits of -2147483648 still pass; the range
    // test after the sign refuses +2147483648. Stopping here also keeps v from overflowing on a
    // long row of digits.
    if (v > 2147483648LL) return false;
  }
  if (neg) v = -v;
  if (v < INT32_MIN || v > INT32_MAX) return false;
  *out = static_cast<std::int32_t>(v);
  return true;
}

std::string EditLine(int col, int row, int maxLen, int width, std::string_view initial,
                     std::string_view help) {
  ShowHelp(help);
  const auto& w = TheScreen().TextWindow();
  return EditLineAt(w.left + col - 1, w.top + row - 1, maxLen, width, initial);
}

// The typed text is parsed whichever key ended the field, so a caller that treats Esc as cancel
// has to look at FieldExit. Text that is no number or lies outside min..max is dropped and current
// comes back.
std::int32_t EditNumber(std::int32_t min, std::int32_t max, std::int32_t current, int col, int row,
                        std::string_view help) {
  ShowHelp(help);
  int w = NumberFieldWidth(max);
  std::string text = EditLineAt(col, row, w, w, NumText(current));
  std::int32_t value = current;
  std::int32_t parsed;
  if (ParseInt32(text.substr(0, 11), &parsed) && parsed >= min && parsed <= max) value = parsed;
  if (gVariant == FieldVariant::kNodeManager) WriteAt(col, row, FieldStyle.DoneAttr, PadRight(NumText(value), ' ', w));
  else WriteAt(col, row, FieldStyle.DoneAttr, NumText(value));
  return value;
}

namespace {
std::string CharPicture(std::uint8_t c) {
  // Pictures are three cells wide, so a new one covers the old and the cursor at col + 1 stands on
  // the middle cell: 2 gives "^B ".
  if (c == 1) return "<A>";
  if (c >= 2 && c <= 31) return std::string("^") + static_cast<char>(c + 64) + " ";
  return std::string(" ") + static_cast<char>(c) + " ";
}
}  // namespace

std::uint8_t EditChar(int col, int row, std::uint8_t current) {
  std::uint8_t value = current;
  for (;;) {
    WriteAt(col, row, FieldStyle.EditAttr, CharPicture(value));
    PlaceCursor(col + 1, row);
    SetCursorShape(NormalCursor());
    KeyCode k = GetKey();
    if (k == key::kEnter) {
      FieldExit = 0;
      break;
    }
    if (k == key::kEsc) {
      value = current;
      FieldExit = 1;
      break;
    }
    if (k >= 1 && k <= 254) {
      char c = static_cast<char>(k);
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
      value = static_cast<std::uint8_t>(c);
    }
  }
  WriteAt(col, row, FieldStyle.DoneAttr, CharPicture(value));
  return value;
}

bool EditYesNo(int col, int row, bool current) {
  bool value = current;
  for (;;) {
    WriteAt(col, row, FieldStyle.EditAttr, value ? "Yes" : "No ");
    PlaceCursor(col, row);
    SetCursorShape(NormalCursor());
    KeyCode k = GetKey();
    // Exit keys are tested before the value changes. Esc does not bring back current: the value on
    // show is returned and FieldExit is 1.
    int exit = ExitCodeFor(k);
    if (exit >= 0) {
      FieldExit = static_cast<std::uint16_t>(exit);
      break;
    }
    if (k == ' ') value = !value;
    else if (k == 'Y' || k == 'y') value = true;
    else if (k == 'N' || k == 'n') value = false;
  }
  WriteAt(col, row, FieldStyle.DoneAttr, value ? "Yes" : "No ");
  return value;
}

void EditFlagSets(int col, int row, std::uint8_t flags[4]) {
  // flags is changed in place while editing, so Esc needs this copy to undo it.
  std::uint8_t saved[4] = {flags[0], flags[1], flags[2], flags[3]};
  auto draw = [&](std::uint8_t attr) {
    std::string pic;
    for (int i = 0; i < 4; ++i) {
      if (i) pic += ' ';
      pic += FlagByteText(flags[i]);
    }
    WriteAt(col, row, attr, pic);
  };
  int i = 0;
  const bool tabsExit = (FieldStyle.ExitMask & exitmask::kUpDown) != 0;
  for (;;) {
    draw(FieldStyle.EditAttr);
    // i counts bits 0..31 and i / 8 adds the blanks between the groups: bit 17 is bit 1 of
    // flags[2] and stands at col + 19.
    PlaceCursor(col + i + i / 8, row);
    SetCursorShape(NormalCursor());
    KeyCode k = GetKey();
    std::uint8_t bit = static_cast<std::uint8_t>(1u << (i % 8));
    std::uint8_t& set = flags[i / 8];
    // When Up/Down may end the field, Tab and Shift-Tab are turned into them here, before the
    // switch would use them to hop between groups.
    if ((k == key::kTab || k == key::kShiftTab) && tabsExit) k = k == key::kTab ? key::kDown : key::kUp;
    switch (k) {
      case ' ': set ^= bit; i = (i + 1) % 32; continue;
      case '-': set = static_cast<std::uint8_t>(set & ~bit); i = (i + 1) % 32; continue;
      case 'X': case 'x': set |= bit; i = (i + 1) % 32; continue;
      case key::kRight: i = (i + 1) % 32; continue;
      case key::kLeft: i = (i + 31) % 32; continue;
      case key::kHome: i = 0; continue;
      case key::kEnd: i = 31; continue;
      case key::kTab: case key::kCtrlRight: i = ((i / 8 + 1) % 4) * 8; continue;
      case key::kShiftTab: case key::kCtrlLeft:
        // From inside a group this goes to its first bit, from a first bit to the group before: 13
        // to 8, then 8 to 0, then 0 to 31.
        if (i == 0) i = 31;
        else if (i % 8 != 0) i = (i / 8) * 8;
        else i -= 8;
        continue;
      default: break;
    }
    int exit = -1;
    if (k == key::kEnter && (FieldStyle.ExitMask & exitmask::kEnter)) exit = 0;
    if (k == key::kEsc && (FieldStyle.ExitMask & exitmask::kEsc)) {
      for (int s = 0; s < 4; ++s) flags[s] = saved[s];
      exit = 1;
    }
    if (k == key::kUp && tabsExit) exit = 2;
    if (k == key::kDown && tabsExit) exit = 3;
    if (exit >= 0) {
      FieldExit = static_cast<std::uint16_t>(exit);
      break;
    }
  }
  draw(FieldStyle.DoneAttr);
}

}  // namespace vntx
