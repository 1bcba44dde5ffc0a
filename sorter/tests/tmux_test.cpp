// LINEUP in a real terminal (tmux): colours, the countdown, Escape.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>

#include "base_fixture.h"
#include "support/tmux.h"

namespace vntx::lineup {
namespace {

namespace tb = testbase;
using vntx::testing::TempDir;
using vntx::testing::TmuxSession;

class InTmux : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!vntx::testing::HaveTmux()) GTEST_SKIP() << "tmux is not installed";
  }
};

// LINEUP in the directory; the pane shows its exit code afterwards.
std::string Script(const TempDir& dir) {
  std::string exe = std::string(VNTX_BIN_DIR) + "/LINEUP";
  return "cd " + dir.path() + " && LANG=C.UTF-8 " + exe + " LAST; echo rc=$?; sleep 60";
}

constexpr int kWaitMs = 30000;

TEST_F(InTmux, CountdownAndEscape) {
  TempDir dir;
  tb::WriteBase(dir.path(), tb::MakeBase(40));
  std::remove((dir / "NAMEIDX.BBS").c_str());
  TmuxSession t(Script(dir), 90, 30);
  ASSERT_TRUE(t.WaitFor("Seconds:", kWaitMs)) << t.Screen();
  ASSERT_TRUE(t.WaitFor("Seconds: 58", kWaitMs));
  // The banner is yellow on blue, message texts white.
  std::string colours = t.Tmux("capture-pane -p -e");
  EXPECT_NE(colours.find("\x1b[93m\x1b[44mLINEUP"), std::string::npos) << colours;
  t.Keys("Escape");
  ASSERT_TRUE(t.WaitFor("rc=4", kWaitMs)) << t.Screen();
  // The run's lines stay on the screen after the program.
  std::string pane = t.Screen();
  EXPECT_NE(pane.find("\u25A0 Note: Cannot open NAMEIDX.BBS."), std::string::npos) << pane;
}

TEST_F(InTmux, AnyKeyContinuesWithSorting) {
  TempDir dir;
  tb::WriteBase(dir.path(), tb::MakeBase(40));
  std::remove((dir / "VUSERS.BBS").c_str());
  TmuxSession t(Script(dir), 90, 30);
  ASSERT_TRUE(t.WaitFor("Seconds:", kWaitMs)) << t.Screen();
  t.Keys("x");
  ASSERT_TRUE(t.WaitFor("rc=0", kWaitMs)) << t.Screen();
  EXPECT_NE(t.Screen().find("NAMEIDX.BBS"), std::string::npos);
}

}  // namespace
}  // namespace vntx::lineup
