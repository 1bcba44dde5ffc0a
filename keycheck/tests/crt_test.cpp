// CRT-style output: on a terminal it stays on the normal screen; into a
// pipe it is plain lines without escape sequences.
#include <gtest/gtest.h>

#include "support/tmux.h"

namespace vntx {
namespace {

// The whole output is compared, so even a changed blank or line end fails the test. The last line
// tells whether input was there: with /dev/null it is "no key", with a piped y it is "key".
TEST(CrtOutput, PlainLinesIntoAPipe) {
  std::string out =
      testing::RunCapture(std::string("LANG=C.UTF-8 ") + CRTPROBE + " </dev/null | cat");
  EXPECT_EQ(out, "CRTPROBE 1.0 ä\n\n  ∙ USERS.BBS\nmode lines\nno key\n");
  EXPECT_EQ(out.find('\x1b'), std::string::npos);
  // A key piped in is read.
  out = testing::RunCapture(std::string("printf y | LANG=C.UTF-8 ") + CRTPROBE + " | cat");
  EXPECT_EQ(out, "CRTPROBE 1.0 ä\n\n  ∙ USERS.BBS\nmode lines\nkey\n");
}

// AFTER is printed once the probe has ended, so the screen is looked at in its final state; the
// sleep keeps the pane alive meanwhile. tmux reports alternate_on 0 for the normal screen and
// cursor_flag 1 for a visible cursor.
TEST(CrtOutput, StaysOnTheTerminalsNormalScreen) {
  if (!testing::HaveTmux()) GTEST_SKIP() << "tmux not installed";
  testing::TmuxSession t(std::string("LANG=C.UTF-8 ") + CRTPROBE + "; echo AFTER; sleep 60");
  ASSERT_TRUE(t.WaitFor("AFTER")) << t.Screen();
  std::string screen = t.Screen();
  EXPECT_NE(screen.find("CRTPROBE 1.0 ä"), std::string::npos) << screen;
  EXPECT_NE(screen.find("  ∙ USERS.BBS      ██░░ 50%"), std::string::npos) << screen;
  EXPECT_NE(screen.find("mode crt\nno key\nAFTER"), std::string::npos) << screen;
  EXPECT_EQ(t.Format("#{alternate_on}"), "0");
  EXPECT_EQ(t.Format("#{cursor_flag}"), "1");
}

TEST(FullScreen, ChildProgramGetsTheTerminalAndTheScreenComesBack) {
  if (!testing::HaveTmux()) GTEST_SKIP() << "tmux not installed";
  testing::TmuxSession t(std::string("LANG=C.UTF-8 ") + CRTPROBE + " child; sleep 60");
  ASSERT_TRUE(t.WaitFor("CHILD RUNNING")) << t.Screen();
  EXPECT_EQ(t.Format("#{alternate_on}"), "0");
  EXPECT_EQ(t.Screen().find("PARENT SCREEN"), std::string::npos);
  t.Literal("hello");
  t.Keys("Enter");  // the child reads a cooked line, with echo
  ASSERT_TRUE(t.WaitFor("BACK FROM CHILD")) << t.Screen();
  EXPECT_NE(t.Screen().find("PARENT SCREEN"), std::string::npos);
  EXPECT_EQ(t.Format("#{alternate_on}"), "1");
  // 3F is the BIOS scan code of F5 and 00 its character; getting it shows that the parent reads
  // single keys again after the child's cooked line.
  t.Keys("F5");
  ASSERT_TRUE(t.WaitFor("parent key 3F00")) << t.Screen();
  EXPECT_NE(t.Screen().find("CHILD GOT hello"), std::string::npos) << t.Screen();
}

class QuickExit : public ::testing::TestWithParam<const char*> {};

// After the probe ends, half a second is left for late terminal replies; dd then takes what waits
// in the input without blocking, and raw mode lets it see bytes with no line end. No bytes give
// LEFT[]. Status 143 is 128 + 15, the shell's number for an end by SIGTERM.
TEST_P(QuickExit, LeavesNoRepliesForTheShell) {
  if (!testing::HaveTmux()) GTEST_SKIP() << "tmux not installed";
  testing::TmuxSession t(std::string("LANG=C.UTF-8 ") + CRTPROBE + " " + GetParam() +
                         "; echo \"rc=$?\"; sleep 0.5; stty raw -echo; "
                         "X=$(dd bs=256 count=1 iflag=nonblock 2>/dev/null | od -An -tx1 | tr -d ' \\n'); "
                         "stty sane; echo \"LEFT[$X]\"; sleep 60");
  ASSERT_TRUE(t.WaitFor("LEFT[")) << t.Screen();
  EXPECT_NE(t.Screen().find(std::string(GetParam()) == "quick" ? "rc=0" : "rc=143"),
            std::string::npos) << t.Screen();
  EXPECT_NE(t.Screen().find("LEFT[]"), std::string::npos) << t.Screen();
  EXPECT_EQ(t.Format("#{alternate_on}"), "0");
}

INSTANTIATE_TEST_SUITE_P(CrtOutput, QuickExit, ::testing::Values("quick", "quick-term"));

}  // namespace
}  // namespace vntx
