// LINEUP SEC- LAST+ FIRST+ on a generated 32767-user base with all four
// files, against copying the same four files with cp, in the same run.
//
//   bench_lineup [users] [rounds]
//
// Each round copies the unsorted base to a fresh directory (not timed), then
// times cp of the four files and a LINEUP run on the fresh copy. The
// figures are medians; the goal is LINEUP at most 2x cp. LINEUP also makes
// its files durable (synced) before they replace the old ones, which cp
// does not; the CPU figures show the work apart from waiting for the disk.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tools/mksample/mksample.h"

namespace fs = std::filesystem;

namespace {

const char* const kFiles[] = {"USERS.BBS", "VUSERS.BBS", "NAMEIDX.BBS", "LASTREAD.BBS"};

double Seconds(const std::function<void()>& body) {
  auto t0 = std::chrono::steady_clock::now();
  body();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// CPU seconds (user + system) of the last child.
double g_cpu = 0;

int Run(const std::vector<std::string>& argv, const std::string& cwd) {
  pid_t pid = fork();
  if (pid == 0) {
    if (!cwd.empty() && chdir(cwd.c_str()) != 0) _exit(120);
    if (!freopen("/dev/null", "w", stdout)) _exit(121);
    std::vector<char*> args;
    std::vector<std::string> copy = argv;
    for (auto& a : copy) args.push_back(a.data());
    args.push_back(nullptr);
    execvp(args[0], args.data());
    _exit(127);
  }
  int status = 0;
  rusage ru{};
  wait4(pid, &status, 0, &ru);
  g_cpu = static_cast<double>(ru.ru_utime.tv_sec + ru.ru_stime.tv_sec) +
          static_cast<double>(ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) / 1e6;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  int users = argc > 1 ? std::atoi(argv[1]) : 32767;
  int rounds = argc > 2 ? std::atoi(argv[2]) : 5;
  fs::path work = fs::temp_directory_path() / ("bench-lineup-" + std::to_string(getpid()));
  fs::create_directories(work);
  fs::path source = work / "source";
  vntx::mksample::GeneratedOptions gen;
  gen.users = users;
  gen.deletedPercent = 0;
  vntx::mksample::WriteGeneratedUserBase(source.string(), gen);
  std::uintmax_t bytes = 0;
  for (const char* f : kFiles) bytes += fs::file_size(source / f);
  std::string lineup = std::string(VNTX_BIN_DIR) + "/LINEUP";

  std::vector<double> cpTimes, lineupTimes, cpCpu, lineupCpu, cpSyncTimes;
  for (int r = 0; r < rounds; ++r) {
    fs::path sortDir = work / ("sort" + std::to_string(r));
    fs::path cpDir = work / ("cp" + std::to_string(r));
    fs::create_directories(sortDir);
    fs::create_directories(cpDir);
    for (const char* f : kFiles) fs::copy_file(source / f, sortDir / f);
    std::vector<std::string> cp = {"cp"};
    for (const char* f : kFiles) cp.push_back((source / f).string());
    cp.push_back(cpDir.string());
    cpTimes.push_back(Seconds([&] {
      if (Run(cp, "") != 0) std::fprintf(stderr, "cp failed\n");
    }));
    cpCpu.push_back(g_cpu);
    // For comparison only: the copies made durable as LINEUP makes its
    // files before they replace the old ones.
    fs::path syncDir = work / ("cpsync" + std::to_string(r));
    fs::create_directories(syncDir);
    std::vector<std::string> cp2 = cp;
    cp2.back() = syncDir.string();
    std::vector<std::string> sync = {"sync"};
    for (const char* f : kFiles) sync.push_back((syncDir / f).string());
    cpSyncTimes.push_back(Seconds([&] {
      if (Run(cp2, "") != 0 || Run(sync, "") != 0) std::fprintf(stderr, "cp or sync failed\n");
    }));
    fs::remove_all(syncDir);
    int rc = 0;
    lineupTimes.push_back(Seconds([&] { rc = Run({lineup, "SEC-", "LAST+", "FIRST+"}, sortDir.string()); }));
    lineupCpu.push_back(g_cpu);
    if (rc != 0) {
      std::fprintf(stderr, "LINEUP ended with %d\n", rc);
      return 1;
    }
    fs::remove_all(sortDir);
    fs::remove_all(cpDir);
  }
  fs::remove_all(work);
  double cpMed = Median(cpTimes), lineupMed = Median(lineupTimes);
  std::printf("users            %d\n", users);
  std::printf("files            %.1f MB (USERS, VUSERS, NAMEIDX, LASTREAD)\n", static_cast<double>(bytes) / 1e6);
  std::printf("cp of the files  %.3f s (median of %d)\n", cpMed, rounds);
  std::printf("LINEUP SEC- LAST+ FIRST+  %.3f s (median of %d)\n", lineupMed, rounds);
  std::printf("ratio LINEUP/cp  %.2f (goal <= 2.00)\n", lineupMed / cpMed);
  double cpSync = Median(cpSyncTimes);
  std::printf("cp + sync        %.3f s; ratio LINEUP/(cp + sync) %.2f\n", cpSync, lineupMed / cpSync);
  double cpC = Median(cpCpu), lineupC = Median(lineupCpu);
  std::printf("CPU time         cp %.3f s, LINEUP %.3f s, ratio %.2f\n", cpC, lineupC, lineupC / cpC);
  return 0;
}
