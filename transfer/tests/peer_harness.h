// Runs FERRIX against a peer program over a socket pair: FERRIX on one end
// as its standard input and output (VNTX_PORT_1=stdio), the peer on the
// other, each in its own directory and without a controlling terminal.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/tempdir.h"

namespace vntx::transfer::testing {

namespace fs = std::filesystem;

inline std::string BinDir() { return VNTX_BIN_DIR; }
inline std::string ToolDir() { return std::string(VNTX_BIN_DIR) + "/../tools"; }

struct Program {
  std::vector<std::string> argv;
  std::string cwd;
  std::vector<std::string> env;  // extra NAME=value
};

struct PairResult {
  int ferrixStatus = -1;
  int peerStatus = -1;
  bool timedOut = false;
  std::string ferrixErr;
  std::string peerErr;
};

inline std::string ReadText(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

inline void WriteText(const fs::path& p, const std::string& text) {
  std::ofstream out(p, std::ios::binary);
  out << text;
}

inline std::string RandomBytes(std::size_t n, unsigned seed) {
  std::mt19937 rng(seed);
  std::string s(n, '\0');
  for (auto& c : s) c = static_cast<char>(rng() & 0xFF);
  return s;
}

inline void SetMtime(const fs::path& p, time_t t) {
  timespec ts[2];
  ts[0].tv_sec = ts[1].tv_sec = t;
  ts[0].tv_nsec = ts[1].tv_nsec = 0;
  utimensat(AT_FDCWD, p.c_str(), ts, 0);
}

inline time_t Mtime(const fs::path& p) {
  struct stat st {};
  stat(p.c_str(), &st);
  return st.st_mtime;
}

inline pid_t Spawn(const Program& prog, int fd, const std::string& errFile) {
  pid_t pid = fork();
  if (pid == 0) {
    setsid();  // no controlling terminal: FERRIX runs silently
    if (chdir(prog.cwd.c_str()) != 0) _exit(126);
    dup2(fd, 0);
    dup2(fd, 1);
    int err = open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (err >= 0) dup2(err, 2);
    for (int f = 3; f < 256; ++f) close(f);
    setenv("TZ", "UTC", 1);
    for (const auto& e : prog.env) putenv(const_cast<char*>(e.c_str()));
    std::vector<char*> args;
    for (const auto& a : prog.argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    _exit(127);
  }
  return pid;
}

// FERRIX and its peer, started and not yet waited for: a test may act on
// them while they run (signals), then waits with Finish.
struct StartedPair {
  pid_t ferrix = -1;
  pid_t peer = -1;
  std::string ferrErr, peerErr;
};

inline StartedPair StartPair(const Program& ferrix, const Program& peer) {
  StartedPair s;
  int sp[2];
  if (socketpair(AF_UNIX, SOCK_STREAM, 0, sp) != 0) return s;
  s.ferrErr = ferrix.cwd + "/.ferrix.err";
  s.peerErr = peer.cwd + "/.peer.err";
  Program f = ferrix;
  bool hasPort = false;
  for (const auto& e : f.env) hasPort = hasPort || e.rfind("VNTX_PORT_1=", 0) == 0;
  if (!hasPort) f.env.push_back("VNTX_PORT_1=stdio");
  s.ferrix = Spawn(f, sp[0], s.ferrErr);
  s.peer = Spawn(peer, sp[1], s.peerErr);
  close(sp[0]);
  close(sp[1]);
  return s;
}

// Waits for both to end (killing them after timeoutSec).
inline PairResult Finish(const StartedPair& s, int timeoutSec = 120) {
  PairResult r;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSec);
  bool fDone = false, pDone = false;
  while (!fDone || !pDone) {
    int st = 0;
    if (!fDone && waitpid(s.ferrix, &st, WNOHANG) == s.ferrix) {
      fDone = true;
      r.ferrixStatus = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
    }
    if (!pDone && waitpid(s.peer, &st, WNOHANG) == s.peer) {
      pDone = true;
      r.peerStatus = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
    }
    if (std::chrono::steady_clock::now() > deadline) {
      r.timedOut = true;
      if (!fDone) kill(s.ferrix, SIGKILL);
      if (!pDone) kill(s.peer, SIGKILL);
    }
    if (!fDone || !pDone) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  r.ferrixErr = ReadText(s.ferrErr);
  r.peerErr = ReadText(s.peerErr);
  fs::remove(s.ferrErr);
  fs::remove(s.peerErr);
  return r;
}

// Runs both and waits for both to end (killing them after timeoutSec).
inline PairResult RunPair(const Program& ferrix, const Program& peer, int timeoutSec = 120) {
  StartedPair s = StartPair(ferrix, peer);
  if (s.ferrix < 0) return PairResult{};
  return Finish(s, timeoutSec);
}

// Waits until `done` holds, up to timeoutSec; false on timeout.
template <typename Pred>
bool WaitUntil(Pred done, int timeoutSec = 30) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSec);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

// A fresh directory under the system's temporary directory.
struct TempDir : vntx::testing::PathTempDir {
  TempDir() : PathTempDir("ferrix") {}
};

// The BBS side's directory and the caller's, in one scratch directory, and
// the transfer file on the BBS side.
struct Dirs {
  TempDir tmp;
  fs::path bbs = tmp / "bbs";
  fs::path peer = tmp / "peer";
  Dirs() {
    fs::create_directories(bbs);
    fs::create_directories(peer);
  }
  void Request(const std::string& text) const { WriteText(bbs / "VNTXFILE.$$$", text); }
  std::string Result() const { return ReadText(bbs / "VNTXFILE.$$$"); }
};

}  // namespace vntx::transfer::testing

namespace vntx::transfer::testing {

// Runs FERRIX on its own, standard input from /dev/null, standard output and
// error collected; returns the exit status.
inline int RunFerrixAlone(const fs::path& dir, std::vector<std::string> env, std::string* out, std::string* err) {
  std::string outFile = dir.string() + "/.out", errFile = dir.string() + "/.err";
  pid_t pid = fork();
  if (pid == 0) {
    setsid();
    if (chdir(dir.c_str()) != 0) _exit(126);
    int in = open("/dev/null", O_RDONLY);
    dup2(in, 0);
    int o = open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(o, 1);
    int e = open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(e, 2);
    for (auto& v : env) putenv(v.data());
    std::string bin = BinDir() + "/FERRIX";
    execl(bin.c_str(), bin.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  int st = 0;
  waitpid(pid, &st, 0);
  *out = ReadText(outFile);
  *err = ReadText(errFile);
  fs::remove(outFile);
  fs::remove(errFile);
  return WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
}

}  // namespace vntx::transfer::testing
