// Test support for the command-line tools: a scratch directory and a runner
// that starts a real executable in it, with chosen environment and input.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "support/tmux.h"

namespace vntx::testkit {

namespace fs = std::filesystem;

class ScratchDir {
 public:
  ScratchDir() {
    std::string tmpl = (fs::temp_directory_path() / "vntx-test-XXXXXX").string();
    std::vector<char> buf(tmpl.begin(), tmpl.end());
    buf.push_back('\0');
    char* made = ::mkdtemp(buf.data());
    if (made == nullptr) std::abort();
    path_ = made;
  }
  ~ScratchDir() {
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;
  const fs::path& path() const { return path_; }
  std::string str() const { return path_.string(); }
  fs::path operator/(const std::string& rel) const { return path_ / rel; }

 private:
  fs::path path_;
};

inline void WriteFile(const fs::path& p, const std::string& data) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << data;
}
inline std::string ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}
template <class Rec>
void WriteRecords(const fs::path& p, const std::vector<Rec>& recs, std::size_t extra = 0) {
  std::string data;
  for (const auto& r : recs) data.append(reinterpret_cast<const char*>(r.raw.data()), r.raw.size());
  data.append(extra, '\x5A');
  WriteFile(p, data);
}

struct RunResult {
  int exitCode = -1;
  std::string out;
  std::string err;
};

// Runs VNTX_BIN_DIR/<program> in cwd. `env` entries are set (an empty value
// unsets); `input` is the program's standard input (empty: /dev/null).
inline RunResult RunTool(const std::string& program, const std::vector<std::string>& args, const fs::path& cwd,
                     const std::map<std::string, std::string>& env = {}, const std::string& input = {}) {
  fs::path io = fs::temp_directory_path() / ("vntx-run-" + std::to_string(::getpid()));
  fs::create_directories(io);
  fs::path inFile = io / "in", outFile = io / "out", errFile = io / "err";
  WriteFile(inFile, input);
  std::string exe = std::string(VNTX_BIN_DIR) + "/" + program;
  pid_t pid = ::fork();
  if (pid == 0) {
    if (::chdir(cwd.c_str()) != 0) ::_exit(126);
    for (const auto& [k, v] : env) {
      if (v.empty())
        ::unsetenv(k.c_str());
      else
        ::setenv(k.c_str(), v.c_str(), 1);
    }
    int in = ::open(input.empty() ? "/dev/null" : inFile.c_str(), O_RDONLY);
    int out = ::open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int err = ::open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ::dup2(in, 0);
    ::dup2(out, 1);
    ::dup2(err, 2);
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(exe.c_str()));
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execv(exe.c_str(), argv.data());
    ::_exit(127);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  RunResult r;
  r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  r.out = ReadFile(outFile);
  r.err = ReadFile(errFile);
  fs::remove_all(io);
  return r;
}

}  // namespace vntx::testkit

namespace vntx::testkit {

// `command` for a tmux pane (vntx::testing::TmuxSession): the pane shows
// "[exit N]" when the program ends and stays open, so its last screen can
// still be read.
inline std::string PaneCommand(const std::string& command) {
  return "stty sane; " + command + "; echo \"[exit $?]\"; exec sleep 600";
}

}  // namespace vntx::testkit
