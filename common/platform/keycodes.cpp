/*
 * Computes BIOS key codes from a key number or character, and turns codes back into readable
 * names. The forward functions return 0 where there is no code. KeyName has no reverse formulas:
 * it tries the name table, then compares the code with what the forward functions yield for each
 * candidate, so both directions agree. What is left is shown as a control letter, a quoted
 * character or a bare scan number.
 */
#include "keycodes.h"

#include <cstdio>
#include <cstring>


namespace vntx {
namespace key {

KeyCode FKey(int n) {
  // F1 to F10 have consecutive scan codes, so F1 is 0x3A + 1 = 0x3B, giving 0x3B00. F11 and F12
  // lie outside that run and need their own cases.
  if (n >= 1 && n <= 10) return static_cast<KeyCode>((0x3A + n) << 8);
  if (n == 11) return kF11;
  if (n == 12) return kF12;
  return 0;
}
KeyCode ShiftFKey(int n) {
  if (n >= 1 && n <= 10) return static_cast<KeyCode>((0x53 + n) << 8);
  // Counted from 11: Shift-F11 is 0x8700 and Shift-F12 is 0x8800.
  if (n == 11 || n == 12) return static_cast<KeyCode>((0x87 + n - 11) << 8);
  return 0;
}
KeyCode CtrlFKey(int n) {
  if (n >= 1 && n <= 10) return static_cast<KeyCode>((0x5D + n) << 8);
  if (n == 11 || n == 12) return static_cast<KeyCode>((0x89 + n - 11) << 8);
  return 0;
}
KeyCode AltFKey(int n) {
  if (n >= 1 && n <= 10) return static_cast<KeyCode>((0x67 + n) << 8);
  if (n == 11 || n == 12) return static_cast<KeyCode>((0x8B + n - 11) << 8);
  return 0;
}

namespace {
// Scan codes of the letter keys, a..z.
constexpr unsigned char kLetterScan[26] = {
    0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32,
    0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};
}  // namespace

KeyCode AltChar(char c) {
  // Setting bit 0x20 turns an ASCII capital into its small letter, so 'X' and 'x' both give
  // 0x2D00.
  if (c >= 'A' && c <= 'Z') c = static_cast<char>(c | 0x20);
  if (c >= 'a' && c <= 'z') return static_cast<KeyCode>(kLetterScan[c - 'a'] << 8);
  // The digit row starts at '1' and ends with '0': '1' gives 0x7800, '9' gives 0x8000, and '0'
  // follows with 0x8100.
  if (c >= '1' && c <= '9') return static_cast<KeyCode>((0x78 + c - '1') << 8);
  if (c == '0') return 0x8100;
  if (c == '-') return 0x8200;
  if (c == '=') return 0x8300;
  return 0;
}

}  // namespace key

namespace {
struct Named {
  KeyCode code;
  const char* name;
};
constexpr Named kNames[] = {
    {key::kBackspace, "Backspace"}, {key::kTab, "Tab"}, {key::kCtrlEnter, "Ctrl-Enter"},
    {key::kEnter, "Enter"}, {key::kEsc, "Esc"}, {key::kSpace, "Space"},
    {key::kCtrlBackspace, "Ctrl-Backspace"}, {key::kCtrlSpace, "Ctrl-Space"},
    {key::kShiftTab, "Shift-Tab"}, {key::kAltEsc, "Alt-Esc"},
    {key::kAltBackspace, "Alt-Backspace"}, {key::kAltEnter, "Alt-Enter"},
    {key::kHome, "Home"}, {key::kUp, "Up"}, {key::kPgUp, "PgUp"}, {key::kLeft, "Left"},
    {key::kCenter, "Center"}, {key::kRight, "Right"}, {key::kEnd, "End"},
    {key::kDown, "Down"}, {key::kPgDn, "PgDn"}, {key::kIns, "Ins"}, {key::kDel, "Del"},
    {key::kCtrlLeft, "Ctrl-Left"}, {key::kCtrlRight, "Ctrl-Right"},
    {key::kCtrlEnd, "Ctrl-End"}, {key::kCtrlPgDn, "Ctrl-PgDn"},
    {key::kCtrlHome, "Ctrl-Home"}, {key::kCtrlPgUp, "Ctrl-PgUp"},
    {key::kCtrlUp, "Ctrl-Up"}, {key::kCtrlDown, "Ctrl-Down"}, {key::kCtrlIns, "Ctrl-Ins"},
    {key::kCtrlDel, "Ctrl-Del"}, {key::kCtrlTab, "Ctrl-Tab"},
    {key::kAltHome, "Alt-Home"}, {key::kAltUp, "Alt-Up"}, {key::kAltPgUp, "Alt-PgUp"},
    {key::kAltLeft, "Alt-Left"}, {key::kAltRight, "Alt-Right"}, {key::kAltEnd, "Alt-End"},
    {key::kAltDown, "Alt-Down"}, {key::kAltPgDn, "Alt-PgDn"}, {key::kAltIns, "Alt-Ins"},
    {key::kAltDel, "Alt-Del"}, {key::kAltTab, "Alt-Tab"},
};
}  // namespace

std::string KeyName(KeyCode k) {
  // The table must come before the control-letter case below: code 0x0D is "Enter" here and would
  // otherwise be called "Ctrl-M".
  for (const auto& n : kNames)
    if (n.code == k) return n.name;
  for (int i = 1; i <= 12; ++i) {
    if (k == key::FKey(i)) return "F" + std::to_string(i);
    if (k == key::ShiftFKey(i)) return "Shift-F" + std::to_string(i);
    if (k == key::CtrlFKey(i)) return "Ctrl-F" + std::to_string(i);
    if (k == key::AltFKey(i)) return "Alt-F" + std::to_string(i);
  }
  for (char c : std::string_view("abcdefghijklmnopqrstuvwxyz0123456789-=")) {
    if (k == key::AltChar(c)) {
      char up = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
      return std::string("Alt-") + up;
    }
  }
  char buf[32];
  // Codes 1 to 26 give letters, and 28 to 31 run on into the ASCII signs after 'Z': 28 is
  // "Ctrl-\".
  if (k >= 1 && k < 32) {
    std::snprintf(buf, sizeof buf, "Ctrl-%c", static_cast<char>('A' + k - 1));
    return buf;
  }
  if (k >= 32 && k < 127) return std::string("'") + static_cast<char>(k) + "'";
  if (k >= 127 && k <= 255) {
    std::string s = std::string("'") + static_cast<char>(k) + "'";
    std::snprintf(buf, sizeof buf, " (%02Xh)", k);
    return s + buf;
  }
  // Extended keys without a name end here, and so does code 0, as "scan 00h".
  std::snprintf(buf, sizeof buf, "scan %02Xh", k >> 8);
  return buf;
}

std::string ShiftFlagsText(std::uint16_t flags) {
  std::string s;
  auto add = [&](const char* w) {
    if (!s.empty()) s += ' ';
    s += w;
  };
  if (flags & kbflag::kShift) add("Shift");
  if (flags & kbflag::kCtrl) add("Ctrl");
  if (flags & kbflag::kAlt) add("Alt");
  return s.empty() ? "none" : s;
}

}  // namespace vntx
