// Runs the real MIGRATE (or another program) with answers piped in.
#pragma once

#include <string>
#include <vector>

#include "support/process.h"

namespace vntx::migrate::testing {

using vntx::testing::Bin;
using Result = vntx::testing::ProgramResult;

struct RunOptions {
  std::vector<std::string> env;  // "NAME=value"
  long fileSizeLimit = -1;       // bytes a written file may reach (a full disk)
};

// Runs argv in `cwd` with `input` on standard input; standard output and
// error are collected.
inline Result Exec(const std::vector<std::string>& argv, const std::string& cwd, const std::string& input,
                   const RunOptions& o = {}) {
  vntx::testing::ProgramOptions p;
  p.env = o.env;
  p.input = input;
  p.collectErrors = true;
  p.fileSizeLimit = o.fileSizeLimit;
  return vntx::testing::RunProgram(argv, cwd, p);
}

inline Result Migrate(const std::string& cwd, const std::string& answers, const RunOptions& o = {}) {
  return Exec({Bin("MIGRATE")}, cwd, answers, o);
}

}  // namespace vntx::migrate::testing
