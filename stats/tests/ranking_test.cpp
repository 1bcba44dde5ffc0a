/*
 * Checks the fixed-length top list: where Insert puts a value, what falls off, and how long a list
 * may be for a given number of records. Names flattens a list into one string, so order, values
 * and unused places are compared at once.
 */
#include "stats/ranking.h"

#include <gtest/gtest.h>

namespace vntx::rankmill {
namespace {

std::string Names(const RankList& l) {
  std::string s;
  for (const auto& e : l.entries()) s += (e.name.empty() ? "-" : e.name) + "=" + std::to_string(e.value) + " ";
  return s;
}

TEST(RankList, LaterEqualValueRanksHigherAndTheLastFallsOff) {
  RankList l(3);
  l.Insert(5, "a");
  l.Insert(5, "b");
  l.Insert(9, "c");
  EXPECT_EQ(Names(l), "c=9 b=5 a=5 ");
  l.Insert(5, "d");
  EXPECT_EQ(Names(l), "c=9 d=5 b=5 ");
  l.Insert(4, "e");  // below the last entry
  EXPECT_EQ(Names(l), "c=9 d=5 b=5 ");
}

// The list starts out full of nameless zeros. A 0 goes above its equals and so takes the first
// place, while -1 is below them all.
TEST(RankList, ZerosTakeEmptyPlacesNegativesStayOut) {
  RankList l(3);
  l.Insert(0, "a");
  l.Insert(-1, "b");
  EXPECT_EQ(Names(l), "a=0 -=0 -=0 ");
  RankList none(0);
  none.Insert(5, "x");
  EXPECT_TRUE(none.entries().empty());
}

// Asking for more rows than there are records gives one less than the records, but not below 0: 20
// of 5 is 4, while 5 of 5 stays 5.
TEST(RankList, LengthByRecordCount) {
  struct Case {
    int n;
    std::int64_t records;
    int length;
  } cases[] = {{20, 5, 4}, {5, 5, 5}, {3, 5, 3}, {20, 1, 0}, {20, 0, 0}, {0, 0, 0}, {200, 32767, 200}};
  for (const auto& c : cases) EXPECT_EQ(LimitByRecords(c.n, c.records), c.length) << c.n << " " << c.records;
}

TEST(RankList, UpperAsciiOnly) {
  EXPECT_EQ(UpperAscii("Sam sysop \x84"), "SAM SYSOP \x84");
}

}  // namespace
}  // namespace vntx::rankmill
