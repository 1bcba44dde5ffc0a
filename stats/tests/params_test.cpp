/*
 * Checks how the command line and the colour file are read, and which ANSI sequences the colours
 * turn into. In the cases here a bad list number becomes 0 and a bad colour byte leaves the
 * built-in colour, so the tests fix the fallback values as well as the good ones.
 */
#include "stats/params.h"

#include <gtest/gtest.h>

#include "stats/colours.h"

namespace vntx::rankmill {
namespace {

// The number is cut to three characters first and capped at 200 after that, so c1000 gives 100 but
// m999 gives 200. A negative or malformed number gives 0; an unknown letter gives 0 in both
// fields.
TEST(RankmillParams, ListParameters) {
  struct Case {
    const char* param;
    char letter;
    int n;
  } cases[] = {
      {"u20", 'U', 20},  {"D5", 'D', 5},     {"s200", 'S', 200}, {"r201", 'R', 200},
      {"m999", 'M', 200}, {"c1000", 'C', 100}, // only three characters count
      {"t", 'T', 0},      {"b-5", 'B', 0},     {"u2x", 'U', 0},    {"u 5", 'U', 0},
      {"i", 'I', 0},      {"I20", 'I', 20},    {"x5", 0, 0},       {"", 0, 0},
      {"5", 0, 0},        {"u+7", 'U', 7},     {"d007", 'D', 7},
  };
  for (const auto& c : cases) {
    ListParam p = ParseListParam(c.param);
    EXPECT_EQ(p.letter, c.letter) << c.param;
    EXPECT_EQ(p.n, c.n) << c.param;
  }
}

// The directory keeps its separator, so dir + base is a usable path again. Only the last dot and
// what follows it are cut: a.b.c leaves a.b.
TEST(RankmillParams, OutputName) {
  struct Case {
    const char* arg;
    const char* dir;
    const char* base;
  } cases[] = {
      {"TOP20", "", "TOP20"},
      {"TOP.TXT", "", "TOP"},
      {"C:\\BBS\\TXT\\top.txt", "C:\\BBS\\TXT\\", "top"},
      {"/srv/bbs/text/TOP", "/srv/bbs/text/", "TOP"},
      {"C:TOP", "C:", "TOP"},
      {"a.b.c", "", "a.b"},
  };
  for (const auto& c : cases) {
    OutputName o = SplitOutputName(c.arg);
    EXPECT_EQ(o.dir, c.dir) << c.arg;
    EXPECT_EQ(o.base, c.base) << c.arg;
  }
}

TEST(RankmillParams, ColourEditorSwitch) {
  EXPECT_TRUE(IsColourEditorSwitch("-C"));
  EXPECT_TRUE(IsColourEditorSwitch("-c"));
  EXPECT_FALSE(IsColourEditorSwitch("-CC"));
  EXPECT_FALSE(IsColourEditorSwitch("C"));
}

TEST(RankmillColourFile, ShortOrOutOfRangeValuesKeepTheBuiltInOnes) {
  const Colours builtIn;
  std::vector<std::uint8_t> full = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
  ColourLoad load = ParseColourFile(full);
  EXPECT_TRUE(load.builtIn.empty());
  for (int k = 1; k <= 15; ++k) EXPECT_EQ(load.colours[k], k);

  load = ParseColourFile({1, 2, 3});
  EXPECT_EQ(load.colours[3], 3);
  EXPECT_EQ(load.colours[4], builtIn[4]);
  EXPECT_EQ(load.builtIn.size(), 12u);

  // The first byte is colour 1. 0, 16 and 255 lie outside 1 to 15, so colours 1 to 3 stay built
  // in; the sixteenth byte belongs to no colour.
  load = ParseColourFile({0, 16, 255, 15, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 99});
  EXPECT_EQ(load.colours[1], builtIn[1]);
  EXPECT_EQ(load.colours[2], builtIn[2]);
  EXPECT_EQ(load.colours[3], builtIn[3]);
  EXPECT_EQ(load.colours[4], 15);
  EXPECT_EQ(load.builtIn, (std::vector<int>{1, 2, 3}));

  EXPECT_EQ(ColourFileBytes(builtIn),
            (std::vector<std::uint8_t>{9, 11, 13, 15, 10, 14, 5, 9, 3, 11, 13, 10, 9, 11, 7}));
}

// DOS and ANSI number red and blue the other way round, so 1 becomes 34 and 4 becomes 31. From 8
// up the bold form is used: 14 is 8 + 6, which gives 33;1.
TEST(RankmillColourFile, AnsiCodes) {
  EXPECT_EQ(AnsiColour(0), "\x1b[0;30m");
  EXPECT_EQ(AnsiColour(1), "\x1b[0;34m");
  EXPECT_EQ(AnsiColour(4), "\x1b[0;31m");
  EXPECT_EQ(AnsiColour(8), "\x1b[30;1m");
  EXPECT_EQ(AnsiColour(14), "\x1b[33;1m");
  EXPECT_EQ(AnsiColour(15), "\x1b[37;1m");
}

}  // namespace
}  // namespace vntx::rankmill
