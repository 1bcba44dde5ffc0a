// Runs a real program of the build to its end for an end-to-end test: in a
// directory of the test's choosing, with extra environment settings, piped
// standard input, and its output collected in a scratch file (never in the
// directory under test, whose files the test may compare).
//
//   auto r = vntx::testing::RunProgram({vntx::testing::Bin("COMPACT"), "-B"}, dir);
//   EXPECT_TRUE(r.exited);
//   EXPECT_EQ(r.code, 0);
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "support/tempdir.h"

namespace vntx::testing {

// A program of the build: from VNTX_BIN_DIR when it is set, else where
// this build put it.
inline std::string Bin(const std::string& name) {
  const char* dir = std::getenv("VNTX_BIN_DIR");
  return std::string(dir && *dir ? dir : VNTX_BIN_DIR) + "/" + name;
}

struct ProgramResult {
  bool exited = false;
  int code = -1;    // exit code when exited
  int signal = 0;   // signal when killed
  std::string out;  // standard output (and error, when collected)
};

struct ProgramOptions {
  std::vector<std::string> env;       // "NAME=value", later ones win
  std::optional<std::string> input;   // standard input; none: the test's own
  bool collectErrors = false;         // standard error into `out` as well
  long fileSizeLimit = -1;            // bytes a written file may reach (a full disk)
  int killAfterMs = -1;               // SIGKILL after this long (a crash mid-run)
};

inline ProgramResult RunProgram(const std::vector<std::string>& argv, const std::string& cwd,
                                const ProgramOptions& o = {}) {
  TempDir io("program-io");
  std::string in = io / "in", out = io / "out";
  if (o.input) io.Write("in", *o.input);
  pid_t pid = ::fork();
  if (pid == 0) {
    if (::chdir(cwd.c_str()) != 0) ::_exit(126);
    if (o.input) ::dup2(::open(in.c_str(), O_RDONLY), 0);
    int f = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ::dup2(f, 1);
    if (o.collectErrors) ::dup2(f, 2);
    for (const auto& e : o.env) ::putenv(const_cast<char*>(e.c_str()));
    if (o.fileSizeLimit >= 0) {
      ::signal(SIGXFSZ, SIG_IGN);
      struct rlimit r {static_cast<rlim_t>(o.fileSizeLimit), static_cast<rlim_t>(o.fileSizeLimit)};
      ::setrlimit(RLIMIT_FSIZE, &r);
    }
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    ::execv(args[0], args.data());
    ::_exit(127);
  }
  if (o.killAfterMs >= 0) {
    std::this_thread::sleep_for(std::chrono::milliseconds(o.killAfterMs));
    ::kill(pid, SIGKILL);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  ProgramResult r;
  r.exited = WIFEXITED(status);
  r.code = r.exited ? WEXITSTATUS(status) : -1;
  r.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
  r.out = io.Read("out");
  return r;
}

}  // namespace vntx::testing
