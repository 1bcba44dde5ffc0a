// COMPACT on a generated 32767-user base (10 % deleted, LASTREAD.BBS
// present), with and without -B, against `cp` of the same files in the
// same run. Prints the median times and their ratio (goal: at most 3x).
//
//   bench_compact [--users N] [--runs R] [--bin DIR]
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tools/mksample/mksample.h"

namespace fs = std::filesystem;

namespace {

const char* const kFiles[] = {"USERS.BBS", "VUSERS.BBS", "LASTREAD.BBS", "NAMEIDX.BBS", "VCONFIG.BBS"};

struct Timing {
  double wall;
  double cpu;  // user + system time of the child
};

// Runs argv in dir with stdout to /dev/null.
Timing Run(const std::vector<std::string>& argv, const std::string& dir) {
  auto start = std::chrono::steady_clock::now();
  pid_t pid = ::fork();
  if (pid == 0) {
    if (::chdir(dir.c_str()) != 0) ::_exit(127);
    int null = ::open("/dev/null", O_WRONLY);
    ::dup2(null, 1);
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    ::execv(args[0], args.data());
    ::_exit(127);
  }
  int status = 0;
  struct rusage ru {};
  ::wait4(pid, &status, 0, &ru);
  double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  double cpu = static_cast<double>(ru.ru_utime.tv_sec + ru.ru_stime.tv_sec) +
               static_cast<double>(ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) / 1e6;
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "%s failed (status %d)\n", argv[0].c_str(), status);
    std::exit(1);
  }
  return Timing{secs, cpu};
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

double Median(const std::vector<Timing>& t, double Timing::*field) {
  std::vector<double> v;
  for (const auto& x : t) v.push_back(x.*field);
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  int users = 32767;
  int runs = 7;
  std::string bin = VNTX_BIN_DIR;
  for (int i = 1; i + 1 < argc; i += 2) {
    std::string a = argv[i];
    if (a == "--users") users = std::atoi(argv[i + 1]);
    if (a == "--runs") runs = std::atoi(argv[i + 1]);
    if (a == "--bin") bin = argv[i + 1];
  }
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
    std::vector<Timing> tCp, tCompact, tDurable;
    for (int r = 0; r < runs; ++r) {
      fs::remove_all(copy);
      fs::create_directories(copy);
      ::sync();
      Timing c = Run(cp, root);
      tCp.push_back(c);
      Timing sy = Run(syncCopies, root);
      tDurable.push_back(Timing{c.wall + sy.wall, c.cpu + sy.cpu});
      Fresh(base, work);
      std::vector<std::string> args = {bin + "/COMPACT"};
      if (backup) args.push_back("-B");
      tCompact.push_back(Run(args, work));
    }
    double c = Median(tCp, &Timing::wall), p = Median(tCompact, &Timing::wall);
    double cc = Median(tCp, &Timing::cpu), pc = Median(tCompact, &Timing::cpu);
    double d = Median(tDurable, &Timing::wall);
    std::printf("  COMPACT%s  %7.1f ms   cp %7.1f ms   ratio %.2fx (goal <= 3x)   [cpu %.1f ms vs %.1f ms]\n",
                backup ? " -B" : "   ", p * 1000, c * 1000, p / c, pc * 1000, cc * 1000);
    std::printf("              against cp + sync of the copies (%.1f ms, as durable as COMPACT): %.2fx\n", d * 1000,
                p / d);
  }
  fs::remove_all(root);
  return 0;
}
