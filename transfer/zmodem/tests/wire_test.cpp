/*
 * Checks the ZMODEM framing layer byte by byte, with no real port: the CRC functions, the
 * Encoder's escaping and headers, and the Wire that reads and sends frames. The CRC and Encoder
 * tests compare plain return values and strings. The fixture tests feed bytes, often built by an
 * Encoder, to a ScriptLine, call the Wire on top of it, and compare its result codes, its rx
 * fields, the collected output and the recorded messages. ReceiveSubpacket depends on rxCrc32, so
 * a test that feeds a subpacket without a header sets that flag itself first.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "script_line.h"
#include "transfer/zmodem/crc.h"
#include "transfer/zmodem/wire.h"

namespace vntx::transfer::zmodem {
namespace {

// Keeps both kinds of message in one list, marked I: or E:, so one comparison covers kind, order
// and text.
struct Recorded : Messages {
  std::vector<std::string> lines;
  void Info(std::string_view a, std::string_view b) override {
    lines.push_back("I:" + std::string(a) + "|" + std::string(b));
  }
  void Error(std::string_view a, std::string_view b) override {
    lines.push_back("E:" + std::string(a) + "|" + std::string(b));
  }
};

class WireTest : public ::testing::Test {
 protected:
  // At 1 percent, tests that run into a timeout finish quickly. The scale is not a member and
  // outlives the fixture, so TearDown must put 100 back.
  void SetUp() override { SetTimeScalePercentForTests(1); }
  void TearDown() override { SetTimeScalePercentForTests(100); }
  ScriptLine line;
  Recorded msgs;
  // Declared last because members are built in order of declaration, and the Wire needs the line
  // and the messages.
  Wire wire{line, msgs};
};

// Takes ints so that values above 0x7F need no casts; a zero byte is kept, where a C string would
// end.
std::string Bytes(std::initializer_list<int> b) {
  std::string s;
  for (int c : b) s.push_back(static_cast<char>(c));
  return s;
}

TEST(ZmodemCrc, KnownCheckValues) {
  const std::string text = "123456789";
  const auto* p = reinterpret_cast<const std::uint8_t*>(text.data());
  // These are the published check values of CRC-16/XMODEM and CRC-32 for this text. Crc32Update
  // returns the running state, so the final complement is applied here.
  EXPECT_EQ(Crc16Update(0, p, 9), 0x31C3);
  EXPECT_EQ(~Crc32Update(kCrc32Start, p, 9), 0xCBF43926u);
  // Long input runs through the eight-byte path; it must match bytewise.
  std::vector<std::uint8_t> big(1000);
  for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<std::uint8_t>(i * 7 + 3);
  std::uint32_t slow = kCrc32Start;
  for (auto b : big) slow = Crc32Byte(slow, b);
  EXPECT_EQ(Crc32Update(kCrc32Start, big.data(), big.size()), slow);
  // Data followed by its complemented CRC leaves the fixed residue.
  std::uint32_t crc = ~Crc32Update(kCrc32Start, p, 9);
  std::uint8_t tail[4];
  // Lowest byte first; in another order the residue below would not come out.
  for (int i = 0; i < 4; ++i) tail[i] = static_cast<std::uint8_t>(crc >> (8 * i));
  EXPECT_EQ(Crc32Update(Crc32Update(kCrc32Start, p, 9), tail, 4), kCrc32Residue);
}

TEST(ZmodemEscape, ExactlyTheEscapeSet) {
  for (int b = 0; b < 256; ++b) {
    // A new Encoder for each value, since the escape of a carriage return depends on the byte
    // before it. With none before it, 0x0D stays plain here.
    Encoder e;
    std::string out;
    e.Escaped(static_cast<std::uint8_t>(b), out);
    // The high-bit twins of 0x10, 0x11 and 0x13 are escaped too, but 0x98, the twin of 0x18, is
    // not. An escaped byte has bit 6 flipped: 0x11 goes out as 0x18 0x51.
    const bool always = b == 0x10 || b == 0x11 || b == 0x13 || b == 0x18 || b == 0x90 ||
                        b == 0x91 || b == 0x93;
    if (always) {
      EXPECT_EQ(out, Bytes({0x18, b ^ 0x40})) << b;
    } else {
      EXPECT_EQ(out, Bytes({b})) << b;
    }
  }
}

TEST(ZmodemEscape, CarriageReturnOnlyAfterAt) {
  struct Case {
    std::vector<std::uint8_t> in;
    std::string out;
  };
  // The high bit is ignored on both bytes: 0xC0 counts as '@' and 0x8D as a carriage return, sent
  // as 0x18 0xCD.
  const Case cases[] = {
      {{0x40, 0x0D}, Bytes({0x40, 0x18, 0x4D})},
      {{0xC0, 0x8D}, Bytes({0xC0, 0x18, 0xCD})},
      {{0xC0, 0x0D}, Bytes({0xC0, 0x18, 0x4D})},
      {{0x41, 0x0D}, Bytes({0x41, 0x0D})},
      {{0x0D, 0x8D}, Bytes({0x0D, 0x8D})},
      {{0x7F, 0xFF, 0x00, 0x1B}, Bytes({0x7F, 0xFF, 0x00, 0x1B})},
  };
  for (const auto& c : cases) {
    Encoder e;
    std::string out;
    e.EscapedBlock(c.in.data(), c.in.size(), out);
    EXPECT_EQ(out, c.out);
  }
}

TEST(ZmodemHeader, HexHeaderBytes) {
  Encoder e;
  std::string out;
  std::uint8_t h[4] = {0, 0, 0, 0x23};
  e.HexHeader(ZRINIT, h, out);
  // Type 01, the four header bytes, then CRC be50. The literal is split because a 'B' right after
  // \x18 would be read as another hex digit.
  EXPECT_EQ(out, "**\x18" "B0100000023be50\r\n\x11");
  out.clear();
  std::uint8_t z[4] = {};
  e.HexHeader(ZFIN, z, out);
  EXPECT_EQ(out, "**\x18" "B0800000000022d\r\n");  // no XON after ZFIN
  // Two pads, 0x18, 'B', 14 hex digits, CR and LF make 20.
  EXPECT_EQ(out.size(), 20u);
}

TEST_F(WireTest, HeadersRoundTripInAllThreeStyles) {
  Encoder e;
  std::string s = "garbage\r\n";
  // Three of these bytes need an escape in binary headers. The position is read lowest byte first,
  // which gives 0x930D1118.
  std::uint8_t h[4] = {0x18, 0x11, 0x0D, 0x93};
  e.HexHeader(ZRPOS, h, s);
  e.BinHeader(ZDATA, h, false, s);
  e.BinHeader(ZEOF, h, true, s);
  line.Feed(s);
  EXPECT_EQ(wire.ReceiveHeader(), ZRPOS);
  EXPECT_EQ(wire.rxPos, 0x930D1118u);
  EXPECT_EQ(wire.ReceiveHeader(), ZDATA);
  EXPECT_FALSE(wire.rxCrc32);
  EXPECT_EQ(wire.ReceiveHeader(), ZEOF);
  EXPECT_TRUE(wire.rxCrc32);
  EXPECT_EQ(wire.rxPos, 0x930D1118u);
  // Running out of input before any header starts is a timeout without a message.
  EXPECT_EQ(wire.ReceiveHeader(), kTimeout);
  EXPECT_TRUE(msgs.lines.empty());
}

TEST_F(WireTest, BadBinaryHeaderCrcIsReported) {
  Encoder e;
  std::string s;
  std::uint8_t h[4] = {1, 2, 3, 4};
  e.BinHeader(ZDATA, h, true, s);
  // Changes one bit inside the frame and leaves the CRC as it was computed.
  s[5] ^= 1;
  line.Feed(s);
  // The message shows the position held before the bad header, hence 77 and not a value from its
  // bytes.
  wire.rxPos = 77;
  EXPECT_EQ(wire.ReceiveHeader(), kError);
  ASSERT_EQ(msgs.lines.size(), 1u);
  EXPECT_EQ(msgs.lines[0], "E:Header CRC error|77");
}

TEST_F(WireTest, HexHeaderCutShortIsADataTimeout) {
  // Type 09 and one data byte, then silence. Once a header has begun, the timeout is reported.
  line.Feed("**\x18" "B0900");
  EXPECT_EQ(wire.ReceiveHeader(), kTimeout);
  EXPECT_EQ(msgs.lines, std::vector<std::string>{"E:Header data timeout|"});
}

TEST_F(WireTest, GarbageLimitIsTheConnectSpeed) {
  line.SetConnectSpeed(100);
  // 99 stray bytes before a header are put up with, 100 are not.
  line.Feed(std::string(99, 'x') + "**\x18" "B0000000000000000\r\n");
  EXPECT_EQ(wire.ReceiveHeader(), ZRQINIT);
  line.Feed(std::string(100, 'x') + "**\x18" "B0000000000000000\r\n");
  EXPECT_EQ(wire.ReceiveHeader(), kError);
}

TEST_F(WireTest, FiveCansCancel) {
  line.Feed(std::string(5, '\x18'));
  EXPECT_EQ(wire.ReceiveHeader(), ZCAN);
  // A CAN followed by another byte starts the count again.
  std::string s;
  // Six CANs in all, more than the limit, but no two in a row.
  for (int i = 0; i < 6; ++i) s += "\x18x";
  line.Feed(s + "**\x18" "B0000000000000000\r\n");
  EXPECT_EQ(wire.ReceiveHeader(), ZRQINIT);
}

TEST_F(WireTest, SubpacketsRoundTripWithEveryByteAndEnd) {
  std::vector<std::uint8_t> data(256);
  for (int i = 0; i < 256; ++i) data[i] = static_cast<std::uint8_t>(i);
  for (bool crc32 : {false, true}) {
    for (std::uint8_t end : {kZcrce, kZcrcg, kZcrcq, kZcrcw}) {
      Encoder e;
      std::string s;
      e.Subpacket(data.data(), data.size(), end, crc32, s);
      line.Feed(s);
      // A header would normally set this; it has to match the CRC width the Encoder used.
      wire.rxCrc32 = crc32;
      std::uint8_t buf[8192];
      std::size_t n = 0;
      EXPECT_EQ(wire.ReceiveSubpacket(buf, sizeof buf, &n), kGotOr | end);
      ASSERT_EQ(n, 256u);
      EXPECT_EQ(std::vector<std::uint8_t>(buf, buf + n), data);
    }
  }
  EXPECT_TRUE(msgs.lines.empty());
}

TEST_F(WireTest, SenderSubpacketMatchesEncoder) {
  std::vector<std::uint8_t> data(3000);
  for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<std::uint8_t>(i * 31);
  Encoder e;
  std::string want;
  e.Subpacket(data.data(), data.size(), kZcrcw, true, want);
  // After a kZcrcw subpacket the Wire adds an XON, which the Encoder alone does not write.
  want.push_back(kXon);
  wire.txCrc32 = true;
  wire.SendSubpacket(data.data(), data.size(), kZcrcw);
  EXPECT_EQ(line.out, want);
}

TEST_F(WireTest, BadDataCrcAndLongPacket) {
  std::vector<std::uint8_t> data(100, 'a');
  Encoder e;
  std::string s;
  e.Subpacket(data.data(), data.size(), kZcrcg, true, s);
  // 'a' is never escaped, so index 10 falls within the data and only the CRC check can notice the
  // change.
  s[10] = 'b';
  line.Feed(s);
  wire.rxCrc32 = true;
  wire.rxPos = 4096;
  std::uint8_t buf[8192];
  std::size_t n;
  EXPECT_EQ(wire.ReceiveSubpacket(buf, sizeof buf, &n), kError);
  std::string big;
  // One byte more than the buffer holds.
  std::vector<std::uint8_t> large(8193, 'z');
  e.Subpacket(large.data(), large.size(), kZcrcg, true, big);
  line.Feed(big);
  EXPECT_EQ(wire.ReceiveSubpacket(buf, sizeof buf, &n), kError);
  EXPECT_EQ(msgs.lines,
            (std::vector<std::string>{"E:Data CRC error|4096", "E:Long data packet|"}));
}

TEST_F(WireTest, FiveCansInsideDataCancelFourDoNot) {
  std::uint8_t buf[64];
  std::size_t n;
  // No end mark or CRC follows; the five CANs alone end the read.
  line.Feed("abc" + std::string(5, '\x18'));
  EXPECT_EQ(wire.ReceiveSubpacket(buf, sizeof buf, &n), ZCAN);
  // ZDLE, three CAN, then "x": the x is taken as it stands.
  std::string s = "ab" + std::string(4, '\x18') + "x";
  // The CRC covers the unescaped data and then the end byte, and goes out high byte first.
  std::uint16_t crc = Crc16Update(0, reinterpret_cast<const std::uint8_t*>("abx"), 3);
  crc = Crc16Byte(crc, kZcrce);
  s += Bytes({0x18, kZcrce, crc >> 8, crc & 0xFF});
  line.Feed(s);
  EXPECT_EQ(wire.ReceiveSubpacket(buf, sizeof buf, &n), kGotCrcE);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buf), n), "abx");
}

TEST_F(WireTest, CancelSequenceSendsCansThenBackspacesTwice) {
  wire.CancelSequence();
  const std::string round = std::string(10, '\x18') + std::string(10, '\x08');
  EXPECT_EQ(line.out, round + round);
  line.out.clear();
  // With the carrier gone, nothing may appear in the output.
  line.carrier = false;
  wire.CancelSequence();
  EXPECT_EQ(line.out, "");
}

TEST_F(WireTest, ConsoleEscapeAbortsTheWaitOnce) {
  // 27 is Escape. The 'a' does not stop the wait; both reads abort, yet the message appears once.
  line.keys = {'a', 27, 27};
  EXPECT_EQ(wire.ReadPlain(50), kAborted);
  EXPECT_EQ(wire.ReadPlain(50), kAborted);
  EXPECT_EQ(msgs.lines, std::vector<std::string>{"I:Transfer cancelled from console|"});
}

TEST_F(WireTest, AttentionStringBytes) {
  // 0xDD sends a break, 0xDE is a pause that sends no byte, and the zero ends the string, so 'd'
  // is not sent even though the size covers it.
  const std::uint8_t attn[] = {'a', 0xDD, 'b', 0xDE, 'c', 0, 'd'};
  wire.SendAttention(attn, sizeof attn);
  EXPECT_EQ(line.out, "a<BREAK>bc");
}

}  // namespace
}  // namespace vntx::transfer::zmodem
