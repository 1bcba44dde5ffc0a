/*
 * Pins down how the bulletins print numbers and dates: rounded quotients, averages, padded columns
 * and the date stamp. The tests compare finished text, so blanks, signs and trailing zeros count
 * too.
 */
#include "stats/numbers.h"

#include <gtest/gtest.h>

#include "stats/bulletin.h"

namespace vntx::rankmill {
namespace {

// Integer operands keep ties exact: 625/100 is 6.25 and becomes 6.3, and a minus on either operand
// alone makes it -6.3.
TEST(RankmillNumbers, RoundsHalfAwayFromZeroFromTheExactQuotient) {
  struct Case {
    std::int64_t num, den;
    int places;
    const char* text;
  } cases[] = {
      {625, 100, 1, "6.3"},    // 6.25: a double would print 6.2
      {125, 10, 1, "12.5"},
      {-625, 100, 1, "-6.3"},
      {625, -100, 1, "-6.3"},
      {-1, 100, 1, "0.0"},     // rounds to zero: no minus sign
      {2, 3, 3, "0.667"},
      {1, 3, 1, "0.3"},
      {889, 16, 3, "55.563"},  // 55.5625
      {0, 5, 1, "0.0"},
      {7, 1, 0, "7"},
      {6000000000LL * 1000, 3, 1, "2000000000000.0"},
  };
  for (const auto& c : cases) EXPECT_EQ(DecimalQuotient(c.num, c.den, c.places), c.text) << c.num << "/" << c.den;
}

TEST(RankmillNumbers, AverageOverNothingIsZero) {
  // A zero divisor gives a plain 0 whatever the number of places, not 0.0 or 0.000.
  EXPECT_EQ(Average(5, 0, 1), "0");
  EXPECT_EQ(Average(5, 0, 3), "0");
  EXPECT_EQ(Average(5, 2, 1), "2.5");
}

TEST(RankmillNumbers, WidthIsAMinimum) {
  EXPECT_EQ(PadLeft(42, 5), "   42");
  EXPECT_EQ(PadLeft(123456, 5), "123456");
  EXPECT_EQ(PadLeft("43.8", 5), " 43.8");
  EXPECT_EQ(PadLeft("100.0", 5), "100.0");
}

// The day is padded with a blank, hour and minute with a zero, and the year keeps its last two
// digits, so 2105 prints as 05.
TEST(RankmillNumbers, BulletinDate) {
  struct Case {
    int y, mo, d, h, mi;
    const char* text;
  } cases[] = {
      {1992, 3, 5, 9, 7, " 5-Mar-92 at 09:07"},
      {2026, 12, 16, 10, 0, "16-Dec-26 at 10:00"},
      {2000, 1, 31, 23, 59, "31-Jan-00 at 23:59"},
      {2105, 7, 4, 0, 0, " 4-Jul-05 at 00:00"},
  };
  for (const auto& c : cases) {
    DateTime t;
    t.year = c.y;
    t.month = c.mo;
    t.day = c.d;
    t.hour = c.h;
    t.minute = c.mi;
    EXPECT_EQ(FormatBulletinDate(t), c.text);
  }
}

}  // namespace
}  // namespace vntx::rankmill
