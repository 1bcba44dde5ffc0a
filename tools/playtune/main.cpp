// playtune [--wav FILE] [--file VNTXYELL.CTL] [line ...]
//
// Plays music lines through the same interpreter and sound output as
// CHIMESET: the music lines of a VNTXYELL.CTL (line 5 on) first, then the
// lines given, with tempo, octave, length and articulation carrying over
// as on a node. The output is VNTX_SOUND's; --wav renders to a WAV file at
// once instead of at the pace of a device. Lets a sysop hear a hand-edited
// file, and the tests measure the language.
#include <cstdio>
#include <string>
#include <vector>

#include "platform/doserror.h"
#include "platform/fileio.h"
#include "platform/sound.h"
#include "tunes/music.h"
#include "tunes/yellfile.h"

namespace {

int Usage() {
  std::fputs("usage: playtune [--wav FILE] [--file VNTXYELL.CTL] [line ...]\n", stderr);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  return vntx::RunProgram([&] {
    std::string wav, file;
    std::vector<std::string> lines;
    for (int i = 1; i < argc; ++i) {
      std::string a = argv[i];
      if ((a == "--wav" || a == "--file") && i + 1 < argc) {
        (a == "--wav" ? wav : file) = argv[++i];
      } else if (a.rfind("--", 0) == 0) {
        return Usage();
      } else {
        lines.push_back(a);
      }
    }
    if (!file.empty()) {
      std::vector<std::uint8_t> bytes = vntx::ReadWholeFile(file);
      std::vector<std::string> music =
          vntx::tunes::MusicLinesOf(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
      lines.insert(lines.begin(), music.begin(), music.end());
    }
    if (lines.empty()) return Usage();

    vntx::tunes::MusicState st;
    std::vector<vntx::Tone> tones;
    for (const std::string& l : lines) vntx::tunes::PlayMusicLine(l, st, tones);

    std::unique_ptr<vntx::SoundOutput> sound =
        wav.empty() ? vntx::SoundOutput::FromEnvironment()
                    : std::make_unique<vntx::SoundOutput>(vntx::SoundOptions{"wav:" + wav, false});
    if (!sound->Notice().empty()) {
      std::fprintf(stderr, "%s\n", sound->Notice().c_str());
      return 1;
    }
    sound->Play(tones);
    sound->Wait();
    return 0;
  });
}
