// MIGRATE on a real terminal (tmux), and the user editor on what it wrote.
#include <gtest/gtest.h>

#include <filesystem>

#include "migrate/tests/runner.h"
#include "migrate/tests/sources.h"
#include "support/tempdir.h"
#include "support/tmux.h"

namespace vntx::migrate {
namespace {

using vntx::testing::TakeSnapshot;
using vntx::testing::TempDir;
using vntx::testing::TmuxSession;
namespace fs = std::filesystem;

// Drives MIGRATE and the user editor in an 80 by 25 tmux window, sending keys and reading the
// screen as a user would see it. SetUp writes a QuickBBS system into a fresh input directory; the
// test then waits for each prompt before it answers, because a key sent too early could reach the
// wrong question. The shell command prints the exit code after the program ends and then sleeps,
// which keeps the window open long enough to read it.
class Terminal : public ::testing::Test {
 protected:
  void SetUp() override {
    // The skip returns from SetUp, so nothing is written and the test body doesn't run.
    if (!vntx::testing::HaveTmux()) GTEST_SKIP() << "tmux is not installed";
    fs::create_directory(in_);
    fs::create_directory(out_);
    fixture::WriteQuickBbs(in_);
  }
  TempDir root_{"migrate-tty"};
  std::string in_ = root_ / "in";
  std::string out_ = root_ / "out";
};

TEST_F(Terminal, WholeDialogueAsDrawn) {
  TmuxSession t("TERM=xterm-256color " + testing::Bin("MIGRATE") + "; echo EXITED $?; sleep 600", 80, 25,
                root_.path());
  ASSERT_TRUE(t.ok());
  ASSERT_TRUE(t.WaitFor("Press any key to continue...")) << t.Screen();
  EXPECT_NE(t.Screen().find("V A N T O R I X"), std::string::npos);
  t.Keys("Space");
  ASSERT_TRUE(t.WaitFor("Enter number (blank quits):")) << t.Screen();
  // The menu acts on single keys: no Enter follows, and a 7 that was taken as a choice would keep
  // the next prompt from appearing.
  t.Literal("7");  // ignored
  t.Literal("1");
  ASSERT_TRUE(t.WaitFor("Enter path to the QuickBBS files")) << t.Screen();
  // Paths are sent as literal text, so tmux doesn't read them as key names; Enter has to follow as
  // a key of its own.
  t.Literal(in_);
  t.Keys("Enter");
  ASSERT_TRUE(t.WaitFor("Enter path to place Vantorix files")) << t.Screen();
  t.Literal(out_);
  t.Keys("Enter");
  ASSERT_TRUE(t.WaitFor("QuickBBS conversion completed...")) << t.Screen();
  std::string s = t.Screen();
  EXPECT_NE(s.find("BBS to convert   : QuickBBS"), std::string::npos) << s;
  EXPECT_NE(s.find("■ Writing ... 'USERS.BBS', 'VUSERS.BBS' ..."), std::string::npos) << s;
  t.Keys("Enter");
  ASSERT_TRUE(t.WaitFor("converted users with VNTXUSER")) << t.Screen();
  t.Keys("Enter");
  ASSERT_TRUE(t.WaitFor("EXITED 0")) << t.Screen();
  EXPECT_NE(t.Screen().find("Thanks for trying Vantorix..."), std::string::npos) << t.Screen();
  EXPECT_TRUE(fs::exists(out_ + "/USERS.BBS"));
}

TEST_F(Terminal, EscapeStopsWithTheErrorExit) {
  TmuxSession t("TERM=xterm-256color " + testing::Bin("MIGRATE") + "; echo EXITED $?; sleep 600", 80, 25,
                root_.path());
  ASSERT_TRUE(t.WaitFor("Press any key to continue...")) << t.Screen();
  t.Keys("Space");
  ASSERT_TRUE(t.WaitFor("Enter number (blank quits):")) << t.Screen();
  t.Literal("2");
  ASSERT_TRUE(t.WaitFor("Enter path to the Remote Access files")) << t.Screen();
  // Escape at the input path ends the run before an output directory has been given, so out_ must
  // still be empty below.
  t.Keys("Escape");
  ASSERT_TRUE(t.WaitFor("An error has occured")) << t.Screen();
  t.Keys("Enter");
  ASSERT_TRUE(t.WaitFor("EXITED 1")) << t.Screen();
  EXPECT_TRUE(fs::is_empty(out_));
}

// The user editor pages through every converted user and leaves without
// writing a byte: no link or pointer needed repairing.
TEST_F(Terminal, UserEditorNeedsNoRepairs) {
  // The conversion runs with piped answers here, since this test is about its result. The snapshot
  // is taken before the editor starts, so any byte the editor changes shows up.
  auto r = testing::Migrate(root_.path(), "1\n" + in_ + "\n" + out_ + "\n");
  ASSERT_EQ(r.code, 0) << r.out;
  auto before = TakeSnapshot(out_);
  TmuxSession t("VNTX_NOW='2026-12-16 10:00' VNTX=" + out_ + " TERM=xterm-256color " + testing::Bin("VNTXUSER") +
                    "; echo EXITED $?; sleep 600",
                80, 25, out_);
  // Users are counted from 0, so two steps to the right reach the third and last one, Max Power.
  // Waiting for the number proves that each step was carried out.
  ASSERT_TRUE(t.WaitFor("User #    0/")) << t.Screen();
  t.Keys("Right");
  ASSERT_TRUE(t.WaitFor("User #    1/")) << t.Screen();
  t.Keys("Right");
  ASSERT_TRUE(t.WaitFor("User #    2/")) << t.Screen();
  EXPECT_NE(t.Screen().find("Max Power"), std::string::npos) << t.Screen();
  t.Keys("F10");
  ASSERT_TRUE(t.WaitFor("EXITED 0")) << t.Screen();
  EXPECT_EQ(TakeSnapshot(out_), before);
}

}  // namespace
}  // namespace vntx::migrate
