// Key codes as the PC BIOS reports them.
//
// A key is a 16-bit value: the character code (1..255, CP437) for ordinary
// keys, and the BIOS scan code times 256 for extended keys (F1 = 0x3B00,
// Up = 0x4800, Alt-X = 0x2D00). Every program compares against these
// constants; the terminal decoder produces them.
//
// Keyboard flags use the BIOS layout of the shift-state byte: bit 0 right
// Shift, bit 1 left Shift, bit 2 Ctrl, bit 3 Alt, bits 4..7 Scroll, Num,
// Caps and Insert (lock states; a terminal does not report them, so they
// stay clear).
#pragma once

#include <cstdint>
#include <string>

namespace vntx {

using KeyCode = std::uint16_t;

namespace key {
inline constexpr KeyCode kNone = 0;
inline constexpr KeyCode kBackspace = 0x08;
inline constexpr KeyCode kTab = 0x09;
inline constexpr KeyCode kCtrlEnter = 0x0A;
inline constexpr KeyCode kEnter = 0x0D;
inline constexpr KeyCode kEsc = 0x1B;
inline constexpr KeyCode kSpace = 0x20;
inline constexpr KeyCode kCtrlBackspace = 0x7F;
inline constexpr KeyCode kCtrlSpace = 0x0300;  // Ctrl-@: the NUL character
// A typed character CP437 has no code for (the euro sign). The decoder
// reports it so that a diagnostic can show what arrived; the terminals
// hand it to no program that does not ask for it.
inline constexpr KeyCode kNoCp437 = 0x0000;

constexpr KeyCode Ctrl(char letter) {  // Ctrl-A .. Ctrl-Z
  return static_cast<KeyCode>((letter | 0x20) - 'a' + 1);
}

inline constexpr KeyCode kShiftTab = 0x0F00;
inline constexpr KeyCode kAltEsc = 0x0100;
inline constexpr KeyCode kAltBackspace = 0x0E00;
inline constexpr KeyCode kAltEnter = 0x1C00;

inline constexpr KeyCode kF1 = 0x3B00, kF2 = 0x3C00, kF3 = 0x3D00, kF4 = 0x3E00,
                         kF5 = 0x3F00, kF6 = 0x4000, kF7 = 0x4100, kF8 = 0x4200,
                         kF9 = 0x4300, kF10 = 0x4400, kF11 = 0x8500, kF12 = 0x8600;
inline constexpr KeyCode kHome = 0x4700, kUp = 0x4800, kPgUp = 0x4900, kLeft = 0x4B00,
                         kCenter = 0x4C00, kRight = 0x4D00, kEnd = 0x4F00, kDown = 0x5000,
                         kPgDn = 0x5100, kIns = 0x5200, kDel = 0x5300;
inline constexpr KeyCode kCtrlLeft = 0x7300, kCtrlRight = 0x7400, kCtrlEnd = 0x7500,
                         kCtrlPgDn = 0x7600, kCtrlHome = 0x7700, kCtrlPgUp = 0x8400,
                         kCtrlUp = 0x8D00, kCtrlDown = 0x9100, kCtrlIns = 0x9200,
                         kCtrlDel = 0x9300, kCtrlTab = 0x9400;
inline constexpr KeyCode kAltHome = 0x9700, kAltUp = 0x9800, kAltPgUp = 0x9900,
                         kAltLeft = 0x9B00, kAltRight = 0x9D00, kAltEnd = 0x9F00,
                         kAltDown = 0xA000, kAltPgDn = 0xA100, kAltIns = 0xA200,
                         kAltDel = 0xA300, kAltTab = 0xA500;

// F1..F12 (n = 1..12) plain and with Shift, Ctrl or Alt.
KeyCode FKey(int n);
KeyCode ShiftFKey(int n);
KeyCode CtrlFKey(int n);
KeyCode AltFKey(int n);
inline constexpr KeyCode kAltF10 = 0x7100;

// Alt with a letter, digit, '-' or '='; 0 for characters without an Alt code.
KeyCode AltChar(char c);
}  // namespace key

namespace kbflag {
inline constexpr std::uint16_t kRightShift = 0x01;
inline constexpr std::uint16_t kLeftShift = 0x02;
inline constexpr std::uint16_t kShift = 0x03;
inline constexpr std::uint16_t kCtrl = 0x04;
inline constexpr std::uint16_t kAlt = 0x08;
}  // namespace kbflag

// Whether a code is an extended key (a scan code, low byte zero).
constexpr bool IsExtendedKey(KeyCode k) { return (k & 0xFF) == 0 && k != 0; }

// "F1", "Shift-F3", "Ctrl-Left", "Alt-X", "Enter", "'a'", "Ctrl-A", "'ä' (84h)";
// CP437 text, like everything drawn on the screen.
std::string KeyName(KeyCode k);
// "Shift Ctrl", "none".
std::string ShiftFlagsText(std::uint16_t flags);

}  // namespace vntx
