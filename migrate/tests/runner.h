// Runs the real MIGRATE (or another program) with answers piped in.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "support/tempdir.h"

namespace vntx::migrate::testing {

inline std::string Bin(const std::string& name) {
  const char* dir = std::getenv("VNTX_BIN_DIR");
  return std::string(dir && *dir ? dir : VNTX_BIN_DIR) + "/" + name;
}

struct Result {
  bool exited = false;
  int code = -1;
  int signal = 0;
  std::string out;
};

struct RunOptions {
  std::vector<std::string> env;  // "NAME=value"
  long fileSizeLimit = -1;       // bytes a written file may reach (a full disk)
};

// Runs argv in `cwd` with `input` on standard input; standard output and
// error are collected.
inline Result Exec(const std::vector<std::string>& argv, const std::string& cwd, const std::string& input,
                   const RunOptions& o = {}) {
  vntx::testing::TempDir io("migrate-io");
  std::string in = io / "in", out = io / "out";
  io.Write("in", input);
  pid_t pid = ::fork();
  if (pid == 0) {
    if (::chdir(cwd.c_str()) != 0) ::_exit(126);
    int i = ::open(in.c_str(), O_RDONLY);
    int f = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ::dup2(i, 0);
    ::dup2(f, 1);
    ::dup2(f, 2);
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
  int status = 0;
  ::waitpid(pid, &status, 0);
  Result r;
  r.exited = WIFEXITED(status);
  r.code = r.exited ? WEXITSTATUS(status) : -1;
  r.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
  r.out = io.Read("out");
  return r;
}

inline Result Migrate(const std::string& cwd, const std::string& answers, const RunOptions& o = {}) {
  return Exec({Bin("MIGRATE")}, cwd, answers, o);
}

}  // namespace vntx::migrate::testing
