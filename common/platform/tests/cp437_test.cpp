/*
 * Checks the conversions between CP437 bytes and Unicode or UTF-8, the replacements used for
 * narrower charsets, and what the UTF-8 decoder returns.
 */
#include "platform/cp437.h"

#include <gtest/gtest.h>

namespace vntx {
namespace {

TEST(Cp437, GlyphsOfControlAndHighBytes) {
  struct Case { std::uint8_t b; char32_t u; } cases[] = {
      {0x00, U' '}, {0x01, U'\u263A'}, {0x10, U'\u25BA'}, {0x11, U'\u25C4'},
      {0x7F, U'\u2302'}, {0x84, U'\u00E4'}, {0x82, U'\u00E9'}, {0xB3, U'\u2502'},
      {0xC9, U'\u2554'}, {0xDB, U'\u2588'}, {0xE1, U'\u00DF'}, {0xFA, U'\u00B7'},
      {0xFE, U'\u25A0'}, {0xFF, U'\u00A0'}, {'A', U'A'}};
  for (auto c : cases) EXPECT_EQ(Cp437ToUnicode(c.b), c.u) << int(c.b);
}

TEST(Cp437, EveryByteRoundTripsThroughUnicode) {
  // Starts at 1 because byte 0 is shown as a space, and a space converts back to 0x20.
  for (int b = 1; b < 256; ++b) {
    auto back = UnicodeToCp437(Cp437ToUnicode(static_cast<std::uint8_t>(b)));
    ASSERT_TRUE(back) << b;
    EXPECT_EQ(*back, b);
  }
}

TEST(Cp437, Utf8TextBothWays) {
  EXPECT_EQ(Cp437ToUtf8("\x84\x94\x81 \xC9\xCD\xBB"), "äöü ╔═╗");
  EXPECT_EQ(Utf8ToCp437("Grüße, é €"), "Gr\x81\xE1" "e, \x82 ?");
  EXPECT_EQ(Cp437ToUtf8Line("a\r\nb\tc\x01"), "a\r\nb\tc☺");
}

TEST(Cp437, NarrowCharsetsFallBack) {
  EXPECT_EQ(EncodeCp437("\xC9\xCD\xBB\x84", Charset::kAscii, false), "+-+a");
  EXPECT_EQ(EncodeCp437("\x84\xB3", Charset::kLatin1, false), "\xE4|");
}

TEST(Cp437, DecodeUtf8Incomplete) {
  char32_t u;
  // The result is 0 while continuation bytes are still to come, the length of a complete
  // character, or -1 for a byte that cannot start one.
  EXPECT_EQ(DecodeUtf8("\xC3", &u), 0);
  EXPECT_EQ(DecodeUtf8("\xC3\xA4", &u), 2);
  EXPECT_EQ(u, U'ä');
  EXPECT_EQ(DecodeUtf8("\xFF", &u), -1);
}

}  // namespace
}  // namespace vntx
