// Reading back what the sound output wrote to a WAV file, and cutting it
// into the tones it was made of: a run of zero samples is a silence, a run
// of non-zero samples a tone whose pitch follows from its sign changes.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "support/tempdir.h"

namespace vntx::testing {

struct WavFile {
  bool valid = false;  // RIFF/WAVE, PCM, mono, 16-bit, 48 kHz, sizes match the file
  std::vector<std::int16_t> samples;
};

inline std::uint32_t Le32(const Bytes& b, std::size_t at) {
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<std::uint32_t>(b[at + 3]) << 24);
}
inline std::uint16_t Le16(const Bytes& b, std::size_t at) {
  return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
}

inline WavFile ReadWav(const std::string& path) {
  WavFile w;
  Bytes b = ReadBytes(path);
  if (b.size() < 44) return w;
  auto tag = [&](std::size_t at, const char* t) { return std::string(b.begin() + at, b.begin() + at + 4) == t; };
  std::uint32_t data = Le32(b, 40);
  w.valid = tag(0, "RIFF") && tag(8, "WAVE") && tag(12, "fmt ") && tag(36, "data") &&
            Le32(b, 4) == 36 + data && Le32(b, 16) == 16 && Le16(b, 20) == 1 && Le16(b, 22) == 1 &&
            Le32(b, 24) == 48000 && Le32(b, 28) == 96000 && Le16(b, 32) == 2 && Le16(b, 34) == 16 &&
            b.size() == 44 + data;
  for (std::size_t i = 44; i + 1 < b.size(); i += 2) w.samples.push_back(static_cast<std::int16_t>(Le16(b, i)));
  return w;
}

// One stretch of the stream: hz 0 for zeros; ms from the sample count (which
// the sound output makes exactly ms × 48).
struct HeardTone {
  int hz = 0;
  double ms = 0;
  std::size_t samples = 0;
};

// Cuts at the boundaries between zero and non-zero runs. The pitch of a
// square wave is half its sign changes per second; it is rounded to whole Hz.
inline std::vector<HeardTone> CutTones(const std::vector<std::int16_t>& s) {
  std::vector<HeardTone> out;
  std::size_t i = 0;
  while (i < s.size()) {
    bool zero = s[i] == 0;
    std::size_t j = i, changes = 0;
    while (j < s.size() && (s[j] == 0) == zero) {
      if (j > i && (s[j] < 0) != (s[j - 1] < 0)) ++changes;
      ++j;
    }
    HeardTone t;
    t.samples = j - i;
    t.ms = static_cast<double>(t.samples) / 48.0;
    // The first half period is counted too: a tone of n half periods has
    // n - 1 changes inside it.
    if (!zero) t.hz = static_cast<int>(static_cast<double>(changes + 1) * 48000.0 / 2.0 / static_cast<double>(t.samples) + 0.5);
    out.push_back(t);
    i = j;
  }
  return out;
}

}  // namespace vntx::testing
