// Running CHIMESET and playtune as a sysop or cron would.
#pragma once

#include <sys/wait.h>

#include <string>

#include "support/tmux.h"

namespace vntx::tunes::e2e {

inline std::string Bin(const std::string& name) {
  const char* d = std::getenv("VNTX_BIN_DIR");
  return std::string(d ? d : VNTX_BIN_DIR) + "/" + name;
}

struct Result {
  int rc = -1;
  std::string out;
};

// Runs a shell command line; stdout (and stderr when asked) captured.
inline Result Shell(const std::string& cmd) {
  Result r;
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return r;
  char buf[4096];
  std::size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
  int st = pclose(p);
  r.rc = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  return r;
}

}  // namespace vntx::tunes::e2e
