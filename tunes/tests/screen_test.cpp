// The tune list driven through the headless terminal: what each key and
// click does to the screen, the sound and VNTXYELL.CTL.
#include <gtest/gtest.h>

#include <functional>

#include "platform/headless.h"
#include "platform/keycodes.h"
#include "platform/terminal.h"
#include "support/tempdir.h"
#include "tunes/chimeset.h"
#include "tunes/tunescreen.h"
#include "tunes/yellfile.h"

namespace vntx::tunes {
namespace {

using testing::TempDir;

// Cuts the trailing blanks off the row, so that an expectation need not pad its text to the full
// width and a cleared row compares equal to "".
std::string Row(int row) {
  std::string s = TheScreen().RowText(row);
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}
// Takes the column first and then the row, both counted from 1 as the drawing code counts them.
std::uint8_t Attr(int col, int row) { return TheScreen().Get(col, row).attr; }

// Runs CHIMESET on a headless terminal. Each step looks at the screen as it
// stands when the program waits, then pushes the next keys or clicks.
class ChimesetRun : public ::testing::Test {
 protected:
  void SetUp() override {
    // The raw pointer is kept so that the steps can push input, while the unique_ptr below hands
    // the terminal itself to InstallTerminal. Don't use it after TearDown has installed nullptr.
    term_ = new HeadlessTerminal;
    InstallTerminal(std::unique_ptr<TerminalBackend>(term_));
  }
  void TearDown() override { InstallTerminal(nullptr); }

  // The whole program runs inside this call, and the steps are called back from within it when the
  // input queue is empty. With sound left at null a tune is over at once.
  int Run(std::vector<std::function<void(HeadlessTerminal&)>> steps, bool mouse = true,
          SoundOutput* sound = nullptr) {
    saved_.clear();
    std::size_t next = 0;
    // The callback holds steps and next by reference, and both live in this call's frame, so it is
    // good only while RunChimeset runs. It returns false once the steps are used up, as there is
    // no more input to give.
    term_->OnEmpty([&] {
      if (next >= steps.size()) return false;
      steps[next++](*term_);
      return true;
    });
    ChimesetOptions o;
    o.dir = dir_.path() + "/";
    o.mouse = mouse;
    o.sound = sound;
    o.savedTitle = &saved_;
    int rc = RunChimeset(o);
    // next counts the steps begun, so a program that quits after two of three steps fails here
    // even if the expectations it did reach held.
    EXPECT_EQ(next, steps.size()) << "the program ended before the script did";
    return rc;
  }

  TempDir dir_;
  HeadlessTerminal* term_ = nullptr;
  std::string saved_;
};

TEST_F(ChimesetRun, DrawsTheFramedListTheBoxesAndTheHelp) {
  int rc = Run({[](HeadlessTerminal& t) {
                  EXPECT_EQ(Row(4), "╔═══════════╣ Choose tune ╠═══════════╗");
                  EXPECT_EQ(Attr(1, 4), 0x09);
                  EXPECT_EQ(Attr(14, 4), 0x0E);
                  // The title has 22 characters and its field 35, hence the 13 blanks before the
                  // frame in column 39. Asking rfind for a match at position 0 tests how the row
                  // begins.
                  EXPECT_EQ(Row(5).rfind("║  Ode to Joy (Beethoven)" + std::string(13, ' ') + "║     ╔══════╗", 0), 0u)
                      << Row(5);
                  EXPECT_EQ(Row(19), "║  Sysop Call Fanfare" + std::string(17, ' ') + "║");
                  EXPECT_EQ(Row(20), "╚═════════════════════════════════════╝");
                  EXPECT_EQ(Attr(1, 5), 0x09);
                  EXPECT_EQ(Attr(4, 5), 0x1E);   // the current tune, selected
                  // The selection bar covers the padding too, up to column 38, and stops short of
                  // the frame.
                  EXPECT_EQ(Attr(38, 5), 0x1E);
                  EXPECT_EQ(Attr(4, 6), 0x07);
                  EXPECT_EQ(Attr(39, 6), 0x09);
                  EXPECT_NE(Row(5).find("╔══════╗"), std::string::npos);
                  EXPECT_NE(Row(6).find("║ Play ║"), std::string::npos);
                  EXPECT_NE(Row(9).find("║ Exit ║"), std::string::npos);
                  EXPECT_EQ(Attr(45, 6), 0x0F);
                  EXPECT_EQ(Row(22), "Use arrow keys to select tune, enter to play tune or esc to save or abort");
                  EXPECT_EQ(Attr(1, 22), 0x03);
                  EXPECT_NE(Row(1).find("CHIMESET"), std::string::npos);
                  EXPECT_EQ(Attr(1, 1), 0x0A);
                  t.PushKey(key::kEsc);
                },
                [](HeadlessTerminal& t) { t.Type("n"); }});
  EXPECT_EQ(rc, 0);
}

TEST_F(ChimesetRun, WithoutMouseNoBoxesAndClicksDoNothing) {
  Run({[](HeadlessTerminal& t) {
         EXPECT_EQ(Row(6).find("Play"), std::string::npos);
         // With the mouse on, these would select tune 6 and press Exit. The next step runs once
         // both are used up, so an unchanged selection and help row show that they were dropped.
         t.PushMouse(5, 10);
         t.PushMouse(46, 9);
       },
       [](HeadlessTerminal& t) {
         EXPECT_EQ(Attr(4, 5), 0x1E);
         EXPECT_EQ(Row(22).substr(0, 8), "Use arro");
         t.PushKey(key::kEsc);
         t.Type("N");
       }},
      false);
}

TEST_F(ChimesetRun, KeysMoveTheSelectionWithinTheList) {
  // Collection() counts from 0 and tunes from 1, so element 4 is tune 5. Its title in the file
  // makes it the starting selection, on row 5 + 5 - 1 = 9.
  dir_.Write("VNTXYELL.CTL", YellFileText(Collection()[4]));
  Run({[](HeadlessTerminal& t) {
         EXPECT_EQ(Attr(4, 9), 0x1E);  // tune 5 is current
         t.PushKeys({key::kDown, key::kDown});
       },
       [](HeadlessTerminal& t) {
         EXPECT_EQ(Attr(4, 9), 0x07);
         EXPECT_EQ(Attr(4, 11), 0x1E);
         // Down follows End in the same batch, so the selection is already on the last tune when
         // Down arrives.
         t.PushKeys({key::kEnd, key::kDown});
       },
       [](HeadlessTerminal& t) {
         EXPECT_EQ(Attr(4, 19), 0x1E);  // no wrap past 15
         t.PushKeys({key::kHome, key::kUp});
       },
       [](HeadlessTerminal& t) {
         EXPECT_EQ(Attr(4, 5), 0x1E);  // nor before 1
         EXPECT_EQ(Attr(4, 19), 0x07);
         t.PushKey(key::kEsc);
         t.Type("n");
       }});
}

TEST_F(ChimesetRun, PlaysInTheBackgroundAndSpaceStops) {
  std::string wav = dir_ / "out.wav";
  // The sound output lives outside Run because the program gets a bare pointer to it and the steps
  // ask it whether a tune is playing.
  SoundOutput sound({"wav:" + wav});
  Run({[](HeadlessTerminal& t) { t.PushKey(key::kEnter); },
       [&](HeadlessTerminal& t) {
         EXPECT_TRUE(sound.Busy());
         EXPECT_EQ(Row(23), "Playing Ode to Joy (Beethoven), press SPACE to stop playing.");
         EXPECT_EQ(Attr(1, 23), 0x0A);
         // The selected colour 0x1E with the playing bit 0x80 gives 0x9E. After Down the row has
         // the plain colour 0x07 with that bit, which is 0x87.
         EXPECT_EQ(Attr(4, 5), 0x9E);
         EXPECT_NE(Row(6).find("║ Stop ║"), std::string::npos);
         t.PushKey(key::kDown);  // Up and Down go on working
       },
       [&](HeadlessTerminal& t) {
         EXPECT_EQ(Attr(4, 5), 0x87);  // still playing, no longer selected
         EXPECT_EQ(Attr(4, 6), 0x1E);
         // Space stops the tune that is playing, tune 1, although tune 2 is selected by now.
         t.PushKey(key::kSpace);
       },
       [&](HeadlessTerminal& t) {
         EXPECT_FALSE(sound.Busy());
         EXPECT_EQ(Row(23), "");
         EXPECT_EQ(Row(6).find("Stop"), std::string::npos);
         EXPECT_EQ(Attr(4, 5), 0x07);
         t.PushKey(key::kEsc);
         t.Type("n");
       }},
      true, &sound);
}

// The x pushed in the second step is no command, so the cleared status row and plain colour seen
// in the third come from the tune's own end.
TEST_F(ChimesetRun, ATuneThatEndsIsTakenDown) {
  Run({[](HeadlessTerminal& t) { t.PushKey(key::kEnter); },
       [](HeadlessTerminal& t) { t.PushKey('x'); },  // silent: over at once
       [](HeadlessTerminal& t) {
         EXPECT_EQ(Row(23), "");
         EXPECT_EQ(Attr(4, 5), 0x1E);
         t.PushKey(key::kEsc);
         t.Type("n");
       }});
}

TEST_F(ChimesetRun, EscAsksAndEscAgainGoesBack) {
  int rc = Run({[](HeadlessTerminal& t) { t.PushKeys({key::kDown, key::kEsc}); },
                [](HeadlessTerminal& t) {
                  EXPECT_EQ(Row(22), "Save Twinkle, Twinkle, Little Star to vntxyell.ctl (Y/n)?");
                  EXPECT_EQ(Attr(1, 22), 0x0D);
                  EXPECT_NE(Row(6).find("║ Save ║"), std::string::npos);
                  EXPECT_NE(Row(12).find("║Cancel║"), std::string::npos);
                  // Esc at the question cancels it and brings back the list, where the same key
                  // asks again.
                  t.PushKey(key::kEsc);
                },
                [](HeadlessTerminal& t) {
                  EXPECT_EQ(Row(22).substr(0, 8), "Use arro");
                  EXPECT_NE(Row(6).find("║ Play ║"), std::string::npos);
                  EXPECT_EQ(Row(12).find("Cancel"), std::string::npos);
                  t.PushKey(key::kEsc);
                  t.Type("n");
                }});
  EXPECT_EQ(rc, 0);
  EXPECT_FALSE(testing::Exists(dir_ / "VNTXYELL.CTL"));
  EXPECT_EQ(saved_, "");
}

TEST_F(ChimesetRun, YesAndEnterSaveTheSelectedTune) {
  // The file saved in one round makes tune 14 current in the next. End and then Up lead to tune 14
  // from any start, so the rounds don't disturb each other.
  for (KeyCode answer : {KeyCode('y'), KeyCode('Y'), key::kEnter}) {
    Run({[&](HeadlessTerminal& t) {
           t.PushKeys({key::kEnd, key::kUp, key::kEsc});
           t.PushKey(answer);
         }});
    // Enter is echoed as Y too, and the screen can still be read after the program has ended.
    EXPECT_EQ(Row(22), "Save Wiegenlied (Brahms) to vntxyell.ctl (Y/n)? Y");
    EXPECT_EQ(Row(23), "Saving vntxyell.ctl... Done.");
    EXPECT_EQ(dir_.Read("VNTXYELL.CTL"), YellFileText(Collection()[13]));
    EXPECT_EQ(saved_, "Wiegenlied (Brahms)");
  }
}

TEST_F(ChimesetRun, ClicksSelectPlayStopAndAnswer) {
  std::string wav = dir_ / "click.wav";
  SoundOutput sound({"wav:" + wav});
  Run({[](HeadlessTerminal& t) {
         // Title clicks count from column 3 to column 38, so columns 2 and 39 try just outside
         // both ends.
         t.PushMouse(2, 10);   // the frame: nothing
         t.PushMouse(39, 10);  // the frame: nothing
         t.PushMouse(5, 10, 2);  // right button: nothing
       },
       [](HeadlessTerminal& t) {
         EXPECT_EQ(Attr(4, 5), 0x1E);
         t.PushMouse(38, 10);  // a title row: tune 6
       },
       [](HeadlessTerminal& t) {
         EXPECT_EQ(Attr(4, 10), 0x1E);
         // A box answers on its middle line, here row 6 of a box that covers rows 5 to 7.
         t.PushMouse(45, 5);  // the Play box's top line: nothing
       },
       [&](HeadlessTerminal& t) {
         EXPECT_FALSE(sound.Busy());
         t.PushMouse(50, 6);  // its middle line: play
       },
       [&](HeadlessTerminal& t) {
         EXPECT_TRUE(sound.Busy());
         EXPECT_EQ(Attr(4, 10), 0x9E);
         t.PushMouse(56, 6);  // Stop
       },
       [&](HeadlessTerminal& t) {
         EXPECT_FALSE(sound.Busy());
         EXPECT_EQ(Row(23), "");
         t.PushMouse(46, 9);  // Exit
       },
       [](HeadlessTerminal& t) {
         EXPECT_EQ(Row(22).substr(0, 5), "Save ");
         t.PushMouse(46, 12);  // Cancel
       },
       [](HeadlessTerminal& t) {
         EXPECT_EQ(Row(22).substr(0, 5), "Use a");
         t.PushMouse(46, 9);  // Exit
         // Save is drawn where Play stands in the list, so with the question up this click means
         // yes.
         t.PushMouse(46, 6);  // Save
       }},
      true, &sound);
  EXPECT_EQ(CurrentTune(dir_.path() + "/"), 6);
}

// The first click opens the question and the second, on the same cell, answers it. The Exit box
// stays on the screen under the question.
TEST_F(ChimesetRun, TheExitBoxOnTheQuestionMeansNo) {
  int rc = Run({[](HeadlessTerminal& t) {
    t.PushMouse(46, 9);
    t.PushMouse(46, 9);
  }});
  EXPECT_EQ(rc, 0);
  EXPECT_FALSE(testing::Exists(dir_ / "VNTXYELL.CTL"));
}

TEST_F(ChimesetRun, TheSoundNoticeShowsOnRow24) {
  SoundOutput none({"alsa:vntx_no_such_device"});
  Run({[](HeadlessTerminal& t) {
    // The fixed beginning is 41 characters long; the advice after it is looked for separately, so
    // text between the two may vary.
    EXPECT_EQ(Row(24).substr(0, 41), "No sound device: ALSA vntx_no_such_device");
    EXPECT_NE(Row(24).find(", set VNTX_SOUND"), std::string::npos);
    t.PushKey(key::kEsc);
    t.Type("n");
  }},
      true, &none);
}

}  // namespace
}  // namespace vntx::tunes
