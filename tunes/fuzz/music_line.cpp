// Music lines from hand-edited VNTXYELL.CTL files: any bytes must give
// tones of sane lengths and leave the settings in range.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "tunes/music.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  vntx::tunes::MusicState st;
  std::vector<vntx::Tone> tones;
  vntx::tunes::PlayMusicLine(std::string_view(reinterpret_cast<const char*>(data), size), st, tones);
  for (const vntx::Tone& t : tones)
    if (t.ms < 0 || t.hz < 0 || t.hz > 7902) std::abort();
  if (st.octave < 0 || st.octave > 6 || st.length < 1 || st.length > 64 || st.tempo < 32 ||
      st.tempo > 255 || st.articulation < 6 || st.articulation > 8)
    std::abort();
  return 0;
}
