// The programs themselves: RANKMILL and RKML into a pipe, their exit codes,
// and the colour editor in a real terminal.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "fixture.h"
#include "support/tempdir.h"
#include "support/tmux.h"

namespace vntx::rankmill::testing {
namespace {

using vntx::testing::RunCapture;
using vntx::testing::ShellQuote;
using vntx::testing::TempDir;
using vntx::testing::TmuxSession;

const std::string kBin = VNTX_BIN_DIR;

// Runs a program in dir with output into a pipe; the exit code follows
// "rc=" on the last line.
std::string RunPiped(const std::string& dir, const std::string& command) {
  // VNTX_NOW fixes the date the bulletins carry, and stderr joins the captured output. $? is read
  // right after the program, so it is its exit code unless the cd fails.
  return RunCapture("cd " + ShellQuote(dir) + " && VNTX=" + ShellQuote(dir) +
                    " VNTX_NOW='2026-12-16 10:00' " + command + " </dev/null 2>&1; echo rc=$?");
}

// Checks about every 50 ms until `done` holds, or returns false once `ms` have passed. The steady
// clock keeps the limit independent of changes to the wall clock.
bool WaitUntil(const std::function<bool()>& done, int ms = 20000) {
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (std::chrono::steady_clock::now() < end) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

TEST(RankmillProgram, IntoAPipePlainLinesAndBothNames) {
  TempDir dir("rankmill");
  WriteSystem(dir.path(), SmallSystem());
  for (const char* name : {"RANKMILL", "RKML"}) {
    // The unknown x1 is reported and the exit code stays 0. The mark arrives as the three UTF-8
    // bytes of U+25A0, and neither escape sequences nor carriage returns may reach a pipe.
    std::string out = RunPiped(dir.path(), kBin + "/" + name + " TOP d5 x1 i");
    EXPECT_NE(out.find("\xE2\x96\xA0 Invalid Commandline Parameter : x1\n"), std::string::npos) << out;
    EXPECT_NE(out.find("\xE2\x96\xA0 Completed...\nrc=0"), std::string::npos) << out;
    EXPECT_EQ(out.find('\x1b'), std::string::npos) << name;
    EXPECT_EQ(out.find('\r'), std::string::npos) << name;
  }
  // The same bytes as the in-process run of the library.
  std::string asc = dir.Read("TEXT/TOP.ASC");
  // TOP.ASC is by now the file RKML wrote over that of RANKMILL. A fresh directory keeps the two
  // runs apart, and the bytes can agree only if both carry the same date.
  TempDir again("rankmill");
  WriteSystem(again.path(), SmallSystem());
  ASSERT_EQ(RunIn(again.path(), {"TOP", "d5", "x1", "i"}).rc, 0);
  EXPECT_EQ(asc, again.Read("TEXT/TOP.ASC"));
}

// On a terminal the banner stays on top while the progress lines scroll
// in rows 3 to 23.
TEST(RankmillProgram, ProgressLinesScrollBelowTheBanner) {
  if (!vntx::testing::HaveTmux()) GTEST_SKIP() << "no tmux";
  TempDir dir("rankmill");
  WriteSystem(dir.path(), SmallSystem());
  std::string args;
  for (int i = 1; i <= 30; ++i) args += " x" + std::to_string(i);
  // The sleep keeps the pane open so that the screen can still be read after rc.
  TmuxSession t("VNTX=" + ShellQuote(dir.path()) + " " + kBin + "/RKML TOP" + args + " d5; echo rc=$?; sleep 60",
                80, 25, dir.path());
  ASSERT_TRUE(t.ok());
  ASSERT_TRUE(t.WaitFor("rc=0")) << t.Screen();
  std::vector<std::string> rows;
  std::string screen = t.Screen();
  for (std::size_t at = 0, nl; (nl = screen.find('\n', at)) != std::string::npos; at = nl + 1)
    rows.push_back(screen.substr(at, nl - at));
  // rows[0] is terminal row 1, so the window is rows[2] to rows[22]. The cursor holds the last of
  // its 21 rows until the shell writes rc there; that leaves room for 20 of the 33 lines, and x14
  // is the first of them.
  ASSERT_GE(rows.size(), 24u);
  EXPECT_EQ(rows[0], "RANKMILL 1.0 - Vantorix bulletin generator");
  EXPECT_EQ(rows[1].substr(0, 3), "\xE2\x94\x80");
  // 33 lines through a window of 21 rows, the cursor left on the last one.
  EXPECT_EQ(rows[2], "\xE2\x96\xA0 Invalid Commandline Parameter : x14");
  EXPECT_EQ(rows[20], "\xE2\x96\xA0 Generating Output Files...");
  EXPECT_EQ(rows[21], "\xE2\x96\xA0 Completed...");
  EXPECT_EQ(rows[22], "rc=0");
  EXPECT_EQ(rows[23], "");
}

TEST(RankmillProgram, ExitCodes) {
  TempDir dir("rankmill");
  WriteSystem(dir.path(), SmallSystem());
  std::string out = RunPiped(dir.path(), kBin + "/RKML TOP");
  EXPECT_NE(out.find("Example : RKML TOP20 u20 d20 i\nrc=0"), std::string::npos) << out;

  std::filesystem::remove(dir / "USERS.BBS");
  out = RunPiped(dir.path(), kBin + "/RKML TOP d5");
  EXPECT_NE(out.find("\xE2\x96\xA0 USERS.BBS not found\nrc=2"), std::string::npos) << out;

  // Puts USERS.BBS back so that the missing TEXT is the sole cause of the next failure.
  // std::filesystem::remove takes a directory only when it is empty, and neither run above got as
  // far as writing a bulletin.
  WriteSystem(dir.path(), SmallSystem());
  std::filesystem::remove(dir / "TEXT");
  out = RunPiped(dir.path(), kBin + "/RKML TOP d5");
  // A missing target directory is a DosError, which RunRankmill does not catch; the program
  // reports it with a code of its own and does not create the directory.
  EXPECT_NE(out.find("rc=3"), std::string::npos) << out;
  EXPECT_NE(out.find("Runtime error 003"), std::string::npos) << out;
  EXPECT_FALSE(std::filesystem::exists(dir / "TEXT"));
}

TEST(RankmillProgram, ColourEditorNeedsATerminal) {
  TempDir dir("rankmill");
  // setsid starts the program without a controlling terminal, so it cannot fall back on the one
  // the tests run in; -w waits and hands on the exit code.
  std::string out = RunCapture("cd " + ShellQuote(dir.path()) + " && setsid -w " + kBin +
                               "/RKML -C </dev/null 2>&1; echo rc=$?");
  EXPECT_NE(out.find("needs a terminal"), std::string::npos) << out;
  EXPECT_NE(out.find("rc=1"), std::string::npos) << out;
  EXPECT_FALSE(std::filesystem::exists(dir / "RANKMILL.CFG"));
}

std::string ColourFile(const TempDir& dir) { return dir.Read("RANKMILL.CFG"); }

TEST(RankmillProgram, ColourEditorInATerminal) {
  if (!vntx::testing::HaveTmux()) GTEST_SKIP() << "no tmux";
  TempDir dir("rankmill");
  const std::string builtIn("\x09\x0b\x0d\x0f\x0a\x0e\x05\x09\x03\x0b\x0d\x0a\x09\x0b\x07", 15);
  {
    TmuxSession t(kBin + "/RKML -C", 80, 25, dir.path());
    ASSERT_TRUE(t.ok());
    ASSERT_TRUE(t.WaitFor("Enter Color to change ( Q = Quit, D = Defaults ):"));
    EXPECT_TRUE(t.WaitFor("Tero Esimerkki"));
    t.Literal("15");
    t.Keys("Enter");
    ASSERT_TRUE(t.WaitFor("Left arrow = decrease color, Right Arrow = increase color (ESC,CR = Quit)"));
    t.Keys("Right Right Right Right Right Right Right Right Right");  // 7 .. 15, then 1
    // The line break tells 1 from 15, which begins with the same digit.
    ASSERT_TRUE(t.WaitFor("Color 15: 1\n")) << t.Screen();
    t.Keys("Left");
    ASSERT_TRUE(t.WaitFor("Color 15: 15")) << t.Screen();
    t.Keys("Right");
    ASSERT_TRUE(t.WaitFor("Color 15: 1\n"));
    t.Keys("Enter");
    ASSERT_TRUE(t.WaitFor("Enter Color to change"));
    t.Literal("q");
    t.Keys("Enter");
    // pane_dead turns to 1 when the program has exited, so the file is not read while the editor
    // still runs.
    ASSERT_TRUE(WaitUntil([&] { return t.Format("#{pane_dead}") == "1"; })) << t.Screen();
  }
  std::string expected = builtIn;
  // Colour k is byte k - 1, so index 14 is colour 15.
  expected[14] = 1;
  EXPECT_EQ(ColourFile(dir), expected);

  // D restores the built-in colours; Esc in the field leaves.
  TmuxSession t(kBin + "/RKML -C", 80, 25, dir.path());
  ASSERT_TRUE(t.WaitFor("Enter Color to change"));
  // The second session starts from the file saved above; 15:1 on the screen shows that it was
  // read.
  ASSERT_TRUE(t.WaitFor("15:1\n"));
  t.Literal("d");
  t.Keys("Enter");
  ASSERT_TRUE(t.WaitFor("15:7\n"));
  t.Keys("Escape");
  ASSERT_TRUE(WaitUntil([&] { return t.Format("#{pane_dead}") == "1"; })) << t.Screen();
  // Esc leaves without undoing D: the file holds the built-in values again.
  EXPECT_EQ(ColourFile(dir), builtIn);
}

}  // namespace
}  // namespace vntx::rankmill::testing
