/*
 * Checks the rules the built-in tunes must keep, so that an edited or added tune can't break them
 * unnoticed. The titles are examined as text, while the music is run through PlayMusicLine and
 * judged by the tones that come out.
 */
#include "tunes/collection.h"

#include <gtest/gtest.h>

#include <cctype>
#include <set>

#include "tunes/music.h"

namespace vntx::tunes {
namespace {

// st is taken by value: each call starts from the caller's settings and leaves them unchanged.
std::vector<Tone> TonesOf(const Tune& t, MusicState st) {
  std::vector<Tone> tones;
  for (auto l : t.lines) PlayMusicLine(l, st, tones);
  return tones;
}

TEST(Collection, FifteenTunesWithDistinctShortTitles) {
  // Titles are compared in upper case because a saved file is matched to its tune by title without
  // regard to case.
  std::set<std::string> upper;
  for (const Tune& t : Collection()) {
    EXPECT_FALSE(t.title.empty());
    EXPECT_LE(t.title.size(), kMaxTitle) << t.title;
    std::string u(t.title);
    for (char& c : u) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    EXPECT_TRUE(upper.insert(u).second) << t.title;
    for (char c : t.title) EXPECT_TRUE(c >= 0x20 && c < 0x7F) << t.title;  // shows on any terminal
    EXPECT_FALSE(t.lines.empty()) << t.title;
  }
  EXPECT_EQ(upper.size(), 15u);
}

// Each tune sets tempo, octave, length and articulation first, so whatever
// played before leaves it as it is.
TEST(Collection, EveryTuneSoundsTheSameWhateverPlayedBefore) {
  // Each of these four differs from its default, so a tune that fails to set one before its first
  // note gives other tones here.
  MusicState odd;
  odd.octave = 0;
  odd.length = 64;
  odd.tempo = 255;
  odd.articulation = 8;
  for (const Tune& t : Collection()) EXPECT_EQ(TonesOf(t, MusicState{}), TonesOf(t, odd)) << t.title;
}

TEST(Collection, EveryTuneIsAShortRealTune) {
  for (const Tune& t : Collection()) {
    auto tones = TonesOf(t, MusicState{});
    long long ms = 0;
    std::set<int> pitches;
    for (const Tone& tone : tones) {
      ms += tone.ms;
      if (tone.hz) pitches.insert(tone.hz);
    }
    EXPECT_GE(ms, 2000) << t.title;
    EXPECT_LE(ms, 30000) << t.title;  // a caller waits through it
    EXPECT_GE(pitches.size(), 3u) << t.title;
    // From A of octave 0 (110 Hz) to just above C of octave 5 (2093 Hz).
    for (int hz : pitches) EXPECT_TRUE(hz >= 110 && hz <= 2100) << t.title << ": " << hz;
  }
}

}  // namespace
}  // namespace vntx::tunes
