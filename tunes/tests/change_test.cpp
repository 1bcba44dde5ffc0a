// CHIMESET CHANGE as cron runs it: no terminal, output into a pipe.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "e2e.h"
#include "support/tempdir.h"
#include "tunes/collection.h"
#include "tunes/yellfile.h"

namespace vntx::tunes {
namespace {

using testing::ShellQuote;
using testing::TempDir;

// setsid takes away the controlling terminal, so the program can't reach one even by opening
// /dev/tty. Stderr joins stdout, which makes the exact comparisons of r.out fail on a stray
// message too. arg goes in unquoted, so "" passes no argument at all.
e2e::Result Change(const TempDir& dir, const std::string& arg = "CHANGE") {
  return e2e::Shell("cd " + ShellQuote(dir.path()) + " && setsid " + e2e::Bin("CHIMESET") + " " + arg +
                    " </dev/null 2>&1");
}

// The whole output of a successful run that saves tune k (1..15), with the question shown as
// already answered.
std::string Expected(int k) {
  return "Save " + std::string(Collection()[k - 1].title) +
         " to vntxyell.ctl (Y/n)? Y\nSaving vntxyell.ctl...\nDone.\n";
}

TEST(Change, WalksAllFifteenTunesAndWraps) {
  TempDir dir;
  // No file: tune 1 is current, so 2 is saved first; after 15 comes 1.
  for (int step = 0; step < 16; ++step) {
    // Step 0 wants 2, step 13 wants 15, step 14 wraps to 1 and step 15 is back at 2. The steps
    // share one directory, so each run starts from the file the run before it saved.
    int want = (step + 1) % 15 + 1;
    auto r = Change(dir, step % 2 ? "change" : "CHANGE");
    EXPECT_EQ(r.rc, 0);
    EXPECT_EQ(r.out, Expected(want)) << "step " << step;
    EXPECT_EQ(dir.Read("VNTXYELL.CTL"), YellFileText(Collection()[want - 1])) << "step " << step;
  }
}

// A title outside the collection counts as tune 1, the same as no file.
TEST(Change, AnUnknownTitleSavesTuneTwo) {
  TempDir dir;
  dir.Write("VNTXYELL.CTL", "; Yell\r\n;\r\n;       Somebody's Own Tune\r\n;\r\nT120 C D E\r\n");
  auto r = Change(dir);
  EXPECT_EQ(r.rc, 0);
  EXPECT_EQ(r.out, Expected(2));
}

// The Entertainer is tune 12, so 13 is saved. The file also has bare line feeds and blanks after
// the title, which must not hide the match.
TEST(Change, ALowerCaseTitleIsKnown) {
  TempDir dir;
  dir.Write("VNTXYELL.CTL", "; yell\n;\n;       the entertainer (joplin)  \n;\nT120 C\n");
  auto r = Change(dir);
  EXPECT_EQ(r.out, Expected(13));
}

TEST(Change, AFailedSaveEndsWithTheRuntimeErrorReport) {
  TempDir dir;
  std::string old = YellFileText(Collection()[3]);
  dir.Write("VNTXYELL.CTL", old);
  bool root = geteuid() == 0;
  // Root writes into read-only directories; a directory in the way of the
  // temporary stops everybody.
  if (root) mkdir((dir / "VNTXYELL.CTL.$$$").c_str(), 0755);
  else chmod(dir.path().c_str(), 0555);
  auto r = Change(dir);
  // Gives the write permission back, without which the directory's entries couldn't be removed
  // afterwards.
  chmod(dir.path().c_str(), 0755);
  EXPECT_NE(r.rc, 0);
  if (!root) {
    // 5 is the DOS code for access denied. Root meets a different obstacle, so only a nonzero code
    // is asked of it.
    EXPECT_EQ(r.rc, 5);
  }
  EXPECT_NE(r.out.find("Saving vntxyell.ctl...\n"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("Done."), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("Runtime error "), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("VNTXYELL.CTL"), std::string::npos) << r.out;
  EXPECT_EQ(dir.Read("VNTXYELL.CTL"), old);
}

TEST(Change, OtherArgumentsWithoutATerminalSaySo) {
  TempDir dir;
  auto r = Change(dir, "");
  EXPECT_EQ(r.rc, 1);
  EXPECT_NE(r.out.find("CHIMESET CHANGE"), std::string::npos) << r.out;
  EXPECT_FALSE(testing::Exists(dir / "VNTXYELL.CTL"));
}

}  // namespace
}  // namespace vntx::tunes
