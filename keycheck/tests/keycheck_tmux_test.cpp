// KEYCHECK in a real terminal (tmux): real key sequences in, screen out.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "support/tmux.h"

namespace vntx {
namespace {

using testing::TmuxSession;

std::string Keycheck() { return std::string(VNTX_BIN_DIR) + "/KEYCHECK"; }

// The process id keeps test processes running side by side from sharing a file; within one process
// the callers pass different names.
std::string TempFile(const std::string& name) {
  return ::testing::TempDir() + "/" + name + "-" + std::to_string(getpid());
}

class KeycheckTmux : public ::testing::Test {
 protected:
  // A skip in SetUp keeps the test body from running, so a machine without tmux reports skipped
  // tests, not failures.
  void SetUp() override {
    if (!testing::HaveTmux()) GTEST_SKIP() << "tmux not installed";
  }
};

// One key and the text expected after "Last key : ". Plain characters have a zero high byte (a is
// 0061h), extended keys a zero low byte (F1 is 3B00h).
struct KeyCase {
  const char* tmuxKey;  // send-keys name
  const char* expect;   // "Last key" line begins with this
};

TEST_F(KeycheckTmux, ShowsTheRightCodeForEveryKey) {
  TmuxSession t("LANG=C.UTF-8 TERM=tmux-256color " + Keycheck());
  ASSERT_TRUE(t.WaitFor("Esc three times")) << t.Screen();
  const KeyCase cases[] = {
      {"a", "0061h"},        {"Z", "005Ah"},          {"Enter", "000Dh  Enter"},
      {"Tab", "0009h  Tab"}, {"BTab", "0F00h  Shift-Tab"}, {"BSpace", "0008h  Backspace"},
      {"C-a", "0001h  Ctrl-A"}, {"C-y", "0019h  Ctrl-Y"}, {"M-x", "2D00h  Alt-X"},
      {"M-a", "1E00h  Alt-A"}, {"Up", "4800h  Up"},     {"Down", "5000h  Down"},
      {"Left", "4B00h  Left"}, {"Right", "4D00h  Right"}, {"Home", "4700h  Home"},
      {"End", "4F00h  End"},   {"PPage", "4900h  PgUp"}, {"NPage", "5100h  PgDn"},
      {"IC", "5200h  Ins"},    {"DC", "5300h  Del"},
      {"C-Left", "7300h  Ctrl-Left"}, {"C-Right", "7400h  Ctrl-Right"},
      {"C-Home", "7700h  Ctrl-Home"}, {"C-End", "7500h  Ctrl-End"},
      {"C-PPage", "8400h  Ctrl-PgUp"}, {"C-NPage", "7600h  Ctrl-PgDn"},
      {"F1", "3B00h  F1"}, {"F2", "3C00h  F2"}, {"F3", "3D00h  F3"}, {"F4", "3E00h  F4"},
      {"F5", "3F00h  F5"}, {"F6", "4000h  F6"}, {"F7", "4100h  F7"}, {"F8", "4200h  F8"},
      {"F9", "4300h  F9"}, {"F10", "4400h  F10"},
      {"S-F1", "5400h  Shift-F1"}, {"S-F5", "5800h  Shift-F5"}, {"S-F10", "5D00h  Shift-F10"},
      {"C-F1", "5E00h  Ctrl-F1"}, {"C-F10", "6700h  Ctrl-F10"},
      {"M-F1", "6800h  Alt-F1"}, {"M-F10", "7100h  Alt-F10"},
  };
  std::string last;
  for (const auto& c : cases) {
    // Another key in between so that two equal codes in a row still show.
    t.Keys("x");
    // Ends the test if the neutral key fails, because later checks could then match an old line; a
    // wrong code below is only reported and the loop goes on.
    ASSERT_TRUE(t.WaitFor("Last key : 0078h")) << c.tmuxKey << "\n" << t.Screen();
    t.Keys(c.tmuxKey);
    EXPECT_TRUE(t.WaitFor(std::string("Last key : ") + c.expect, 10000))
        << c.tmuxKey << "\n" << t.Screen();
  }
  // A national letter typed in UTF-8 arrives as its CP437 code.
  t.Literal("ä");
  EXPECT_TRUE(t.WaitFor("Last key : 0084h  'ä' (84h)")) << t.Screen();
  t.Literal("é");
  EXPECT_TRUE(t.WaitFor("Last key : 0082h")) << t.Screen();
  // A mouse click reported the SGR way.
  t.Literal("\x1b[<0;12;5M");
  // In the report 0;12;5 the fields are button 0 (left), column 12 and row 5; the final M means
  // pressed.
  EXPECT_TRUE(t.WaitFor("mouse  left click at column 12, row 5")) << t.Screen();
  // A lone Esc is Esc (not the start of an Alt key), and quickly so.
  t.Keys("Escape");
  EXPECT_TRUE(t.WaitFor("Last key : 001Bh  Esc")) << t.Screen();
}

TEST_F(KeycheckTmux, EndsCleanlyWithNothingLeftForTheShell) {
  // Once KEYCHECK has ended, the shell looks for unread terminal input. Raw mode lets dd see bytes
  // that no newline has followed, nonblock keeps it from waiting when there are none, and od
  // prints them in hex, so LEFT[] means nothing was left. The last sleep keeps the shell alive
  // while the flags are read.
  std::string cmd = "LANG=C.UTF-8 " + Keycheck() +
                    "; echo \"rc=$?\"; sleep 0.3; stty raw -echo; "
                    "X=$(dd bs=256 count=1 iflag=nonblock 2>/dev/null | od -An -tx1 | tr -d ' \\n'); "
                    "stty sane; echo \"LEFT[$X]\"; sleep 60";
  TmuxSession t(cmd);
  ASSERT_TRUE(t.WaitFor("Esc three times")) << t.Screen();
  EXPECT_EQ(t.Format("#{alternate_on}"), "1");
  t.Keys("Escape");
  // The first Esc must be logged before the others follow, which shows that one alone does not end
  // the program.
  ASSERT_TRUE(t.WaitFor("Last key : 001Bh"));
  t.Keys("Escape");
  t.Keys("Escape");
  ASSERT_TRUE(t.WaitFor("LEFT[")) << t.Screen();
  std::string screen = t.Screen();
  EXPECT_NE(screen.find("rc=0"), std::string::npos) << screen;
  EXPECT_NE(screen.find("LEFT[]"), std::string::npos) << screen;
  EXPECT_EQ(screen.find("KEYCHECK -"), std::string::npos) << screen;
  EXPECT_EQ(t.Format("#{alternate_on}"), "0");
  EXPECT_EQ(t.Format("#{cursor_flag}"), "1");
  EXPECT_EQ(t.Format("#{mouse_any_flag}"), "0");
  EXPECT_EQ(t.Format("#{wrap_flag}"), "1");
}

TEST_F(KeycheckTmux, TerminalComesBackAfterSigterm) {
  std::string pidFile = TempFile("kc-pid");
  // KEYCHECK runs in the background because the shell has to outlive it: $! gives its pid, and
  // wait passes on its exit status.
  TmuxSession t("LANG=C.UTF-8 " + Keycheck() + " & echo $! > " + pidFile +
                "; wait $!; echo \"after rc=$?\"; sleep 60");
  ASSERT_TRUE(t.WaitFor("Esc three times")) << t.Screen();
  std::ifstream in(pidFile);
  int pid = 0;
  in >> pid;
  // A missing or empty file leaves pid at 0, and kill(0, ...) would signal the test's own process
  // group.
  ASSERT_GT(pid, 0);
  ASSERT_EQ(kill(pid, SIGTERM), 0);
  // The shell reports death by a signal as 128 plus its number: 128 + 15 for SIGTERM is 143.
  ASSERT_TRUE(t.WaitFor("after rc=143")) << t.Screen();
  EXPECT_EQ(t.Screen().find("Esc three times"), std::string::npos);
  EXPECT_EQ(t.Format("#{alternate_on}"), "0");
  EXPECT_EQ(t.Format("#{cursor_flag}"), "1");
  EXPECT_EQ(t.Format("#{mouse_any_flag}"), "0");
  std::remove(pidFile.c_str());
}

// Adds up the user and system time of a process in clock ticks, or gives -1 when no stat line
// could be read.
long CpuTicks(int pid) {
  std::ifstream f("/proc/" + std::to_string(pid) + "/stat");
  std::string all((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  // The second field is the program name in parentheses and may itself hold blanks or ')', so
  // counting starts after the last ')'. Skipping ") " lands on field 3, which is why the loop
  // begins at 3.
  auto close = all.rfind(')');
  if (close == std::string::npos) return -1;
  std::istringstream rest(all.substr(close + 2));
  std::string field;
  long utime = 0, stime = 0;
  for (int i = 3; i <= 15 && rest >> field; ++i) {
    if (i == 14) utime = std::stol(field);
    if (i == 15) stime = std::stol(field);
  }
  return utime + stime;
}

TEST_F(KeycheckTmux, IdleCostsNoCpu) {
  std::string pidFile = TempFile("kc-idle");
  // exec replaces the shell, so the pid written beforehand is KEYCHECK's own, and the file is
  // complete before the screen appears.
  TmuxSession t("echo $$ > " + pidFile + "; LANG=C.UTF-8 exec " + Keycheck());
  ASSERT_TRUE(t.WaitFor("Esc three times")) << t.Screen();
  std::ifstream in(pidFile);
  int pid = 0;
  in >> pid;
  ASSERT_GT(pid, 0);
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  long before = CpuTicks(pid);
  std::this_thread::sleep_for(std::chrono::seconds(3));
  long after = CpuTicks(pid);
  // At the usual 100 ticks a second, three seconds of spinning would cost about 300.
  EXPECT_LE(after - before, 1) << "ticks used while idle";
  std::remove(pidFile.c_str());
}

TEST_F(KeycheckTmux, StopAndContinueFromOutside) {
  std::string pidFile = TempFile("kc-stop");
  TmuxSession t("echo $$ > " + pidFile + "; LANG=C.UTF-8 exec " + Keycheck());
  ASSERT_TRUE(t.WaitFor("Esc three times")) << t.Screen();
  std::ifstream in(pidFile);
  int pid = 0;
  in >> pid;
  ASSERT_GT(pid, 0);
  // SIGSTOP cannot be caught, so the program gets no chance to give the terminal back first,
  // unlike with Ctrl-Z.
  ASSERT_EQ(kill(pid, SIGSTOP), 0);
  t.Tmux("resize-window -x 81 -y 25");  // the screen changes meanwhile
  ASSERT_EQ(kill(pid, SIGCONT), 0);
  t.Keys("F7");
  EXPECT_TRUE(t.WaitFor("Last key : 4100h  F7")) << t.Screen();
  EXPECT_TRUE(t.WaitFor("size 81x25")) << t.Screen();
  std::remove(pidFile.c_str());
}

TEST_F(KeycheckTmux, SmallWindowGetsANoticeAndTheScreenComesBack) {
  TmuxSession t("LANG=C.UTF-8 " + Keycheck());
  ASSERT_TRUE(t.WaitFor("Esc three times")) << t.Screen();
  t.Tmux("resize-window -x 60 -y 20");
  // The notice must be seen before the window grows again, or the two resizes could pass as no
  // change.
  EXPECT_TRUE(t.WaitFor("This terminal is 60x20")) << t.Screen();
  t.Tmux("resize-window -x 80 -y 25");
  EXPECT_TRUE(t.WaitFor("Esc three times")) << t.Screen();
  EXPECT_TRUE(t.WaitFor("size 80x25")) << t.Screen();
}

// Keys typed while the notice hides the program are dropped: three Escs
// would otherwise end it unseen.
TEST_F(KeycheckTmux, KeysUnderTheSmallWindowNoticeDoNothing) {
  TmuxSession t("LANG=C.UTF-8 " + Keycheck());
  ASSERT_TRUE(t.WaitFor("Esc three times")) << t.Screen();
  t.Tmux("resize-window -x 60 -y 20");
  ASSERT_TRUE(t.WaitFor("This terminal is 60x20")) << t.Screen();
  t.Keys("Escape Escape Escape F5");
  t.Tmux("resize-window -x 80 -y 25");
  EXPECT_TRUE(t.WaitFor("size 80x25")) << t.Screen();
  // F2 is a marker, sent only at full size so that it is not dropped too. Keys are read in order,
  // so once it is logged, any earlier key that got through would show as well.
  t.Keys("F2");
  EXPECT_TRUE(t.WaitFor("3C00h  F2")) << t.Screen();
  EXPECT_EQ(t.Screen().find("001Bh  Esc"), std::string::npos) << t.Screen();
  EXPECT_EQ(t.Screen().find("F5"), std::string::npos) << t.Screen();
}

TEST_F(KeycheckTmux, SuspendAndResume) {
  // Ctrl-Z and fg need the job control of an interactive shell; without start-up files the prompt
  // stays as set here.
  TmuxSession t("PS1='$ ' LANG=C.UTF-8 exec bash --norc --noprofile -i");
  ASSERT_TRUE(t.WaitFor("$")) << t.Screen();
  t.Literal(Keycheck());
  t.Keys("Enter");
  ASSERT_TRUE(t.WaitFor("Esc three times")) << t.Screen();
  t.Keys("F2");
  ASSERT_TRUE(t.WaitFor("Last key : 3C00h")) << t.Screen();
  t.Keys("C-z");
  ASSERT_TRUE(t.WaitFor("Stopped")) << t.Screen();
  EXPECT_EQ(t.Format("#{alternate_on}"), "0");
  t.Literal("fg");
  t.Keys("Enter");
  ASSERT_TRUE(t.WaitFor("Last key : 3C00h")) << t.Screen();  // redrawn as it was
  EXPECT_EQ(t.Format("#{alternate_on}"), "1");
  t.Keys("F3");
  EXPECT_TRUE(t.WaitFor("Last key : 3D00h")) << t.Screen();
  t.Keys("C-c");
  EXPECT_TRUE(t.WaitForGone("Esc three times")) << t.Screen();
  EXPECT_EQ(t.Format("#{alternate_on}"), "0");
}

}  // namespace
}  // namespace vntx
