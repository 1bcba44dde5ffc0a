// NLMAKE against `wc -l` on the same generated 50 MB nodelist.
//
// Both read the whole file once from the page cache; the figure is the
// ratio of NLMAKE's best time to wc's best time, measured in this run.
// Usage: bench_nlmake [megabytes] [rounds] [keep]  (keep: leave the files for a profiler)
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "records/config.h"

// RunMs hands this to posix_spawnp, so the programs run with the benchmark's own environment.
extern char** environ;

namespace {

namespace fs = std::filesystem;

// A nodelist that looks like the real one: comment header, zones,
// regions, nets with hubs and nodes, the usual flags, CR LF lines.
void GenerateNodelist(const fs::path& path, std::size_t bytes) {
  static const char* const kCities[] = {"Helsinki",    "Los_Angeles_CA", "Berlin",   "Sydney_NSW", "Sao_Paulo",
                                        "Johannesburg", "Toronto_ON",     "Hamburg", "Taipei",     "Moscow"};
  static const char* const kFlags[] = {"CM,XA,V32B,V42B", "XA,V22", "CM,XW,V34,V42B,IBN", "MO", "XA,V32T,VFC,ZYX",
                                       "CM,IBN,ITN,INA:bbs.example.net"};
  // The fixed seed gives the same list on every run of one build. Calls of gen() within one
  // argument list have no fixed order, so another compiler may produce other bytes.
  std::mt19937 gen(1993);
  std::string out;
  // The size is tested only before each pass. A pass adds at most five lines of up to 255 bytes,
  // 1275 in all, so the spare 4096 also hold the closing byte.
  out.reserve(bytes + 4096);
  out += ";A FidoNet Nodelist for Friday, December 16, 1994 -- Day number 350 : 47119\r\n";
  for (int i = 0; i < 40; ++i) out += ";S This list is distributed for the use of FidoNet members only.\r\n";
  int zone = 0, region = 0, net = 0, node = 0;
  // zone is captured by reference, so each number starts with the zone current at the call.
  auto phone = [&] {
    char b[32];
    std::snprintf(b, sizeof b, "%d-%d-%03d-%04d", zone, 10 + static_cast<int>(gen() % 90),
                  static_cast<int>(gen() % 1000), static_cast<int>(gen() % 10000));
    return std::string(b);
  };
  // Appends one line. An empty keyword leaves the comma in front, as in ",5,Node_5_BBS,...", which
  // is how a nodelist marks an ordinary node.
  auto entry = [&](const char* keyword, int number, const char* what) {
    char b[256];
    std::snprintf(b, sizeof b, "%s,%d,%s_%d_BBS,%s,Sysop_%u_Name,%s,%d,%s\r\n", keyword, number, what, number,
                  kCities[gen() % 10], static_cast<unsigned>(gen() % 100000), phone().c_str(),
                  (gen() % 2) ? 9600 : 14400, kFlags[gen() % 6]);
    out += b;
  };
  while (out.size() < bytes) {
    // 60000 is a multiple of 3000, and 3000 of 30, so a new zone also opens a region and a net.
    // Node 0 gives Zone 1, Region 11, a Host from 1100 to 1199 and Hub 100. The order of these
    // tests matters, since each level uses the number set above it.
    if (node % 60000 == 0) {
      entry("Zone", ++zone, "Zone_Coordinator");
      region = zone * 10;
    }
    if (node % 3000 == 0) entry("Region", ++region, "Regional");
    if (node % 30 == 0) {
      entry("Host", net = region * 100 + static_cast<int>(gen() % 100), "Net_Host");
      entry("Hub", 100, "Hub");
    }
    // Node numbers run from 1 to 30 and start again in each net.
    int k = node % 30 + 1;
    // Three of the twenty values pick a special keyword; the other 17, about 85 % of the entries,
    // are ordinary nodes.
    switch (gen() % 20) {
      case 0: entry("Pvt", k, "Private"); break;
      case 1: entry("Down", k, "Down"); break;
      case 2: entry("Hold", k, "Hold"); break;
      default: entry("", k, "Node"); break;
    }
    ++node;
  }
  // Ctrl-Z, the end-of-file mark of DOS text files.
  out += "\x1A";
  std::ofstream(path, std::ios::binary).write(out.data(), static_cast<std::streamsize>(out.size()));
}

// Returns the milliseconds from just before the spawn to the exit of the program, start-up
// included. Any failure ends the benchmark, so a returned time belongs to a run that exited with
// 0.
double RunMs(const std::vector<std::string>& argv, const fs::path& cwd) {
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  // Only standard output is discarded; error messages of the program still reach the terminal.
  posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addchdir_np(&fa, cwd.c_str());
  auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  // posix_spawnp returns an error number, with 0 for success, and does not report through a
  // negative result.
  if (posix_spawnp(&pid, args[0], &fa, nullptr, args.data(), environ) != 0) {
    std::fprintf(stderr, "cannot start %s\n", args[0]);
    std::exit(1);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  auto end = std::chrono::steady_clock::now();
  posix_spawn_file_actions_destroy(&fa);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "%s failed\n", args[0]);
    std::exit(1);
  }
  return std::chrono::duration<double, std::milli>(end - start).count();
}

}  // namespace

int main(int argc, char** argv) {
  std::size_t megabytes = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 50;
  int rounds = argc > 2 ? std::atoi(argv[2]) : 7;
  fs::path dir = fs::temp_directory_path() / ("vntx-bench-nlmake-" + std::to_string(getpid()));
  fs::create_directories(dir);
  fs::path list = dir / "NODELIST.350";
  // The shift turns megabytes into bytes: 50 << 20 is 52,428,800.
  GenerateNodelist(list, megabytes << 20);
  vntx::ExtConfig ext;
  // The configuration written next points at the scratch directory, which is also the working
  // directory of each run.
  ext.SetNodelistPath(dir.string());
  std::ofstream(dir / "VCONFIG.BBS", std::ios::binary)
      .write(reinterpret_cast<const char*>(ext.raw.data()), static_cast<std::streamsize>(ext.raw.size()));

  std::vector<std::string> nlmake{std::string(VNTX_BIN_DIR) + "/NLMAKE"};
  std::vector<std::string> wc{"wc", "-l", list.string()};
  RunMs(wc, dir);  // both start from a warm page cache
  RunMs(nlmake, dir);
  double bestNl = 1e9, bestWc = 1e9;
  // The two programs alternate, so a slow spell of the machine tends to touch both. The minimum
  // drops the rounds that other work disturbed.
  for (int i = 0; i < rounds; ++i) {
    bestWc = std::min(bestWc, RunMs(wc, dir));
    bestNl = std::min(bestNl, RunMs(nlmake, dir));
  }
  // file_size throws when the index does not exist. The count printed below takes 10 bytes per
  // record, so 1,000,000 bytes show as 100,000 records.
  auto indexBytes = fs::file_size(dir / "NodeIdx.VTX");
  std::printf("nodelist: %.1f MB, %ju index records\n", static_cast<double>(fs::file_size(list)) / (1 << 20),
              static_cast<std::uintmax_t>(indexBytes / 10));
  std::printf("NLMAKE best of %d: %.1f ms\n", rounds, bestNl);
  std::printf("wc -l  best of %d: %.1f ms\n", rounds, bestWc);
  std::printf("ratio NLMAKE / wc -l: %.2f (goal: at most 2.00)\n", bestNl / bestWc);
  if (argc > 3 && std::string(argv[3]) == "keep")
    std::printf("files left in %s\n", dir.c_str());
  else
    fs::remove_all(dir);
  return 0;
}
