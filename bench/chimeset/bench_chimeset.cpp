// A built-in tune played at the pace of a real device into the WAV output
// (playtune with VNTX_SOUND=wav:), as CHIMESET plays it.
//
// Figures: the playing time as a ratio to the tune's own length (goal 1.00
// to 1.03: no note stretched, no gap between blocks), and the CPU the player
// used as a share of the playing time (goal at most 2 %: the sysop's
// machine also runs the nodes). Medians of several runs.
// Usage: bench_chimeset [tune 1..15] [rounds]
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "benchkit.h"
#include "tunes/collection.h"
#include "tunes/music.h"

int main(int argc, char** argv) {
  int tune = argc > 1 ? std::atoi(argv[1]) : 4;
  int rounds = argc > 2 ? std::atoi(argv[2]) : 3;
  if (tune < 1 || tune > vntx::tunes::kTuneCount || rounds < 1) {
    std::fprintf(stderr, "usage: bench_chimeset [tune 1..15] [rounds]\n");
    return 2;
  }
  const vntx::tunes::Tune& t = vntx::tunes::Collection()[tune - 1];

  vntx::tunes::MusicState st;
  std::vector<vntx::Tone> tones;
  for (auto line : t.lines) vntx::tunes::PlayMusicLine(line, st, tones);
  long long lengthMs = 0;
  for (const auto& tone : tones) lengthMs += tone.ms;

  namespace fs = std::filesystem;
  fs::path dir = fs::temp_directory_path() / ("bench_chimeset-" + std::to_string(getpid()));
  fs::create_directories(dir);
  bench::Command c;
  c.argv = {VNTX_BIN_DIR "/playtune"};
  for (auto line : t.lines) c.argv.emplace_back(line);
  c.env = {"VNTX_SOUND=wav:" + (dir / "tune.wav").string()};

  std::vector<bench::Timing> runs;
  for (int i = 0; i < rounds; ++i) {
    runs.push_back(bench::Run(c));
    if (!runs.back().ok) {
      std::fprintf(stderr, "playtune failed\n");
      return 1;
    }
  }
  fs::remove_all(dir);
  double wall = bench::Median(runs, &bench::Timing::wall);
  double cpu = bench::Median(runs, &bench::Timing::cpu);
  double length = static_cast<double>(lengthMs) / 1000.0;
  std::printf("tune %d \"%.*s\": %.3f s long, %d rounds\n", tune, static_cast<int>(t.title.size()),
              t.title.data(), length, rounds);
  std::printf("playing time / tune length: %.4f (goal 1.00 to 1.03)\n", wall / length);
  std::printf("CPU / playing time:         %.2f %% (goal at most 2 %%)\n", 100.0 * cpu / wall);
  return 0;
}
