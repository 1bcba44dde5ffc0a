// VNTXYELL.CTL as a hand-edited or damaged file may hold it: reading the
// title and the music lines must not fail on any bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "tunes/music.h"
#include "tunes/yellfile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  int k = vntx::tunes::TuneNamedIn(text);
  if (k < 1 || k > vntx::tunes::kTuneCount) std::abort();
  vntx::tunes::MusicState st;
  std::vector<vntx::Tone> tones;
  for (const auto& line : vntx::tunes::MusicLinesOf(text)) vntx::tunes::PlayMusicLine(line, st, tones);
  return 0;
}
