// MIGRATE with piped answers on a 32767-user QuickBBS base (alias and
// combined-board files) and on a Remote Access base (USERSXI.BBS), against
// a durable copy (cp, then sync) of the source user files and of every
// file the run wrote, measured in the same run. Prints the medians and
// their ratio (goal: at most 2x).
//
//   bench_migrate [--users N] [--runs R] [--bin DIR]
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/support/benchkit.h"
#include "migrate/tests/sources.h"

namespace fs = std::filesystem;

namespace {

struct Case {
  const char* name;
  const char* answer;
  std::vector<std::string> userFiles;
};

void Empty(const std::string& dir) {
  fs::remove_all(dir);
  fs::create_directories(dir);
}

}  // namespace

int main(int argc, char** argv) {
  const auto [users, runs, bin] = bench::ParseOptions(argc, argv, {32767, 5, VNTX_BIN_DIR});
  std::string root = (fs::temp_directory_path() / ("vntx-bench-migrate-" + std::to_string(::getpid()))).string();
  const Case cases[] = {
      {"QuickBBS", "1", {"USERS.BBS", "ALIAS.BBS", "COMBINED.BBS"}},
      {"Remote Access", "2", {"USERS.BBS", "USERSXI.BBS"}},
  };
  std::printf("MIGRATE on %d users, median of %d runs\n", users, runs);
  for (const auto& c : cases) {
    std::string in = root + "/in", out = root + "/out", copy = root + "/copy";
    Empty(in);
    if (std::string(c.answer) == "1")
      vntx::migrate::fixture::WriteQuickBbs(in, users - 3);
    else
      vntx::migrate::fixture::WriteRemoteAccess(in, users - 3);
    std::string answers = root + "/answers";
    std::ofstream(answers) << c.answer << "\n" << in << "\n" << out << "\n";
    bench::Command run{{bin + "/MIGRATE"}, root, {}, answers, {}};

    std::vector<bench::Timing> tMigrate, tCopy;
    for (int r = 0; r < runs; ++r) {
      Empty(out);
      ::sync();
      bench::Timing t = bench::Run(run);
      if (!t.ok) {
        std::fprintf(stderr, "MIGRATE failed on the %s base\n", c.name);
        return 1;
      }
      tMigrate.push_back(t);
      std::vector<std::string> files;
      for (const auto& f : c.userFiles) files.push_back(in + "/" + f);
      for (const auto& e : fs::directory_iterator(out)) files.push_back(e.path().string());
      Empty(copy);
      ::sync();
      tCopy.push_back(bench::DurableCopy(files, copy));
    }
    double m = bench::Median(tMigrate, &bench::Timing::wall);
    double d = bench::Median(tCopy, &bench::Timing::wall);
    std::printf("  %-13s MIGRATE %7.1f ms   cp + sync %7.1f ms   ratio %.2fx (goal <= 2x)   [cpu %.1f ms]\n", c.name,
                m * 1000, d * 1000, m / d, bench::Median(tMigrate, &bench::Timing::cpu) * 1000);
  }
  fs::remove_all(root);
  return 0;
}
