#include "records/dates.h"

#include <gtest/gtest.h>

namespace vntx {
namespace {

struct ParseCase {
  const char* text;
  int month, day, yy;
};

TEST(DateText, Parse) {
  const ParseCase cases[] = {
      {"12-31-99", 12, 31, 99}, {"01-15-05", 1, 15, 5}, {" 1- 5-05", 1, 5, 5},
      {"ab-15-05", 0, 15, 5},   {"", 0, 0, 0},          {"1x-02-03", 0, 2, 3},
      {"12/31/99", 12, 31, 99}, {"07-04", 7, 4, 0},
  };
  for (const auto& c : cases) {
    auto d = ParseDateText(c.text);
    EXPECT_EQ(d.month, c.month) << c.text;
    EXPECT_EQ(d.day, c.day) << c.text;
    EXPECT_EQ(d.yy, c.yy) << c.text;
  }
}

TEST(DateText, Format) {
  EXPECT_EQ(DateText(2026, 12, 16), "12-16-26");
  EXPECT_EQ(DateText(1999, 1, 2), "01-02-99");
  EXPECT_EQ(DateText(2000, 3, 4), "03-04-00");
  EXPECT_EQ(TimeText(9, 5), "09:05");
}

TEST(DayNumber, DifferencesAreCalendarDays) {
  EXPECT_EQ(DayNumber(2000, 3, 1) - DayNumber(2000, 2, 28), 2);  // 2000 is a leap year
  EXPECT_EQ(DayNumber(1900, 3, 1) - DayNumber(1900, 2, 28), 1);  // 1900 is not
  EXPECT_EQ(DayNumber(2005, 1, 15) - DayNumber(1999, 12, 31), 1842);
  EXPECT_EQ(DayNumber(2027, 1, 1) - DayNumber(2026, 1, 1), 365);
}

TEST(WindowedYear, Window) {
  EXPECT_EQ(WindowedYear(0), 2000);
  EXPECT_EQ(WindowedYear(80), 2080);
  EXPECT_EQ(WindowedYear(81), 1981);
  EXPECT_EQ(WindowedYear(99), 1999);
}

TEST(IsRealDate, Cases) {
  EXPECT_TRUE(IsRealDate(2024, 2, 29));
  EXPECT_FALSE(IsRealDate(2023, 2, 29));
  EXPECT_FALSE(IsRealDate(2023, 13, 1));
  EXPECT_FALSE(IsRealDate(2023, 0, 1));
  EXPECT_FALSE(IsRealDate(2023, 4, 31));
}

TEST(Age, TableOfBirthdays) {
  const DateTime today = DateTime{2026, 12, 16};
  struct Case {
    const char* birthday;
    int age;
  } cases[] = {
      {"00.00.00", kUnknownAge},  // the new-user value
      {"", kUnknownAge},
      {"12-16-0", kUnknownAge},   // too short
      {"1?-01-70", kUnknownAge},
      {"13-01-70", kUnknownAge},
      {"01-32-70", kUnknownAge},
      {"01-01-00", kUnknownAge},  // year 0 counts as not recorded
      {"05-04-05", 21},           // born 2005, not 121
      {"05-04-75", 51},           // born 1975: the window must not make it 2075
      {"05-04-99", 27},
      {"12-15-90", 36},           // birthday earlier this month
      {"12-16-90", 36},           // today
      {"12-17-90", 35},           // later this month counts one year less
      {"06-01-26", 0},
      {"12-17-05", 20},           // the day before the birthday
      {"12-16-05", 21},
      {"?\?-?\?-?\?", kUnknownAge},
      {"1-1-90", kUnknownAge},    // not mm-dd-yy
      {"12-31-26", kUnknownAge},  // later this year: not born yet
  };
  for (const auto& c : cases) EXPECT_EQ(AgeFromBirthday(c.birthday, today), c.age) << c.birthday;
}

}  // namespace
}  // namespace vntx
