/*
 * Checks the small text helpers for padding, case, flag bytes and dates by fixed input and
 * expected result.
 */
#include "console/textutil.h"

#include <gtest/gtest.h>

#include "platform/clock.h"

namespace vntx {
namespace {

TEST(TextUtil, PadCenterUpper) {
  EXPECT_EQ(PadRight("abc", '.', 5), "abc..");
  EXPECT_EQ(PadRight("abcdef", '.', 3), "abc");
  // Of five fill characters the odd one goes to the right: two before, three after.
  EXPECT_EQ(CenterText("ab", '-', 7), "--ab---");
  EXPECT_EQ(CenterText("abcd", '-', 3), "abcd");
  EXPECT_EQ(UpperNational("a\x84\x94\x86\x81z\x82"), "A\x8E\x99\x8F\x9AZ\x82");
  // Bit 0 is the leftmost character.
  EXPECT_EQ(FlagByteText(0x81), "X------X");
  EXPECT_EQ(NumText(-2147483647 - 1), "-2147483648");
}

TEST(TextUtil, NameCase) {
  EXPECT_EQ(NameCase("jOHN mc-doe jr.x"), "John Mc-Doe Jr.X");
  EXPECT_EQ(NameCase("\x84sa"), "\x84sa");
}

TEST(TextUtil, DaysFromToday) {
  // The clock is fixed because the results count from today; earlier dates give 0.
  SetNowForTests(DateTime{2026, 12, 16, 10, 0, 0, 3});
  EXPECT_EQ(DaysFromToday("12-26-26"), 10);
  EXPECT_EQ(DaysFromToday("12-16-26"), 0);
  EXPECT_EQ(DaysFromToday("01-01-99"), 0);
  // 15 days to December 31, plus one.
  EXPECT_EQ(DaysFromToday("01-01-27"), 16);
  SetNowForTests(std::nullopt);
}

}  // namespace
}  // namespace vntx
