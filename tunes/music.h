// The music language of page tunes: one interpreter for CHIMESET, playtune
// and the tests, turning music lines into tones for the sound output.
//
//   MusicState st;                       // octave 3, length 4, tempo 120, normal
//   std::vector<Tone> tones;
//   for (auto& line : tune.lines) PlayMusicLine(line, st, tones);
//   TheSound().Play(tones);
//
// A line is read left to right, letters in either case, anything unknown
// skipped (blanks too, also inside an element: "T 120" sets the tempo):
//   A..G [#|+|-] [n] [dots]   a note in the current octave; n (1 to 64)
//                             its length for this note only
//   N n [dots]                note n of the table (1..84, 0 as 1, above as 84)
//   O n, <, >                 octave 0..6 (above 6 is 6)
//   L n                       length 1..64 (4 a quarter; 0 or above 64 is 4)
//   P n [dots]                pause of length n (0 or above 64: current)
//   T n                       tempo 32..255 quarters a minute (else 120)
//   MS, MN, ML, MB            staccato, normal, legato (6, 7, 8 eighths
//                             sound); background (always so here)
//   . or ,                    after a note or pause: half again as long
//
// Timing, in integers: a note lasts 240 × t ÷ tempo ÷ length ms and sounds
// articulation × time ÷ 8 ms, both rounded half away from zero from the
// exact quotient (T96 L8: 312.5 gives 313), where t is 1000 grown by half
// (integer halving) per dot. A pause lasts (240 div length) × (t div tempo)
// ms, both divisions truncating: the nodes time pauses that way (P4 at T120
// is 480 ms, dotted 720). Numbers saturate instead of overflowing, and the
// notes outside the table (C flat in octave 0, B sharp in octave 6) are
// its first and last.
#pragma once

#include <string_view>
#include <vector>

#include "platform/sound.h"

namespace vntx::tunes {

struct MusicState {
  int octave = 3;
  int length = 4;
  int tempo = 120;
  int articulation = 7;  // eighths of a note's time that sound
  bool background = true;
};

inline constexpr int kNotes = 84;  // seven octaves of twelve
// Frequency of note 0..83 (C of octave 0 upwards), in Hz as the nodes play it.
int NoteFrequency(int note);

// Appends the tones of one line and leaves the settings it made in st.
void PlayMusicLine(std::string_view line, MusicState& st, std::vector<Tone>& out);

// Milliseconds of a note or pause, as above (exposed for the tests).
long long NoteTimeMs(int tempo, int length, int dots);
long long SoundTimeMs(int articulation, long long timeMs);
long long PauseTimeMs(int tempo, int length, int dots);

}  // namespace vntx::tunes
