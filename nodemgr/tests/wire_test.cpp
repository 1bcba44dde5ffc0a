// The session frames, the remote-control messages and what a node's data
// must look like before it reaches the screen.
#include <gtest/gtest.h>

#include "platform/netbios.h"
#include "remotewire.h"

namespace vntx::nodemgr {
namespace {

namespace nb = netbios;

// Checks the byte formats under the remote control with plain calls and no sockets. The first
// tests cover the NetBIOS session layer: encoded names, the session request and the FrameParser,
// which keeps bytes between Feed and Next. Then come the key words and messages sent to the node,
// and last the checks on the state and screen it sends back. Many cases sit in pairs on both sides
// of a limit, so a changed bound shows up at once.
TEST(NetbiosName, FirstLevelEncodingRoundTrips) {
  std::string enc = nb::EncodeName("SNOOPERCH17");
  ASSERT_EQ(enc.size(), 34u);
  EXPECT_EQ(enc[0], 32);
  // 'S' = 53h -> "FD"; the blanks of the padding are 20h -> "CA".
  EXPECT_EQ(enc.substr(1, 2), "FD");
  EXPECT_EQ(enc.substr(31, 2), "CA");
  EXPECT_EQ(enc[33], '\0');
  std::size_t used = 0;
  auto dec = nb::DecodeName(enc, &used);
  ASSERT_TRUE(dec);
  EXPECT_EQ(*dec, "SNOOPERCH17     ");
  EXPECT_EQ(used, 34u);
}

// A valid name has length byte 32, letters from 'A' to 'P' (one per half byte) and a closing zero.
// Each bad copy breaks one of these, and the last is cut off after 20 of its 34 bytes.
TEST(NetbiosName, DecodeRejectsWhatIsNotAFirstLevelName) {
  std::string good = nb::EncodeName("MANAGERCH0");
  std::string badLetter = good;
  badLetter[5] = 'Q';  // beyond 'P'
  std::string withScope = good;
  withScope[33] = 3;
  std::string shortLabel = good;
  shortLabel[0] = 30;
  for (const auto& s : {badLetter, withScope, shortLabel, good.substr(0, 20)})
    EXPECT_FALSE(nb::DecodeName(s)) << s;
}

TEST(NetbiosRequest, CarriesCalledThenCalling) {
  std::string req = nb::SessionRequest("SNOOPERCH03", "MANAGERCH1");
  ASSERT_EQ(req.size(), 4u + 68u);
  EXPECT_EQ(static_cast<unsigned char>(req[0]), 0x81);
  // The parser takes the body without the 4-byte header.
  auto names = nb::ParseSessionRequest(req.substr(4));
  ASSERT_TRUE(names);
  EXPECT_EQ(names->called, "SNOOPERCH03     ");
  EXPECT_EQ(names->calling, "MANAGERCH1      ");
  // The body must be exactly 68 bytes, so even one trailing byte is refused.
  EXPECT_FALSE(nb::ParseSessionRequest(req.substr(4) + "x"));
}

struct FrameCase {
  const char* what;
  std::string bytes;
  std::size_t max;
  int frames;      // whole frames taken
  bool bad;
  std::size_t lastSize;
};

TEST(FrameParser, SplitsAndGuards) {
  // 0x1FFFF is the largest length that 17 bits can hold; its top bit travels in the header's flags
  // byte.
  std::string big = nb::PacketHeader(0, 0x1FFFF) + std::string(0x1FFFF, 'x');
  // An oversized length is judged from the header alone, with no body fed. Strings with zero bytes
  // need an explicit length, and the literal is split before "a" because the hex escape would
  // otherwise take the letter in as a digit.
  const FrameCase cases[] = {
      {"two messages", nb::PacketHeader(0, 1) + "a" + nb::PacketHeader(0, 2) + "bc", 100, 2, false, 2},
      {"a keep-alive is a frame too", nb::PacketHeader(0x85, 0), 100, 1, false, 0},
      {"half a header waits", std::string("\x00\x00", 2), 100, 0, false, 0},
      {"half a body waits", nb::PacketHeader(0, 5) + "abc", 100, 0, false, 0},
      {"17-bit length", big, nb::kMaxMessage, 1, false, 0x1FFFF},
      {"longer than allowed", nb::PacketHeader(0, 8001), 8000, 0, true, 0},
      {"reserved flag bits", std::string("\x00\x02\x00\x01" "a", 5), 100, 0, true, 0},
  };
  for (const auto& c : cases) {
    nb::FrameParser p(c.max);
    p.Feed(c.bytes);
    int n = 0;
    std::size_t last = 0;
    // Next returns nothing both when bytes are lacking and when the stream is bad; only Bad tells
    // the two apart.
    while (auto f = p.Next()) {
      ++n;
      last = f->payload.size();
    }
    EXPECT_EQ(n, c.frames) << c.what;
    EXPECT_EQ(p.Bad(), c.bad) << c.what;
    if (n) {
      EXPECT_EQ(last, c.lastSize) << c.what;
    }
  }
}

TEST(FrameParser, HasFrameTellsWithoutTaking) {
  nb::FrameParser p(10);
  p.Feed(nb::PacketHeader(0, 3) + "ab");
  EXPECT_FALSE(p.HasFrame());
  p.Feed("c");
  EXPECT_TRUE(p.HasFrame());
  ASSERT_TRUE(p.Next());
  p.Feed(nb::PacketHeader(0, 11));  // beyond the limit: a fault to find at once
  // HasFrame also reports a fault, so a caller must expect Next to return nothing afterwards and
  // then ask Bad.
  EXPECT_TRUE(p.HasFrame());
  EXPECT_FALSE(p.Next());
  EXPECT_TRUE(p.Bad());
}

TEST(FrameParser, ByteByByteGivesTheSameFrames) {
  std::string stream = nb::PacketHeader(0, 3) + "abc" + nb::PacketHeader(0x85, 0) + nb::PacketHeader(0, 1) + "z";
  nb::FrameParser p;
  std::vector<std::string> got;
  for (char c : stream) {
    // The view points at the loop variable, so Feed has to keep its own copy of each byte.
    p.Feed(std::string_view(&c, 1));
    while (auto f = p.Next()) got.push_back(f->payload);
  }
  // The keep-alive in the middle appears as an empty payload.
  EXPECT_EQ(got, (std::vector<std::string>{"abc", "", "z"}));
}

// word holds the scan code in the high byte and the character in the low byte.
struct KeyCase {
  const char* what;
  KeyCode key;
  std::uint16_t word;
};

TEST(BiosKeyWord, UsScanCodes) {
  // Shifted characters share a scan code, as '1' and '!' do with 02. Ctrl-C keeps the C key's 2E
  // with character 3, extended keys have character 0, and a character with no US key has scan code
  // 0.
  const KeyCase cases[] = {
      {"a", 'a', 0x1E61},          {"A", 'A', 0x1E41},         {"z", 'z', 0x2C7A},
      {"1", '1', 0x0231},          {"!", '!', 0x0221},         {"space", ' ', 0x3920},
      {"Enter", key::kEnter, 0x1C0D}, {"Esc", key::kEsc, 0x011B}, {"Backspace", key::kBackspace, 0x0E08},
      {"Tab", key::kTab, 0x0F09},  {"Ctrl-C", 3, 0x2E03},      {"Ctrl-Z", 26, 0x2C1A},
      {"F1", key::kF1, 0x3B00},    {"F10", key::kF10, 0x4400}, {"Up", key::kUp, 0x4800},
      {"Alt-X", key::AltChar('x'), 0x2D00}, {"/", '/', 0x352F}, {"~", '~', 0x297E},
      {"CP437 letter", 0x84, 0x0084},
  };
  for (const auto& c : cases) EXPECT_EQ(BiosKeyWord(c.key), c.word) << c.what;
}

TEST(RemoteMessages, Layouts) {
  // A type byte comes first, then the value with its low byte first: 1E61 travels as 61 1E.
  EXPECT_EQ(KeyMessage(0x1E61), std::string("\x01\x61\x1E", 3));
  EXPECT_EQ(ShiftMessage(0x0024), std::string("\x02\x24\x00", 3));
  EXPECT_EQ(BreakMessage(), std::string("\x03\x00\x00", 3));
  EXPECT_EQ(HashMessage(0x11223344), std::string("\x06\x44\x33\x22\x11", 5));
  // Modifiers from the terminal, lock bits from the node.
  EXPECT_EQ(ShiftStateWord(0x0006, 0x00F0), 0x00F6);
  // Only the low four bits come from the terminal: F4 gives 04, and the node adds 20.
  EXPECT_EQ(ShiftStateWord(0x00F4, 0x0020), 0x0024);
}

TEST(PasswordHash, CrcFromZeroOverUpperCase) {
  EXPECT_EQ(PasswordHash(""), 0u);
  // Upper-cased first: case does not matter.
  EXPECT_EQ(PasswordHash("secret"), PasswordHash("SECRET"));
  // CRC-32 of "SECRET" with start 0 and no final complement.
  EXPECT_EQ(PasswordHash("SECRET"), 0x1D988EC0u);
}

TEST(NodeState, AcceptsOnlySevenBytesAnd25To50Rows) {
  // Builds a state message of any size, so that the length check can be tested apart from the row
  // check.
  auto state = [](int lastRow, std::size_t size = 7) {
    std::string m(size, '\0');
    m[0] = 5;
    m[1] = 2;
    m[2] = 0x07;
    m[3] = 0x06;
    m[4] = 0x20;
    if (size >= 7) m[6] = static_cast<char>(lastRow);
    return m;
  };
  auto ok = ParseNodeState(state(24));
  ASSERT_TRUE(ok);
  EXPECT_EQ(ok->rows, 25);
  EXPECT_EQ(ok->cursorCol, 5);
  // The shape is stored low byte first, 07 then 06.
  EXPECT_EQ(ok->cursorShape, 0x0607);
  EXPECT_EQ(ok->keyboardFlags, 0x20);
  EXPECT_TRUE(ParseNodeState(state(49)));
  EXPECT_FALSE(ParseNodeState(state(23)));   // 24 rows
  EXPECT_FALSE(ParseNodeState(state(50)));   // 51 rows
  EXPECT_FALSE(ParseNodeState(state(255)));
  EXPECT_FALSE(ParseNodeState(state(24, 6)));
  EXPECT_FALSE(ParseNodeState(state(24, 8)));
  // The screen must match the announced rows exactly; a full 50-row picture is refused for a
  // 25-row state.
  EXPECT_TRUE(IsScreenOf(*ok, std::string(25 * 160, ' ')));
  EXPECT_FALSE(IsScreenOf(*ok, std::string(25 * 160 - 1, ' ')));
  EXPECT_FALSE(IsScreenOf(*ok, std::string(50 * 160, ' ')));
}

// The local modes are 25, 43 and 50 rows, so one row over a mode moves up to the next.
TEST(NodeState, LocalRowsAreTheSmallestModeThatHoldsTheNode) {
  EXPECT_EQ(LocalRowsFor(25), 25);
  EXPECT_EQ(LocalRowsFor(26), 43);
  EXPECT_EQ(LocalRowsFor(43), 43);
  EXPECT_EQ(LocalRowsFor(44), 50);
  EXPECT_EQ(LocalRowsFor(50), 50);
}

}  // namespace
}  // namespace vntx::nodemgr
