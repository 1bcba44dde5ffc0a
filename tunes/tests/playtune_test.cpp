// The music language as heard: playtune renders lines to a WAV file, which
// is cut at its zero runs into tones, their pitch taken from sign changes.
#include <gtest/gtest.h>

#include <cmath>

#include "e2e.h"
#include "support/tempdir.h"
#include "support/wavread.h"
#include "tunes/collection.h"
#include "tunes/yellfile.h"

namespace vntx::tunes {
namespace {

using testing::CutTones;
using testing::HeardTone;
using testing::ReadWav;
using testing::ShellQuote;
using testing::TempDir;

// One stretch of the recording, as cut at the silences.
struct Expect {
  int hz;  // 0: silence
  int ms;
};

// Each call renders into a directory of its own. The lines are quoted because #, <, > and ; mean
// something to the shell; extra is added as it is, ahead of the lines, so it must bring its own
// leading space.
std::vector<HeardTone> Hear(const std::vector<std::string>& lines, const std::string& extra = "") {
  TempDir dir;
  std::string wav = dir / "t.wav";
  std::string cmd = e2e::Bin("playtune") + " --wav " + ShellQuote(wav) + extra;
  for (const auto& l : lines) cmd += " " + ShellQuote(l);
  auto r = e2e::Shell(cmd + " 2>&1");
  EXPECT_EQ(r.rc, 0) << r.out;
  auto w = ReadWav(wav);
  EXPECT_TRUE(w.valid) << cmd;
  return CutTones(w.samples);
}

void ExpectHeard(const std::vector<std::string>& lines, const std::vector<Expect>& want) {
  auto heard = Hear(lines);
  std::string what = ::testing::PrintToString(lines);
  ASSERT_EQ(heard.size(), want.size()) << what;
  for (std::size_t i = 0; i < want.size(); ++i) {
    // The files have 48 samples a millisecond (48000 Hz), and lengths must match to the sample:
    // 438 ms is 21024.
    EXPECT_EQ(heard[i].samples, static_cast<std::size_t>(want[i].ms) * 48) << what << " part " << i;
    // Silence must read as exactly 0. A pitch may be off by 2 Hz up to 500 Hz and by 0.4 percent
    // above that, about 32 Hz at 7902.
    if (want[i].hz == 0) {
      EXPECT_EQ(heard[i].hz, 0) << what << " part " << i;
    } else {
      // Pitch from sign changes is good to a half period over the note.
      EXPECT_NEAR(heard[i].hz, want[i].hz, std::max(2.0, want[i].hz * 0.004)) << what << " part " << i;
    }
  }
}

TEST(PlaytuneHeard, NoteTimesAndPitches) {
  struct Case {
    std::vector<std::string> lines;
    std::vector<Expect> tones;
  };
  // Neighbouring silences can't be told apart in a recording, so a note's silent tail and the
  // pause after it are expected as one stretch: 62 + 480 for P4, 62 + 720 for P4 with a dot.
  const Case cases[] = {
      {{"T120 L8 MN C."}, {{523, 328}, {0, 47}}},     // dotted eighth at 120: 375 ms
      {{"T96 L8 C"}, {{523, 274}, {0, 39}}},          // 313 ms, not 312
      {{"T120 C P4 C P4. C"}, {{523, 438}, {0, 62 + 480}, {523, 438}, {0, 62 + 720}, {523, 438}, {0, 62}}},
      {{"T20 C"}, {{523, 438}, {0, 62}}},             // tempo 120
      {{"O9 C"}, {{4186, 438}, {0, 62}}},             // octave 6
      {{"L0 C"}, {{523, 438}, {0, 62}}},              // length 4
      {{"O4 E"}, {{1329, 438}, {0, 62}}},             // the table as it stands
      {{"O0 C-"}, {{65, 438}, {0, 62}}},
      {{"O6 B#"}, {{7902, 438}, {0, 62}}},
      {{"L8 C0 D65"}, {{523, 219}, {0, 31}, {587, 219}, {0, 31}}},
      {{"T99999999999 C"}, {{523, 438}, {0, 62}}},
      {{"MS C"}, {{523, 375}, {0, 125}}},
      {{"ML C"}, {{523, 500}}},
      {{"N1 N84"}, {{65, 438}, {0, 62}, {7902, 438}, {0, 62}}},
      {{"T60 O4", "L8 D"}, {{1175, 438}, {0, 62}}},  // settings carry to the next line
      {{"%$ c q d"}, {{523, 438}, {0, 62}, {587, 438}, {0, 62}}},
  };
  for (const Case& c : cases) ExpectHeard(c.lines, c.tones);
}

TEST(PlaytuneHeard, TheBuiltInTunesMatchTheirSavedFiles) {
  TempDir dir;
  // The same tune is rendered twice, from a saved file and from its lines as arguments. Equal
  // samples show that saving and reading back lose nothing that can be heard.
  for (int k : {1, 5, 13}) {
    dir.Write("VNTXYELL.CTL", YellFileText(Collection()[k - 1]));
    std::string a = dir / "a.wav", b = dir / "b.wav";
    auto r1 = e2e::Shell(e2e::Bin("playtune") + " --wav " + ShellQuote(a) + " --file " +
                         ShellQuote(dir / "VNTXYELL.CTL"));
    std::string lines;
    for (auto l : Collection()[k - 1].lines) lines += " " + ShellQuote(std::string(l));
    auto r2 = e2e::Shell(e2e::Bin("playtune") + " --wav " + ShellQuote(b) + lines);
    // Stops here on a failure, since the WAV files of the previous tune are still in the directory
    // and would be compared instead.
    ASSERT_EQ(r1.rc, 0);
    ASSERT_EQ(r2.rc, 0);
    auto wa = ReadWav(a), wb = ReadWav(b);
    EXPECT_TRUE(wa.valid);
    // More than a second of sound, so that two empty recordings can't pass as equal.
    EXPECT_GT(wa.samples.size(), 48000u);
    EXPECT_EQ(wa.samples, wb.samples) << k;
  }
}

// Three failures that must each name their cause: a missing file (2, the DOS code for file not
// found), a sound setting that isn't known, and no music at all. The first and last share exit
// code 2, so the text has to tell them apart.
TEST(PlaytuneHeard, BadInputIsNamed) {
  TempDir dir;
  auto r = e2e::Shell(e2e::Bin("playtune") + " --file " + ShellQuote(dir / "NONE.CTL") + " 2>&1");
  EXPECT_EQ(r.rc, 2);
  EXPECT_NE(r.out.find("Runtime error 002"), std::string::npos) << r.out;
  // The assignment in front of the command sets the variable for this one run only.
  r = e2e::Shell("VNTX_SOUND=beeper " + e2e::Bin("playtune") + " C 2>&1");
  EXPECT_EQ(r.rc, 1);
  EXPECT_NE(r.out.find("unknown VNTX_SOUND value \"beeper\""), std::string::npos) << r.out;
  r = e2e::Shell(e2e::Bin("playtune") + " 2>&1");
  EXPECT_EQ(r.rc, 2);
  EXPECT_NE(r.out.find("usage"), std::string::npos);
}

TEST(PlaytuneHeard, AlsaNullPlaysAndAMissingDeviceSaysSoQuietly) {
  // ALSA's null device accepts sound and discards it, so this needs no hardware. At T255 L64 a
  // note is 15 ms, which keeps the run short.
  auto r = e2e::Shell("VNTX_SOUND=alsa:null " + e2e::Bin("playtune") + " 'T255 L64 C D' 2>&1");
  EXPECT_EQ(r.rc, 0) << r.out;
  EXPECT_EQ(r.out, "");
  r = e2e::Shell("VNTX_SOUND=alsa:vntx_none " + e2e::Bin("playtune") + " C 2>&1");
  EXPECT_EQ(r.rc, 1);
  // The ALSA library by default prints its own errors to stderr, starting with "ALSA lib". Those
  // must stay hidden, leaving the program's message to name the device.
  EXPECT_EQ(r.out.find("ALSA lib"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("No sound device: ALSA vntx_none"), std::string::npos) << r.out;
}

}  // namespace
}  // namespace vntx::tunes
