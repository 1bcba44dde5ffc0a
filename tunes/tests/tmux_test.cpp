// CHIMESET in a real terminal (tmux), its sound going to a WAV file.
#include <gtest/gtest.h>

#include <chrono>

#include "e2e.h"
#include "support/tempdir.h"
#include "support/tmux.h"
#include "support/wavread.h"
#include "tunes/collection.h"
#include "tunes/yellfile.h"

namespace vntx::tunes {
namespace {

using testing::ReadWav;
using testing::ShellQuote;
using testing::TempDir;
using testing::TmuxSession;

// The program under a shell that notes its exit code in the file "rc" of
// the working directory (tmux cannot always tell a dead pane's status). The
// shell catches Ctrl-C so that it outlives the program; a caught signal is
// the default again in the program.
std::string Chimeset(const std::string& env) {
  return "trap : INT; " + env + " " + e2e::Bin("CHIMESET") + "; echo $? >rc";
}

// An SGR mouse report: left button pressed and released on a text cell.
std::string Click(int col, int row) {
  std::string at = std::to_string(col) + ";" + std::to_string(row);
  return "\x1b[<0;" + at + "M\x1b[<0;" + at + "m";
}

// Waits for the program to end; its exit code, or "" if it never did.
std::string ExitCode(const TempDir& dir) {
  for (int i = 0; i < 400; ++i) {
    std::string rc = dir.Read("rc");
    if (!rc.empty() && rc.back() == '\n') return rc.substr(0, rc.size() - 1);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return "";
}

class ChimesetTmux : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!testing::HaveTmux()) GTEST_SKIP() << "no tmux";
  }
  TempDir dir_;
  std::string wav_ = dir_ / "heard.wav";
};

TEST_F(ChimesetTmux, PlaysATuneToItsEndAndSavesIt) {
  TmuxSession t(Chimeset("VNTX_SOUND=wav:" + ShellQuote(wav_)), 80, 25, dir_.path());
  ASSERT_TRUE(t.WaitFor("Choose tune")) << t.Screen();
  t.Keys("End Up Up Up Enter");  // tune 12, under three seconds
  ASSERT_TRUE(t.WaitFor("Playing The Entertainer (Joplin), press SPACE to stop playing.")) << t.Screen();
  ASSERT_TRUE(t.WaitForGone("Playing The Entertainer")) << t.Screen();
  t.Keys("Escape");
  ASSERT_TRUE(t.WaitFor("Save The Entertainer (Joplin) to vntxyell.ctl (Y/n)?")) << t.Screen();
  t.Keys("y");
  ASSERT_EQ(ExitCode(dir_), "0") << t.Screen();
  EXPECT_EQ(dir_.Read("VNTXYELL.CTL"), YellFileText(Collection()[11]));

  // What was heard is what the saved file plays.
  std::string again = dir_ / "again.wav";
  auto r = e2e::Shell(e2e::Bin("playtune") + " --wav " + ShellQuote(again) + " --file " +
                      ShellQuote(dir_ / "VNTXYELL.CTL"));
  ASSERT_EQ(r.rc, 0);
  auto heard = ReadWav(wav_);
  EXPECT_TRUE(heard.valid);
  EXPECT_EQ(heard.samples, ReadWav(again).samples);
}

TEST_F(ChimesetTmux, SpaceStopsWithinAMomentAndNSavesNothing) {
  TmuxSession t(Chimeset("VNTX_SOUND=wav:" + ShellQuote(wav_)), 80, 25, dir_.path());
  ASSERT_TRUE(t.WaitFor("Choose tune")) << t.Screen();
  t.Keys("Enter");
  ASSERT_TRUE(t.WaitFor("Playing Ode to Joy")) << t.Screen();
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  auto t0 = std::chrono::steady_clock::now();
  t.Keys("Space");
  ASSERT_TRUE(t.WaitForGone("Playing Ode to Joy", 3000)) << t.Screen();
  double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  EXPECT_LT(s, 1.5);
  auto w = ReadWav(wav_);
  EXPECT_TRUE(w.valid);
  EXPECT_LT(w.samples.size(), 48000u * 4);  // the tune runs over fifteen seconds
  t.Keys("Escape");
  ASSERT_TRUE(t.WaitFor("(Y/n)?")) << t.Screen();
  t.Keys("n");
  ASSERT_EQ(ExitCode(dir_), "0") << t.Screen();
  EXPECT_FALSE(testing::Exists(dir_ / "VNTXYELL.CTL"));
}

TEST_F(ChimesetTmux, MouseClicksOnATitleAndTheBoxes) {
  TmuxSession t(Chimeset("VNTX_SOUND=wav:" + ShellQuote(wav_)), 80, 25, dir_.path());
  ASSERT_TRUE(t.WaitFor("║ Play ║")) << t.Screen();
  t.Literal(Click(6, 10));  // Jingle Bells
  t.Literal(Click(47, 6));  // Play
  ASSERT_TRUE(t.WaitFor("Playing Jingle Bells (Pierpont)")) << t.Screen();
  ASSERT_TRUE(t.WaitFor("║ Stop ║")) << t.Screen();
  t.Literal(Click(57, 6));  // Stop
  ASSERT_TRUE(t.WaitForGone("Playing Jingle")) << t.Screen();
  t.Literal(Click(47, 9));  // Exit
  ASSERT_TRUE(t.WaitFor("║Cancel║")) << t.Screen();
  t.Literal(Click(47, 12));  // Cancel
  ASSERT_TRUE(t.WaitForGone("Cancel")) << t.Screen();
  ASSERT_TRUE(t.WaitFor("Use arrow keys")) << t.Screen();
  t.Literal(Click(47, 9));  // Exit
  ASSERT_TRUE(t.WaitFor("║ Save ║")) << t.Screen();
  t.Literal(Click(47, 6));  // Save
  ASSERT_EQ(ExitCode(dir_), "0") << t.Screen();
  EXPECT_EQ(CurrentTune(dir_.path() + "/"), 6);
}

TEST_F(ChimesetTmux, MouseCanBeSwitchedOff) {
  TmuxSession t(Chimeset("VNTX_MOUSE=0 VNTX_SOUND=off"), 80, 25, dir_.path());
  ASSERT_TRUE(t.WaitFor("Choose tune")) << t.Screen();
  EXPECT_EQ(t.Screen().find("Play"), std::string::npos);
  t.Keys("Escape");
  ASSERT_TRUE(t.WaitFor("(Y/n)?")) << t.Screen();
  t.Keys("Escape");  // back to the list
  ASSERT_TRUE(t.WaitFor("Use arrow keys")) << t.Screen();
  t.Keys("Escape");
  ASSERT_TRUE(t.WaitFor("(Y/n)?")) << t.Screen();
  t.Keys("Enter");  // counts as Y
  ASSERT_EQ(ExitCode(dir_), "0") << t.Screen();
  EXPECT_EQ(CurrentTune(dir_.path() + "/"), 1);
  EXPECT_TRUE(testing::Exists(dir_ / "VNTXYELL.CTL"));
}

TEST_F(ChimesetTmux, AlsaNullPlaysQuietlyAndCtrlCEnds) {
  TmuxSession t(Chimeset("VNTX_SOUND=alsa:null"), 80, 25, dir_.path());
  ASSERT_TRUE(t.WaitFor("Choose tune")) << t.Screen();
  t.Keys("Enter");
  ASSERT_TRUE(t.WaitFor("Playing Ode to Joy")) << t.Screen();
  EXPECT_EQ(t.Screen().find("No sound"), std::string::npos);
  EXPECT_EQ(t.Screen().find("ALSA lib"), std::string::npos);
  t.Keys("C-c");
  ASSERT_EQ(ExitCode(dir_), "130") << t.Screen();  // ended by SIGINT
  EXPECT_FALSE(testing::Exists(dir_ / "VNTXYELL.CTL"));
}

TEST_F(ChimesetTmux, AMissingDeviceIsNamedOnRow24) {
  TmuxSession t(Chimeset("VNTX_SOUND=alsa:vntx_no_such_device"), 80, 25, dir_.path());
  ASSERT_TRUE(t.WaitFor("No sound device: ALSA vntx_no_such_device")) << t.Screen();
  std::string screen = t.Screen();
  EXPECT_EQ(screen.find("ALSA lib"), std::string::npos) << screen;
  EXPECT_NE(screen.find(", set VNTX_SOUND"), std::string::npos) << screen;
  t.Keys("Enter");  // goes on without sound
  t.Keys("Escape");
  ASSERT_TRUE(t.WaitFor("(Y/n)?")) << t.Screen();
  t.Keys("n");
  ASSERT_EQ(ExitCode(dir_), "0") << t.Screen();
}

}  // namespace
}  // namespace vntx::tunes
