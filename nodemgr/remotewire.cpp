/*
 * Builds the messages sent to a node and checks those that come back. Keys go from key code to
 * BIOS word to a three-byte message; shift state and break share that layout, while the password
 * hash takes five bytes. A state message is parsed first, and its row count then decides what size
 * the next screen must have.
 */
#include "remotewire.h"

#include "records/bytes.h"
#include "records/namekey.h"

namespace vntx::nodemgr {
namespace {

// Scan codes of the US layout for the printable ASCII characters, from
// space (20h) to tilde (7Eh).
constexpr std::uint8_t kPrintableScan[95] = {
    0x39, 0x02, 0x28, 0x04, 0x05, 0x06, 0x08, 0x28,  //  !"#$%&'
    0x0A, 0x0B, 0x09, 0x0D, 0x33, 0x0C, 0x34, 0x35,  // ()*+,-./
    0x0B, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08,  // 01234567
    0x09, 0x0A, 0x27, 0x27, 0x33, 0x0D, 0x34, 0x35,  // 89:;<=>?
    0x03, 0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22,  // @ABCDEFG
    0x23, 0x17, 0x24, 0x25, 0x26, 0x32, 0x31, 0x18,  // HIJKLMNO
    0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11,  // PQRSTUVW
    0x2D, 0x15, 0x2C, 0x1A, 0x2B, 0x1B, 0x07, 0x0C,  // XYZ[\]^_
    0x29, 0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22,  // `abcdefg
    0x23, 0x17, 0x24, 0x25, 0x26, 0x32, 0x31, 0x18,  // hijklmno
    0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11,  // pqrstuvw
    0x2D, 0x15, 0x2C, 0x1A, 0x2B, 0x1B, 0x29,        // xyz{|}~
};

// The switch comes before the letter range because some codes are both: 0x08 is taken as
// Backspace, not Ctrl-H, and 0x0D as Enter, not Ctrl-M.
std::uint8_t ControlScan(std::uint8_t c) {
  switch (c) {
    case 0x08: return 0x0E;  // Backspace
    case 0x09: return 0x0F;  // Tab
    case 0x0A: return 0x1C;  // Ctrl-Enter
    case 0x0D: return 0x1C;  // Enter
    case 0x1B: return 0x01;  // Esc
    case 0x1C: return 0x2B;  // Ctrl-backslash
    case 0x1D: return 0x1B;  // Ctrl-]
    case 0x1E: return 0x07;  // Ctrl-^
    case 0x1F: return 0x0C;  // Ctrl-_
    case 0x7F: return 0x0E;  // Ctrl-Backspace
    default: break;
  }
  // Ctrl-A is 1: 'a' + 1 - 1 - 0x20 gives index 65, scan code 0x1E.
  if (c >= 1 && c <= 26) return kPrintableScan['a' + c - 1 - 0x20];  // Ctrl-letter
  return 0;
}

// Low byte first: type 0x01 with word 0x1C0D becomes 01 0D 1C.
std::string Word(std::uint8_t type, std::uint16_t w) {
  std::string m(3, '\0');
  m[0] = static_cast<char>(type);
  m[1] = static_cast<char>(w & 0xFF);
  m[2] = static_cast<char>(w >> 8);
  return m;
}

}  // namespace

std::uint16_t BiosKeyWord(KeyCode k) {
  if (IsExtendedKey(k)) return k;
  auto c = static_cast<std::uint8_t>(k & 0xFF);
  std::uint8_t scan = 0;
  // Codes from 0x80 up match neither branch and keep scan code 0.
  if (c >= 0x20 && c <= 0x7E) scan = kPrintableScan[c - 0x20];
  else if (c < 0x20 || c == 0x7F) scan = ControlScan(c);
  return static_cast<std::uint16_t>(scan << 8 | c);
}

std::string KeyMessage(std::uint16_t word) { return Word(wire::kKey, word); }
std::string ShiftMessage(std::uint16_t word) { return Word(wire::kShiftState, word); }
std::string BreakMessage() { return Word(wire::kBreak, 0); }

std::string HashMessage(std::uint32_t hash) {
  std::string m(5, '\0');
  m[0] = static_cast<char>(wire::kPasswordHash);
  PutU32(reinterpret_cast<std::uint8_t*>(m.data() + 1), hash);
  return m;
}

std::uint16_t ShiftStateWord(std::uint16_t terminalFlags, std::uint16_t nodeLockBits) {
  // Lock bits from the terminal are masked off: 0x25 with node bits 0x40 gives 0x45.
  return static_cast<std::uint16_t>((terminalFlags & 0x0F) | (nodeLockBits & 0xF0));
}

std::uint32_t PasswordHash(std::string_view password) { return NameKey(IndexUpper(password), 0); }

std::optional<NodeState> ParseNodeState(std::string_view message) {
  if (message.size() != kStateSize) return std::nullopt;
  auto b = reinterpret_cast<const std::uint8_t*>(message.data());
  NodeState s;
  s.cursorCol = b[0];
  s.cursorRow = b[1];
  s.cursorShape = GetU16(b + 2);
  s.keyboardFlags = GetU16(b + 4);
  // The node sends its last row, counted from 0, so 24 to 49 pass and give 25 to 50 rows.
  s.rows = b[6] + 1;
  if (s.rows < kMinNodeRows || s.rows > kMaxNodeRows) return std::nullopt;
  return s;
}

bool IsScreenOf(const NodeState& state, std::string_view screen) {
  // 25 rows need exactly 4000 bytes, 50 rows 8000.
  return screen.size() == static_cast<std::size_t>(state.rows) * kBytesPerRow;
}

int LocalRowsFor(int nodeRows) { return nodeRows <= 25 ? 25 : nodeRows <= 43 ? 43 : 50; }

}  // namespace vntx::nodemgr
