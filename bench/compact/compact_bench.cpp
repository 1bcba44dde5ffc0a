// COMPACT on a generated 32767-user base (10 % deleted, LASTREAD.BBS
// present), with and without -B, against `cp` of the same files in the
// same run. Prints the median times and their ratio (goal: at most 3x).
//
//   bench_compact [--users N] [--runs R] [--bin DIR]
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/support/benchkit.h"
#include "tools/mksample/mksample.h"

namespace fs = std::filesystem;

namespace {

const char* const kFiles[] = {"USERS.BBS", "VUSERS.BBS", "LASTREAD.BBS", "NAMEIDX.BBS", "VCONFIG.BBS"};

// Runs argv in dir with stdout to /dev/null; a failed run ends the benchmark.
bench::Timing Run(const std::vector<std::string>& argv, const std::string& dir) {
  bench::Command c;
  c.argv = argv;
  c.cwd = dir;
  bench::Timing t = bench::Run(c);
  if (!t.ok) {
    std::fprintf(stderr, "%s failed\n", argv[0].c_str());
    std::exit(1);
  }
  return t;
}

void Fresh(const std::string& from, const std::string& to) {
  fs::remove_all(to);
  fs::create_directories(to);
  for (const char* f : kFiles) fs::copy_file(from + "/" + f, to + "/" + f);
  fs::create_directories(to + "/USERINFO");
  for (const auto& e : fs::directory_iterator(from + "/USERINFO"))
    fs::copy_file(e.path(), to + "/USERINFO/" + e.path().filename().string());
  ::sync();
}

}  // namespace

int main(int argc, char** argv) {
  const auto [users, runs, bin] = bench::ParseOptions(argc, argv, {32767, 7, VNTX_BIN_DIR});
  std::string root = (fs::temp_directory_path() / ("vntx-bench-compact-" + std::to_string(::getpid()))).string();
  std::string base = root + "/base", work = root + "/work", copy = root + "/copy";
  vntx::mksample::GeneratedOptions o;
  o.users = users;
  o.deletedPercent = 10;
  vntx::mksample::WriteGeneratedUserBase(base, o);

  std::vector<std::string> cp = {"/bin/cp"};
  for (const char* f : kFiles) cp.push_back(base + "/" + f);
  cp.push_back(copy + "/");
  // The durable copy for comparison: cp, then sync of the copied files.
  std::vector<std::string> syncCopies = {"/bin/sync"};
  for (const char* f : kFiles) syncCopies.push_back(copy + "/" + f);

  std::printf("COMPACT on %d users (10%% deleted, LASTREAD.BBS present), median of %d runs\n", users, runs);
  for (bool backup : {false, true}) {
    std::vector<bench::Timing> tCp, tCompact, tDurable;
    for (int r = 0; r < runs; ++r) {
      fs::remove_all(copy);
      fs::create_directories(copy);
      ::sync();
      bench::Timing c = Run(cp, root);
      tCp.push_back(c);
      bench::Timing sy = Run(syncCopies, root);
      tDurable.push_back(bench::Timing{c.wall + sy.wall, c.cpu + sy.cpu, true});
      Fresh(base, work);
      std::vector<std::string> args = {bin + "/COMPACT"};
      if (backup) args.push_back("-B");
      tCompact.push_back(Run(args, work));
    }
    double c = bench::Median(tCp, &bench::Timing::wall), p = bench::Median(tCompact, &bench::Timing::wall);
    double cc = bench::Median(tCp, &bench::Timing::cpu), pc = bench::Median(tCompact, &bench::Timing::cpu);
    double d = bench::Median(tDurable, &bench::Timing::wall);
    std::printf("  COMPACT%s  %7.1f ms   cp %7.1f ms   ratio %.2fx (goal <= 3x)   [cpu %.1f ms vs %.1f ms]\n",
                backup ? " -B" : "   ", p * 1000, c * 1000, p / c, pc * 1000, cc * 1000);
    std::printf("              against cp + sync of the copies (%.1f ms, as durable as COMPACT): %.2fx\n", d * 1000,
                p / d);
  }
  fs::remove_all(root);
  return 0;
}
