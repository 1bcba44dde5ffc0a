// The value conversions and the LIMITS.CTL reader, case by case.
#include <gtest/gtest.h>

#include "migrate/limits.h"
#include "migrate/maximus.h"
#include "migrate/tests/fixtures.h"
#include "migrate/values.h"
#include "records/sysfiles.h"

namespace vntx::migrate {
namespace {

using fixture::Day;

// 32000 is the last level that passes unchanged. 32001 becomes 32001 / 100 + 32000 = 32320, so the
// result jumps by 320 at the boundary, and 32099 and 32100 show the integer division stepping from
// 320 to 321.
TEST(Values, LevelCap) {
  struct Case {
    std::uint16_t in, out;
  } cases[] = {{0, 0}, {10, 10}, {32000, 32000}, {32001, 32320}, {32099, 32320}, {32100, 32321},
               {65000, 32650}, {65535, 32655}};
  for (auto c : cases) EXPECT_EQ(LevelCap(c.in), c.out) << c.in;
}

// The third input is 4050 seconds: 4050 / 3600 = 1 hour and 4050 / 60 % 60 = 7 minutes, with the
// odd 30 seconds dropped, not rounded. 86399 and 86400 are the two sides of the one-day limit.
TEST(Values, SecondsToTime) {
  struct Case {
    std::uint32_t in;
    const char* out;
  } cases[] = {{0, "00:00"}, {59, "00:00"}, {3600 + 60 * 7 + 30, "01:07"}, {86399, "23:59"},
               {86400, "00:00"}, {0xFFFFFFFF, "00:00"}};
  for (auto c : cases) EXPECT_EQ(SecondsToTime(c.in), c.out) << c.in;
}

// The rows stand on both sides of the accepted range, 1900 to 2099. Two of them give 12-31-99, for
// 1999 and for 2099, because the text keeps no century.
TEST(Values, DayNumberToDate) {
  struct Case {
    std::int32_t in;
    const char* out;
  } cases[] = {
      {109573, "01-01-00"},                               // 1 January 1900
      {109572, "00-00-00"},                               // 31 December 1899
      {0, "00-00-00"},                                    // 1 January 1600
      {-1, "00-00-00"},
      {static_cast<std::int32_t>(Day(1999, 12, 31)), "12-31-99"},
      {static_cast<std::int32_t>(Day(2000, 2, 29)), "02-29-00"},
      {static_cast<std::int32_t>(Day(2008, 5, 17)), "05-17-08"},
      {static_cast<std::int32_t>(Day(2026, 12, 16)), "12-16-26"},
      {static_cast<std::int32_t>(Day(2099, 12, 31)), "12-31-99"},
      {static_cast<std::int32_t>(Day(2100, 1, 1)), "00-00-00"},
      {0x7FFFFFFF, "00-00-00"},
  };
  for (auto c : cases) EXPECT_EQ(DayNumberToDate(c.in), c.out) << c.in;
}

TEST(Values, DosStamps) {
  EXPECT_EQ(DosDateText(static_cast<std::uint16_t>((2008 - 1980) << 9 | 5 << 5 | 17)), "05-17-08");
  EXPECT_EQ(DosDateText(static_cast<std::uint16_t>((1993 - 1980) << 9 | 1 << 5 | 12)), "01-12-93");
  EXPECT_EQ(DosDateText(0), "");
  // Each bit field is in range by itself here (day 30, month 2, year 2000), so this row needs a
  // check of the whole date and not just of the fields.
  EXPECT_EQ(DosDateText(static_cast<std::uint16_t>(20 << 9 | 2 << 5 | 30)), "");  // 30 February
  // The low five bits hold 7 two-second units, which the hh:mm text drops.
  EXPECT_EQ(DosTimeText(static_cast<std::uint16_t>(10 << 11 | 30 << 5 | 7)), "10:30");
  EXPECT_EQ(DosTimeText(static_cast<std::uint16_t>(24 << 11)), "");
}

TEST(Values, ThreeStateAndTimeTexts) {
  // Indexed by the input value, so want[3] = 1 checks that 3 maps like 0.
  std::uint8_t want[] = {1, 2, 0, 1, 0, 0};
  for (int v = 0; v < 6; ++v) EXPECT_EQ(ThreeState(static_cast<std::uint8_t>(v)), want[v]) << v;
  EXPECT_EQ(ThreeState(255), 0);
  for (const char* ok : {"00:00", "23:59", "09:05"}) EXPECT_TRUE(IsTimeText(ok)) << ok;
  for (const char* bad : {"24:00", "12:60", "7:5", "", "12-30", "ab:cd", "12:345"}) EXPECT_FALSE(IsTimeText(bad)) << bad;
}

std::vector<LimitsRecord> Limits(std::string_view text, Plan& plan) {
  auto b = ConvertLimits(text, plan);
  // The size comes from kSize and the copy below uses 73, so the two must stay equal.
  std::vector<LimitsRecord> out(b.size() / LimitsRecord::kSize);
  for (std::size_t i = 0; i < out.size(); ++i) std::copy_n(b.data() + i * 73, 73, out[i].raw.begin());
  return out;
}

TEST(Limits, LinesAndOddities) {
  struct Case {
    const char* name;
    const char* text;
    // Because the level comes first, limit k is found at index k + 1.
    std::vector<std::vector<std::uint16_t>> want;  // level, limit 0, limits 1..7
    // The number of notes expected in the plan. In the row with 70000 and 99999999999, both lines
    // give a note and no record, while the lines around them are still converted.
    int notes;
  } cases[] = {
      {"zeros repeat the limit before", "100 60 0 0 30\r\n", {{100, 60, 0, 0, 30, 30, 30, 30, 30}}, 0},
      {"all nine", "10 1 2 3 4 5 6 7 8", {{10, 1, 2, 3, 4, 5, 6, 7, 8}}, 0},
      {"comments, blanks and level 0", "; x\r\n\r\n0 1 2\r\n  ;\r\n", {}, 0},
      {"trailing comment", "20 5;7 7 7\n", {{20, 5, 0, 0, 0, 0, 0, 0, 0}}, 0},
      {"levels and limits capped", "65535 1 40000", {{32655, 1, 32400, 32400, 32400, 32400, 32400, 32400, 32400}}, 0},
      {"number beyond a word", "1 2\r\n70000 1\r\n3 99999999999\r\n4 4", {{1, 2, 0, 0, 0, 0, 0, 0, 0}, {4, 4, 0, 0, 0, 0, 0, 0, 0}}, 2},
      {"end of file mark", "5 5\x1A" "6 6", {{5, 5, 0, 0, 0, 0, 0, 0, 0}}, 0},
      {"word limit exactly", "65535 65535", {{32655, 65535, 0, 0, 0, 0, 0, 0, 0}}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh plan for each case keeps the notes of one row out of the count of the next.
    Plan plan;
    auto got = Limits(c.text, plan);
    // Must be an ASSERT: the loop below indexes c.want by the position in got.
    ASSERT_EQ(got.size(), c.want.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].Security(), c.want[i][0]);
      // In the first row limits 1 and 2 stay 0, since limit 0 (60) is not carried over; 30 is then
      // repeated up to limit 7. Limits 1 to 7 are capped like levels (40000 gives 32400), but
      // limit 0 may keep 65535.
      for (int k = 0; k <= 7; ++k) EXPECT_EQ(got[i].Limit(k), c.want[i][k + 1]) << k;
      // One level and eight limits are nine words, 18 bytes; the rest of the 73-byte record must
      // be zero.
      for (std::size_t b = 18; b < 73; ++b) EXPECT_EQ(got[i].raw[b], 0);
    }
    EXPECT_EQ(static_cast<int>(plan.notes.size()), c.notes);
  }
}

}  // namespace
}  // namespace vntx::migrate
