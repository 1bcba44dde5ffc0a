/*
 * Checks the text formats against literal strings held in memory, without touching a file. It
 * covers splitting text into lines, then the formats made of such lines: file lists, directory
 * names, limits, file areas and echo origins. Where a format has both a writer and a parser, both
 * directions are checked, including what the parser leaves out.
 */
#include <gtest/gtest.h>

#include "records/controltext.h"
#include "records/echoorig.h"
#include "records/filelist.h"
#include "records/textlines.h"

namespace vntx {
namespace {

// A line ends at LF and loses a CR just before it, while a CR elsewhere stays in the text. Ctrl-Z
// ends the text and hides what follows. A final line end adds no empty line, but a blank line in
// the middle is kept.
TEST(TextLines, LineEndsAndCtrlZ) {
  struct Case {
    std::string text;
    std::vector<std::string_view> lines;
  } cases[] = {
      {"", {}},
      {"a\r\nb\r\n", {"a", "b"}},
      {"a\nb", {"a", "b"}},
      {"a\r\n\r\nb\r\n\x1A", {"a", "", "b"}},
      {"a\r\n\x1Ahidden\r\n", {"a"}},
      {"cr\rinside\r\n", {"cr\rinside"}},
  };
  for (const auto& c : cases) EXPECT_EQ(SplitTextLines(c.text), c.lines) << c.text;
}

TEST(FileList, NamesComeFromLinesNotStartingWithASpace) {
  std::string text =
      "GAME.ZIP     A game\r\n"
      "             continued description\r\n"
      " INDENT.ZIP  not a file\r\n"
      "\r\n"
      "NODESC.ARJ\r\n"
      "lower.lzh    Lower case kept\r\n";
  // A name runs up to the first space or the line end and keeps its letter case. Blank lines give
  // no name.
  EXPECT_EQ(FileListNames(text), (std::vector<std::string>{"GAME.ZIP", "NODESC.ARJ", "lower.lzh"}));
}

TEST(FileList, NewEntryIsNamePaddedToThirteen) {
  // "A.ZIP" has 5 characters and gets 8 spaces. A name too long for the column still gets one
  // space, so that it can be told from the description.
  EXPECT_EQ(FileListEntry("A.ZIP", "New file. Not yet commented."),
            "A.ZIP        New file. Not yet commented.\r\n");
  EXPECT_EQ(FileListEntry("TWELVECH.ZIP", "x"), "TWELVECH.ZIP x\r\n");
  EXPECT_EQ(FileListEntry("longer-than-13.zip", "x"), "longer-than-13.zip x\r\n");
}

TEST(DirBbs, NameWithoutLineEnd) {
  // The writer adds no line end, but the parser accepts text with a line end and Ctrl-Z after it.
  EXPECT_EQ(DirBbsText("Games"), "Games");
  EXPECT_EQ(ParseDirBbs("Games"), "Games");
  EXPECT_EQ(ParseDirBbs("Games\r\n\x1A"), "Games");
  EXPECT_EQ(ParseDirBbs(""), "");
}

TEST(LimitsCtl, LineFromRecord) {
  LimitsRecord r;
  r.SetSecurity(100);
  r.SetLimit(0, 60);
  // Different values for each limit make a swapped column visible. The line holds the security
  // level first, then limits 0 to 7.
  for (int k = 1; k <= 7; ++k) r.SetLimit(k, static_cast<std::uint16_t>(10 * k));
  EXPECT_EQ(LimitsCtlLine(r), "100 60 10 20 30 40 50 60 70\r\n");
  LimitsRecord big;
  big.SetSecurity(65535);
  big.SetLimit(3, 65535);
  EXPECT_EQ(LimitsCtlLine(big), "65535 0 0 0 65535 0 0 0 0\r\n");
}

TEST(LimitsCtl, ReadingRoundTripsAndSkipsComments) {
  std::string text =
      "; levels\r\n"
      "\r\n"
      "100 60 10 20 30 40 50 60 70 ; normal users\r\n"
      "5 1 2 3\r\n"
      "0 1 1 1 1 1 1 1 1\r\n"
      "200 1 2 3 4 5 6 7 70000\r\n"
      "  300 9 8 7 6 5 4 3 2\n";
  std::vector<LimitsCtlProblem> problems;
  auto recs = ParseLimitsCtl(text, &problems);
  ASSERT_EQ(recs.size(), 2u);
  EXPECT_EQ(LimitsCtlLine(recs[0]), "100 60 10 20 30 40 50 60 70\r\n");
  EXPECT_EQ(recs[1].Security(), 300);
  EXPECT_EQ(recs[1].Limit(0), 9);
  EXPECT_EQ(recs[1].Limit(7), 2);
  ASSERT_EQ(problems.size(), 3u);
  EXPECT_EQ(problems[0].lineNumber, 4);
  EXPECT_EQ(problems[1].lineNumber, 5);
  EXPECT_EQ(problems[2].lineNumber, 6);
}

TEST(FileAreasCtl, LineFromRecord) {
  FileAreaRecord r;
  r.SetAreaName("New Uploads");
  r.SetAreaPath("C:\\FILES\\NEW");
  r.SetSecurity(10);
  // Spaces separate the fields, so a space inside the area name is written as an underscore and
  // turned back when read.
  EXPECT_EQ(FileAreasCtlLine(r), "C:\\FILES\\NEW 10 New_Uploads\r\n");
  auto e = ParseFileAreasCtlLine("C:\\FILES\\NEW 10 New_Uploads");
  ASSERT_TRUE(e);
  EXPECT_EQ(e->path, "C:\\FILES\\NEW");
  EXPECT_EQ(e->security, 10);
  EXPECT_EQ(e->name, "New Uploads");
  EXPECT_FALSE(ParseFileAreasCtlLine("C:\\FILES x Name"));
}

TEST(EchoOrigins, SortedOneLinePerAreaWithText) {
  std::vector<EchoOrigin> in = {{12, "Second BBS"}, {3, "First BBS"}, {7, ""}, {201, "bad"}, {12, "Newer"}};
  // Area 7 is left out for its empty text and 201 as out of range. Area 12 appears twice and the
  // later text wins.
  EXPECT_EQ(EchoOriginText(in), "3 First BBS\r\n12 Newer\r\n");
  auto back = ParseEchoOrigins("3 First BBS\r\nx junk\r\n0 zero\r\n12 Newer\r\n");
  EXPECT_EQ(back, (std::vector<EchoOrigin>{{3, "First BBS"}, {12, "Newer"}}));
}

}  // namespace
}  // namespace vntx
