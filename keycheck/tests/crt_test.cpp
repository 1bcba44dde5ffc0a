// CRT-style output: on a terminal it stays on the normal screen; into a
// pipe it is plain lines without escape sequences.
#include <gtest/gtest.h>

#include "tmux_session.h"

namespace vntx {
namespace {

TEST(CrtOutput, PlainLinesIntoAPipe) {
  std::string out = testing::RunCapture(std::string("LANG=C.UTF-8 ") + CRTPROBE + " | cat");
  EXPECT_EQ(out, "CRTPROBE 1.0 ä\n\n  ∙ USERS.BBS\nmode lines\nno key\n");
  EXPECT_EQ(out.find('\x1b'), std::string::npos);
}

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

}  // namespace
}  // namespace vntx
