/*
 * Pins the music language to worked numbers. The timing functions are tested alone first, then
 * whole lines through PlayMusicLine, where a note normally gives two tones, the sounding part and
 * a silence (0 Hz) that fills up its time. With the default settings C is 500 ms: 438 at 523 Hz,
 * then 62 silent.
 */
#include "tunes/music.h"

#include <gtest/gtest.h>

namespace vntx::tunes {
namespace {

// Without st each call starts from the default settings; with it, the settings are read from and
// left in the caller's state.
std::vector<Tone> Play(std::initializer_list<std::string_view> lines, MusicState* st = nullptr) {
  MusicState own;
  MusicState& s = st ? *st : own;
  std::vector<Tone> tones;
  for (auto l : lines) PlayMusicLine(l, s, tones);
  return tones;
}

TEST(MusicTiming, RoundsHalfAwayFromZeroFromTheExactQuotient) {
  struct Case {
    int tempo, length, dots;
    long long time, sound;  // normal articulation
  };
  const Case cases[] = {
      {120, 4, 0, 500, 438},   // 437.5 up
      {120, 8, 1, 375, 328},   // 328.125 down, 47 of silence
      {96, 8, 0, 313, 274},    // 312.5 up, not truncated to 312
      {255, 64, 0, 15, 13},    // 14.7 -> 15, 13.125 -> 13
      {32, 1, 2, 16875, 14766},
      {120, 4, 2, 1125, 984},  // t 2250
      {120, 4, 3, 1688, 1477}, // t 3375: 1687.5 up
  };
  for (const Case& c : cases) {
    long long time = NoteTimeMs(c.tempo, c.length, c.dots);
    EXPECT_EQ(time, c.time) << "T" << c.tempo << " L" << c.length << " dots " << c.dots;
    EXPECT_EQ(SoundTimeMs(7, time), c.sound) << "T" << c.tempo << " L" << c.length;
  }
}

// Both divisions drop their remainder before the product, so a pause can be shorter than a note of
// the same length: at T96 L8 1000 / 96 is cut to 10 and the pause is 300 ms, the note 313.
TEST(MusicTiming, PausesUseTheIntegerRule) {
  EXPECT_EQ(PauseTimeMs(120, 4, 0), 480);  // 60 x 8, not 500
  EXPECT_EQ(PauseTimeMs(120, 4, 1), 720);  // 60 x 12
  EXPECT_EQ(PauseTimeMs(96, 8, 0), 300);   // 30 x 10
  EXPECT_EQ(PauseTimeMs(255, 64, 0), 9);   // 3 x 3
  EXPECT_EQ(PauseTimeMs(32, 1, 0), 7440);  // 240 x 31
}

TEST(MusicLanguage, ElementsGiveTheseTones) {
  struct Case {
    std::string_view line;
    std::vector<Tone> tones;
  };
  // Some sums behind the table: N37 is index 36, C of octave 3, and its dot makes 750 ms, split
  // 656 and 94. C- in octave 2 is index 23 (247 Hz), B# there index 36 (523 Hz). Legato sounds for
  // the whole time, so no silence follows it.
  const Case cases[] = {
      {"C", {{523, 438}, {0, 62}}},
      {"c", {{523, 438}, {0, 62}}},
      {"T120 L8 C.", {{523, 328}, {0, 47}}},
      {"T96 L8 C", {{523, 274}, {0, 39}}},
      {"C# C+ D-", {{554, 438}, {0, 62}, {554, 438}, {0, 62}, {554, 438}, {0, 62}}},
      {"O4 E", {{1329, 438}, {0, 62}}},
      {"O0 C-", {{65, 438}, {0, 62}}},        // below the table: its first note
      {"O6 B#", {{7902, 438}, {0, 62}}},      // above it: its last
      {"O2 C- B#", {{247, 438}, {0, 62}, {523, 438}, {0, 62}}},  // across octaves
      {"O9 C", {{4186, 438}, {0, 62}}},
      {"O6 > C O0 < D", {{4186, 438}, {0, 62}, {73, 438}, {0, 62}}},
      {"L8 C0 C65 C16", {{523, 219}, {0, 31}, {523, 219}, {0, 31}, {523, 109}, {0, 16}}},
      {"L0 C", {{523, 438}, {0, 62}}},
      {"L65 C", {{523, 438}, {0, 62}}},
      {"T20 C", {{523, 438}, {0, 62}}},
      {"T256 C", {{523, 438}, {0, 62}}},
      {"T60 T99999999999 C", {{523, 438}, {0, 62}}},  // saturates: tempo 120
      {"T32 L1 C", {{523, 6563}, {0, 937}}},
      {"N0 N1 N84 N85 N99999999999", {{65, 438}, {0, 62}, {65, 438}, {0, 62}, {7902, 438}, {0, 62},
                                        {7902, 438}, {0, 62}, {7902, 438}, {0, 62}}},
      {"N37.", {{523, 656}, {0, 94}}},
      {"P4 P4. P0 P65 P8,", {{0, 480}, {0, 720}, {0, 480}, {0, 480}, {0, 360}}},
      {"MS C ML C MN C", {{523, 375}, {0, 125}, {523, 500}, {523, 438}, {0, 62}}},
      {"MB C", {{523, 438}, {0, 62}}},
      {"XYZ!? C ;9", {{523, 438}, {0, 62}}},  // unknown characters skipped
      {"T 60 L 8 C 4", {{523, 875}, {0, 125}}},  // blanks inside elements
      {"..C..", {{523, 984}, {0, 141}}},        // stray dots before a note do nothing
      {"", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(Play({c.line}), c.tones) << c.line;
}

TEST(MusicLanguage, SettingsCarryOverFromLineToLine) {
  MusicState st;
  // At T60 an eighth is 500 ms, of which staccato sounds 6/8: 375, then 125 silent.
  auto tones = Play({"T60 O4 L8 MS", "C"}, &st);
  EXPECT_EQ(tones, (std::vector<Tone>{{1047, 375}, {0, 125}}));
  EXPECT_EQ(st.tempo, 60);
  EXPECT_EQ(st.octave, 4);
  EXPECT_EQ(st.length, 8);
  EXPECT_EQ(st.articulation, 6);
  // And on into the next tune.
  EXPECT_EQ(Play({"D"}, &st), (std::vector<Tone>{{1175, 375}, {0, 125}}));
}

// t stops at 100000000, so the note is 240 x 100000000 / 32 = 750000000 ms, which still fits an
// int. Growing by half 500 times without that cap would overflow even a long long.
TEST(MusicLanguage, EndlessDotsStayFinite) {
  std::string line = "T32 L1 C" + std::string(500, '.');
  auto tones = Play({line});
  ASSERT_EQ(tones.size(), 2u);
  EXPECT_GT(tones[0].ms, 0);
  EXPECT_GE(tones[1].ms, 0);
}

}  // namespace
}  // namespace vntx::tunes
