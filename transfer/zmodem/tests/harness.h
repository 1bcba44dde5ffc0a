// Shared pieces of the Zmodem tests: temporary directories, socket pairs,
// one side of a transfer run in-process, and peers run as child processes.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <poll.h>

#include <atomic>
#include <chrono>
#include <deque>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "support/tempdir.h"
#include "transfer/line.h"
#include "transfer/screen.h"
#include "transfer/session.h"

extern char** environ;

namespace vntx::transfer::zmodem::testing {

namespace fs = std::filesystem;

using vntx::testing::TempDir;

struct SocketPair {
  int fd[2] = {-1, -1};
  SocketPair() {
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fd) != 0) std::abort();
  }
  ~SocketPair() {
    for (int f : fd)
      if (f >= 0) close(f);
  }
};

inline std::string RandomBytes(std::size_t n, unsigned seed) {
  std::mt19937 gen(seed);
  std::string s(n, '\0');
  for (auto& c : s) c = static_cast<char>(gen() & 0xFF);
  return s;
}

inline void WriteFile(const std::string& path, const std::string& data) {
  std::ofstream(path, std::ios::binary) << data;
}

inline std::string ReadFile(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), {});
}

inline void SetMtime(const std::string& path, std::time_t t) {
  timespec ts[2] = {{t, 0}, {t, 0}};
  utimensat(AT_FDCWD, path.c_str(), ts, 0);
}

inline std::time_t Mtime(const std::string& path) {
  struct stat st {};
  stat(path.c_str(), &st);
  return st.st_mtime;
}

// A screen that also keeps every message shown in the message area
// (rows 18 to 20), one message a line.
class RecordingScreen : public CellScreen {
 public:
  void ScrollUp(int left, int top, int right, int bottom, std::uint8_t attr) override {
    CellScreen::ScrollUp(left, top, right, bottom, attr);
    if (top == 18) log_ += "\n";
  }
  void Put(int col, int row, std::uint8_t attr, std::string_view text) override {
    CellScreen::Put(col, row, attr, text);
    if (row == 20) log_ += text;
  }
  const std::string& log() const { return log_; }

 private:
  std::string log_;
};

// One end of a transfer inside this process.
struct Side {
  explicit Side(int fd, unsigned speed = 38400)
      : line(MakeFdLine(fd, fd, {})), session(*line, screen, speed, 1) {
    line->SetConnectSpeed(speed);
  }
  // Everything the status window's message area showed, one message a line.
  std::string Messages() const { return screen.log(); }
  std::unique_ptr<Line> line;
  RecordingScreen screen;
  Session session;
};

// A child process on one end of a socket pair (stdin and stdout).
class Child {
 public:
  Child(const std::vector<std::string>& argv, int fd, const std::string& cwd,
        const std::string& log = "/dev/null", const std::vector<std::string>& env = {}) {
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    std::vector<std::string> envText;
    for (char** e = environ; *e; ++e) envText.emplace_back(*e);
    envText.insert(envText.end(), env.begin(), env.end());
    std::vector<char*> envp;
    for (auto& e : envText) envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    // A session of its own: no controlling terminal to draw on or read.
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, fd, 0);
    posix_spawn_file_actions_adddup2(&fa, fd, 1);
    posix_spawn_file_actions_addopen(&fa, 2, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    posix_spawn_file_actions_addchdir_np(&fa, cwd.c_str());
    if (posix_spawnp(&pid_, args[0], &fa, &attr, args.data(), envp.data()) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&fa);
    posix_spawnattr_destroy(&attr);
  }
  ~Child() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }
  // Exit status, or -1 when it had to be killed after `seconds`.
  int Wait(int seconds = 120) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (pid_ > 0) {
      int st = 0;
      pid_t r = waitpid(pid_, &st, WNOHANG);
      if (r == pid_) {
        pid_ = -1;
        return WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
      }
      if (std::chrono::steady_clock::now() > end) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
        return -1;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return -1;
  }
  void Kill() {
    if (pid_ > 0) kill(pid_, SIGKILL);
  }
  pid_t pid() const { return pid_; }

 private:
  pid_t pid_ = -1;
};

// Changes bytes passing one way through a relay: appends what goes on
// for `in` to `out`.
using Transform = std::function<void(const char* in, std::size_t n, std::string& out)>;

// A middle-man between two sockets. Counts what passes each way and can
// cut the line after a number of bytes have gone from `a` to `b` or from
// `b` to `a` (both sockets are then shut down, as a dropped carrier), and
// change what passes (telnet, line faults).
class Relay {
 public:
  struct Options {
    std::uint64_t cutAtoB = UINT64_MAX;
    std::uint64_t cutBtoA = UINT64_MAX;
    Transform aToB;
    Transform bToA;
    std::string greetA;  // sent to `a` first
  };
  Relay(int a, int b, std::uint64_t cutAtoB = UINT64_MAX, std::uint64_t cutBtoA = UINT64_MAX)
      : Relay(a, b, Options{cutAtoB, cutBtoA, {}, {}, {}}) {}
  Relay(int a, int b, Options o) : a_(a), b_(b), o_(std::move(o)), thread_([this] { Loop(); }) {}
  ~Relay() { Stop(); }
  void Stop() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
  }
  std::uint64_t aToB() const { return aToB_; }
  std::uint64_t bToA() const { return bToA_; }

 private:
  void Loop() {
    if (!o_.greetA.empty()) WriteAll(a_, o_.greetA.data(), o_.greetA.size());
    std::vector<char> buf(1 << 16);
    std::string changed;
    while (!stop_) {
      pollfd p[2] = {{a_, POLLIN, 0}, {b_, POLLIN, 0}};
      if (poll(p, 2, 50) <= 0) continue;
      for (int i = 0; i < 2; ++i) {
        if (!(p[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
        const int from = i == 0 ? a_ : b_;
        const int to = i == 0 ? b_ : a_;
        std::atomic<std::uint64_t>& count = i == 0 ? aToB_ : bToA_;
        const std::uint64_t cut = i == 0 ? o_.cutAtoB : o_.cutBtoA;
        const Transform& change = i == 0 ? o_.aToB : o_.bToA;
        const std::size_t room = static_cast<std::size_t>(std::min<std::uint64_t>(buf.size(), cut - count));
        const ssize_t n = room == 0 ? 0 : read(from, buf.data(), room);
        if (n > 0) {
          const auto len = static_cast<std::size_t>(n);
          if (change) {
            changed.clear();
            change(buf.data(), len, changed);
            WriteAll(to, changed.data(), changed.size());
          } else {
            WriteAll(to, buf.data(), len);
          }
          count += len;
        }
        if (n <= 0 || count >= cut) {
          shutdown(a_, SHUT_RDWR);
          shutdown(b_, SHUT_RDWR);
          return;
        }
      }
    }
  }
  static void WriteAll(int fd, const char* p, std::size_t n) {
    while (n > 0) {
      const ssize_t w = send(fd, p, n, MSG_NOSIGNAL);
      if (w <= 0) return;
      p += w;
      n -= static_cast<std::size_t>(w);
    }
  }
  int a_, b_;
  Options o_;
  std::atomic<std::uint64_t> aToB_{0}, bToA_{0};
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

// A noisy moment on the line: every `every`-th byte is changed and every
// `drop`-th one lost, `limit` faults in all.
inline Transform LineFaults(std::size_t every, std::size_t drop, int limit = 4) {
  auto n = std::make_shared<std::size_t>(0);
  auto left = std::make_shared<int>(limit);
  return [n, left, every, drop](const char* in, std::size_t len, std::string& out) {
    for (std::size_t i = 0; i < len; ++i) {
      ++*n;
      if (*left > 0 && drop && *n % drop == 0) {
        --*left;
        continue;
      }
      const bool flip = *left > 0 && every && *n % every == 0;
      if (flip) --*left;
      out.push_back(flip ? static_cast<char>(in[i] ^ 0x5A) : in[i]);
    }
  };
}

}  // namespace vntx::transfer::zmodem::testing
