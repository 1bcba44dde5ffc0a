// The messages between the node manager and a node's snooper, apart from
// their transport (netbios.h): key and shift-state words as the PC BIOS
// has them, the password hash, and the checks on what a node sends.
//
//   std::string m = KeyMessage(BiosKeyWord('a'));     // 01h 61h 1Eh
//   auto st = ParseNodeState(msg);                    // nothing: bad data
//   if (st && IsScreenOf(*st, next)) ...draw it...
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/keycodes.h"

namespace vntx::nodemgr {

// Command channel, to the node.
namespace wire {
inline constexpr std::uint8_t kAskPassword = 0x05;
inline constexpr std::uint8_t kPasswordHash = 0x06;
inline constexpr std::uint8_t kKey = 0x01;
inline constexpr std::uint8_t kShiftState = 0x02;
inline constexpr std::uint8_t kBreak = 0x03;
inline constexpr std::uint8_t kReboot = 0x04;
// Answers from the node.
inline constexpr std::uint8_t kPasswordWanted = 0x01;
inline constexpr std::uint8_t kWrongPassword = 0x00;
}  // namespace wire

inline constexpr int kStateSize = 7;
inline constexpr int kMinNodeRows = 25;
inline constexpr int kMaxNodeRows = 50;
inline constexpr int kBytesPerRow = 160;

// The BIOS keyboard word of a key code: the character in the low byte and
// the scan code of a US keyboard in the high byte ('a' 1E61h, Enter 1C0Dh);
// extended keys are already scan code * 256 (F1 3B00h). Characters without
// a key of their own (CP437 letters typed through Alt and the keypad) have
// scan code 0.
std::uint16_t BiosKeyWord(KeyCode k);

std::string KeyMessage(std::uint16_t word);
std::string ShiftMessage(std::uint16_t word);
std::string BreakMessage();
std::string HashMessage(std::uint32_t hash);

// The local shift-state word: the modifiers the terminal reports (bits
// 0-3) and the lock bits (4-7) last received from the node.
std::uint16_t ShiftStateWord(std::uint16_t terminalFlags, std::uint16_t nodeLockBits);

// Hash of a typed password: the name key's CRC-32 started at 0 over the
// index-upper-cased characters, no final complement.
std::uint32_t PasswordHash(std::string_view password);

struct NodeState {
  int cursorCol = 0;  // 0-based, as sent
  int cursorRow = 0;
  std::uint16_t cursorShape = 0;
  std::uint16_t keyboardFlags = 0;
  int rows = 25;      // last row + 1
};

// A state message: exactly 7 bytes with 25 to 50 rows; nothing otherwise.
std::optional<NodeState> ParseNodeState(std::string_view message);
// Whether a screen message fits the state that came before it.
bool IsScreenOf(const NodeState& state, std::string_view screen);
// The local screen height for a node's rows: 25, 43 or 50.
int LocalRowsFor(int nodeRows);

}  // namespace vntx::nodemgr
