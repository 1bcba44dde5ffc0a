#include "tunes/music.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace vntx::tunes {
namespace {

// Rows are octaves 0..6, columns C, C#, D, ... B. The values are the ones
// the nodes play, including E of octave 4 at 1329 Hz: a tune must sound the
// same here as on a node.
constexpr std::array<int, kNotes> kFrequency = {
    65,   70,   73,   78,   82,   87,   93,   98,   104,  110,  117,  123,
    131,  139,  147,  156,  165,  175,  185,  196,  208,  220,  233,  247,
    262,  277,  294,  311,  330,  349,  370,  392,  415,  440,  466,  494,
    523,  554,  587,  622,  659,  698,  740,  784,  831,  880,  932,  987,
    1047, 1109, 1175, 1245, 1329, 1397, 1480, 1568, 1661, 1760, 1865, 1976,
    2093, 2217, 2349, 2489, 2637, 2794, 2960, 3136, 3322, 3520, 3729, 3951,
    4186, 4435, 4699, 4978, 5274, 5588, 5920, 6272, 6645, 7040, 7459, 7902};

// Semitone of A..G within the octave.
constexpr std::array<int, 7> kLetterSemitone = {9, 11, 0, 2, 4, 5, 7};

constexpr int kMaxOctave = 6;
constexpr int kMaxLength = 64;
constexpr int kMinTempo = 32, kMaxTempo = 255;
constexpr int kDefaultTempo = 120, kDefaultLength = 4;
// Numbers stop growing here: far beyond every valid value, far from overflow.
constexpr long long kNumberCap = 1000000000;
// t stops growing here, so that the longest note (T32 L1) still fits an int of ms.
constexpr long long kDotCap = 100000000;

long long DottedT(int dots) {
  long long t = 1000;
  for (int i = 0; i < dots && t < kDotCap; ++i) t += t / 2;
  return std::min(t, kDotCap);
}

// Half away from zero; num and den are positive.
long long RoundedQuotient(long long num, long long den) { return (2 * num + den) / (2 * den); }

class Reader {
 public:
  explicit Reader(std::string_view s) : s_(s) {}
  bool AtEnd() { return i_ >= s_.size(); }
  char Next() { return static_cast<char>(std::toupper(static_cast<unsigned char>(s_[i_++]))); }
  // The next character that is not a blank, upper-cased, without taking it.
  char Peek() {
    SkipBlanks();
    return AtEnd() ? '\0' : static_cast<char>(std::toupper(static_cast<unsigned char>(s_[i_])));
  }
  // A number if digits follow; -1 when none.
  long long Number() {
    if (!std::isdigit(static_cast<unsigned char>(Peek()))) return -1;
    long long v = 0;
    while (!AtEnd() && std::isdigit(static_cast<unsigned char>(s_[i_])))
      v = std::min(v * 10 + (s_[i_++] - '0'), kNumberCap);
    return v;
  }
  int Dots() {
    int n = 0;
    while (Peek() == '.' || Peek() == ',') {
      ++i_;
      ++n;
    }
    return n;
  }

 private:
  void SkipBlanks() {
    while (i_ < s_.size() && (s_[i_] == ' ' || s_[i_] == '\t')) ++i_;
  }
  std::string_view s_;
  std::size_t i_ = 0;
};

// A number written after a note or pause: its own length when 1..64.
int LengthOrCurrent(long long n, int current) { return n >= 1 && n <= kMaxLength ? static_cast<int>(n) : current; }

void AddNote(int note, int length, int dots, const MusicState& st, std::vector<Tone>& out) {
  long long time = NoteTimeMs(st.tempo, length, dots);
  long long sound = SoundTimeMs(st.articulation, time);
  out.push_back({NoteFrequency(note), static_cast<int>(sound)});
  if (time > sound) out.push_back({0, static_cast<int>(time - sound)});
}

}  // namespace

int NoteFrequency(int note) { return kFrequency[std::clamp(note, 0, kNotes - 1)]; }

long long NoteTimeMs(int tempo, int length, int dots) {
  return RoundedQuotient(240 * DottedT(dots), static_cast<long long>(tempo) * length);
}

long long SoundTimeMs(int articulation, long long timeMs) { return RoundedQuotient(articulation * timeMs, 8); }

long long PauseTimeMs(int tempo, int length, int dots) { return (240 / length) * (DottedT(dots) / tempo); }

void PlayMusicLine(std::string_view line, MusicState& st, std::vector<Tone>& out) {
  Reader r(line);
  while (!r.AtEnd()) {
    char c = r.Next();
    if (c >= 'A' && c <= 'G') {
      int note = st.octave * 12 + kLetterSemitone[c - 'A'];
      char acc = r.Peek();
      if (acc == '#' || acc == '+' || acc == '-') {
        r.Next();
        note += acc == '-' ? -1 : 1;
      }
      int length = LengthOrCurrent(r.Number(), st.length);
      AddNote(note, length, r.Dots(), st, out);
    } else if (c == 'N') {
      long long n = std::clamp<long long>(r.Number(), 1, kNotes);
      AddNote(static_cast<int>(n) - 1, st.length, r.Dots(), st, out);
    } else if (c == 'O') {
      st.octave = static_cast<int>(std::clamp<long long>(r.Number(), 0, kMaxOctave));
    } else if (c == '<') {
      st.octave = std::max(st.octave - 1, 0);
    } else if (c == '>') {
      st.octave = std::min(st.octave + 1, kMaxOctave);
    } else if (c == 'L') {
      long long n = r.Number();
      st.length = n >= 1 && n <= kMaxLength ? static_cast<int>(n) : kDefaultLength;
    } else if (c == 'P') {
      int length = LengthOrCurrent(r.Number(), st.length);
      long long ms = PauseTimeMs(st.tempo, length, r.Dots());
      if (ms > 0) out.push_back({0, static_cast<int>(ms)});
    } else if (c == 'T') {
      long long n = r.Number();
      st.tempo = n >= kMinTempo && n <= kMaxTempo ? static_cast<int>(n) : kDefaultTempo;
    } else if (c == 'M') {
      char m = r.Peek();
      if (m == 'S' || m == 'N' || m == 'L' || m == 'B') r.Next();
      if (m == 'S') st.articulation = 6;
      if (m == 'N') st.articulation = 7;
      if (m == 'L') st.articulation = 8;
      if (m == 'B') st.background = true;
    }
    // Anything else (blanks, stray dots and digits, unknown letters) is skipped.
  }
}

}  // namespace vntx::tunes
