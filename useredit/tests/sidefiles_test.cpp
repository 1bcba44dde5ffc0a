/*
 * Tests the text files kept beside the user records: questionnaire answers and the lists of names.
 * Answers are blocks that each start with a header line naming the user, and FindAnswers returns
 * the block with its header as the first line. Name lists hold one entry per line, which
 * NameInList compares with the words of a name and with the whole name.
 */
#include "sidefiles.h"

#include <gtest/gtest.h>

#include "support/tempdir.h"

namespace vntx::useredit {
namespace {

using TempDir = vntx::testing::SlashedTempDir;

std::string Header(const std::string& name) { return "** " + name + " answered on 12-01-26 at 10:00\r\n"; }

TEST(Answers, HeaderNeedsBothMarks) {
  EXPECT_TRUE(IsAnswerHeader("** Tero answered on 01-01-26"));
  EXPECT_FALSE(IsAnswerHeader("** Tero wrote on 01-01-26"));
  EXPECT_FALSE(IsAnswerHeader("Tero answered on 01-01-26"));
}

TEST(Answers, FirstBlockOfTheUserOnly) {
  TempDir d;
  // The capitals in the first matching header show that case is ignored. The block stops at the
  // next header, so the answers of the later block for the same user stay out.
  d.Write("NEWUSER.ASW", Header("Ari Malli") + "Q1: x\r\n" + Header("TERO ESIMERKKI") + "Q1: first\r\nQ2: yes\r\n" +
                             Header("Tero Esimerkki") + "Q1: second\r\n");
  auto b = FindAnswers(d / "NEWUSER.ASW", "Tero Esimerkki");
  ASSERT_TRUE(b);
  ASSERT_EQ(b->lines.size(), 3u);
  EXPECT_EQ(b->lines[1], "Q1: first");
  EXPECT_EQ(b->lines[2], "Q2: yes");
}

TEST(Answers, AtMostSixteenLines) {
  TempDir d;
  std::string text = Header("Ari Malli");
  for (int i = 0; i < 30; ++i) text += "line " + std::to_string(i) + "\n";
  d.Write("A.ASW", text);
  auto b = FindAnswers(d / "A.ASW", "ari malli");
  ASSERT_TRUE(b);
  EXPECT_EQ(b->lines.size(), kAnswerLinesShown);
  EXPECT_EQ(b->lines.back(), "line 14");
}

TEST(Answers, OverlongLinesAreCutNotFatal) {
  TempDir d;
  std::string huge(300000, 'x');
  // One huge line stands before the header and one inside the block. Each still counts as a single
  // line, so the rest of a cut line must not turn up as a further one; "last" is the third.
  d.Write("A.ASW", huge + "\r\n" + Header("Ari Malli") + huge + "\r\nlast");
  auto b = FindAnswers(d / "A.ASW", "Ari Malli");
  ASSERT_TRUE(b);
  ASSERT_EQ(b->lines.size(), 3u);
  EXPECT_EQ(b->lines[1].size(), kMaxTextLine);
  EXPECT_EQ(b->lines[2], "last");
}

TEST(Answers, MissingUserAndMissingFile) {
  TempDir d;
  d.Write("A.ASW", Header("Ari Malli") + "x\r\n");
  auto b = FindAnswers(d / "A.ASW", "Nobody");
  // An existing file without the user gives a block with no lines, whereas a missing file gives no
  // block at all.
  ASSERT_TRUE(b);
  EXPECT_TRUE(b->lines.empty());
  EXPECT_FALSE(FindAnswers(d / "NONE.ASW", "Nobody"));
}

TEST(Answers, NewUserFallsBackToTheSystemDirectory) {
  TempDir d;
  TempDir cur;
  cur.Write("OTHER.ASW", "x");
  auto c = AnswerFileCandidates("newuser.asw", cur.path(), d.path());
  ASSERT_EQ(c.size(), 2u);
  EXPECT_EQ(c[0], cur / "newuser.asw");
  EXPECT_EQ(c[1], d / "newuser.asw");
  c = AnswerFileCandidates("other.asw", cur.path(), d.path());
  // Only newuser.asw gets a second candidate in the system directory.
  ASSERT_EQ(c.size(), 1u);
  // A file that exists is returned with the letter case it has on disk; the one not found above
  // keeps the name as typed.
  EXPECT_EQ(c[0], cur / "OTHER.ASW");
}

TEST(NameLists, WordAndWholeNameMatches) {
  TempDir d;
  d.Write("TRASHCAN.CTL", "ESIMERKKI\r\n\r\nSPAMMER\r\n");
  EXPECT_TRUE(NameInList(d / "TRASHCAN.CTL", "Tero Esimerkki"));
  EXPECT_FALSE(NameInList(d / "TRASHCAN.CTL", "Ari Malli"));
  d.Write("VIP.CTL", "ari malli\n");
  EXPECT_TRUE(NameInList(d / "VIP.CTL", "Ari Malli"));
  // An entry has to equal a word or the whole name, so "ari malli" does not match plain "Ari".
  EXPECT_FALSE(NameInList(d / "VIP.CTL", "Ari"));
  // An empty line matches no word.
  d.Write("E.CTL", "\r\n");
  // The double blank would produce an empty word between A and B, which must not match the empty
  // line.
  EXPECT_FALSE(NameInList(d / "E.CTL", "A  B"));
  // Only the first five words count.
  d.Write("W.CTL", "F\n");
  EXPECT_FALSE(NameInList(d / "W.CTL", "A B C D E F"));
  EXPECT_FALSE(NameInList(d / "NONE.CTL", "A"));
}

TEST(NameLists, AppendAndCreate) {
  TempDir d;
  EXPECT_EQ(AppendNameToList(d / "VIP.CTL", "Ari Malli"), AppendResult::kCreated);
  EXPECT_EQ(d.Read("VIP.CTL"), "Ari Malli\r\n");
  EXPECT_EQ(AppendNameToList(d / "VIP.CTL", "Tero"), AppendResult::kAppended);
  EXPECT_EQ(d.Read("VIP.CTL"), "Ari Malli\r\nTero\r\n");
  // A last line without line end is finished first.
  d.Write("T.CTL", "SPAM");
  AppendNameToList(d / "T.CTL", "Tero");
  // Without the added line end the two names would run together as "SPAMTero".
  EXPECT_EQ(d.Read("T.CTL"), "SPAM\r\nTero\r\n");
}

}  // namespace
}  // namespace vntx::useredit
