// LINEUP in a real terminal (tmux): colours, the countdown, Escape.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <thread>

#include "base_fixture.h"

namespace vntx::lineup {
namespace {

namespace tb = testbase;
using vntx::testing::TempDir;

std::string Capture(const std::string& cmd) {
  std::string out;
  if (FILE* p = popen(cmd.c_str(), "r")) {
    char buf[4096];
    std::size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    pclose(p);
  }
  return out;
}

class InTmux : public ::testing::Test {
 protected:
  void SetUp() override {
    if (system("command -v tmux >/dev/null 2>&1") != 0) GTEST_SKIP() << "tmux is not installed";
    socket = "lineup-test-" + std::to_string(getpid());
  }
  void TearDown() override { Tmux("kill-server >/dev/null 2>&1"); }
  std::string Tmux(const std::string& args) { return Capture("tmux -L " + socket + " " + args); }
  // Polls the pane until `text` shows, for up to 30 seconds.
  bool WaitFor(const std::string& text) {
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < until) {
      if (Tmux("capture-pane -p -t t").find(text) != std::string::npos) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }
  std::string socket;
};

TEST_F(InTmux, CountdownAndEscape) {
  TempDir dir;
  tb::WriteBase(dir.path(), tb::MakeBase(40));
  std::remove((dir / "NAMEIDX.BBS").c_str());
  std::string exe = std::string(VNTX_BIN_DIR) + "/LINEUP";
  std::string script = "cd " + dir.path() + " && LANG=C.UTF-8 " + exe + " LAST; echo rc=\\$?; sleep 60";
  Tmux("new-session -d -s t -x 90 -y 30 \"" + script + "\"");
  ASSERT_TRUE(WaitFor("Seconds:")) << Tmux("capture-pane -p -t t");
  ASSERT_TRUE(WaitFor("Seconds: 58"));
  // The banner is yellow on blue, message texts white.
  std::string colours = Tmux("capture-pane -p -e -t t");
  EXPECT_NE(colours.find("\x1b[93m\x1b[44mLINEUP"), std::string::npos) << colours;
  Tmux("send-keys -t t Escape");
  ASSERT_TRUE(WaitFor("rc=4")) << Tmux("capture-pane -p -t t");
  // The run's lines stay on the screen after the program.
  std::string pane = Tmux("capture-pane -p -t t");
  EXPECT_NE(pane.find("\u25A0 Note: Cannot open NAMEIDX.BBS."), std::string::npos) << pane;
}

TEST_F(InTmux, AnyKeyContinuesWithSorting) {
  TempDir dir;
  tb::WriteBase(dir.path(), tb::MakeBase(40));
  std::remove((dir / "VUSERS.BBS").c_str());
  std::string exe = std::string(VNTX_BIN_DIR) + "/LINEUP";
  std::string script = "cd " + dir.path() + " && LANG=C.UTF-8 " + exe + " LAST; echo rc=\\$?; sleep 60";
  Tmux("new-session -d -s t -x 90 -y 30 \"" + script + "\"");
  ASSERT_TRUE(WaitFor("Seconds:")) << Tmux("capture-pane -p -t t");
  Tmux("send-keys -t t x");
  ASSERT_TRUE(WaitFor("rc=0")) << Tmux("capture-pane -p -t t");
  EXPECT_NE(Tmux("capture-pane -p -t t").find("NAMEIDX.BBS"), std::string::npos);
}

}  // namespace
}  // namespace vntx::lineup
