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
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "transfer/line.h"
#include "transfer/screen.h"
#include "transfer/session.h"

extern char** environ;

namespace vntx::transfer::zmodem::testing {

namespace fs = std::filesystem;

class TempDir {
 public:
  TempDir() {
    std::string t = (fs::temp_directory_path() / "zmtestXXXXXX").string();
    path_ = mkdtemp(t.data());
  }
  ~TempDir() {
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  const std::string& path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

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
        const std::string& log = "/dev/null") {
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, fd, 0);
    posix_spawn_file_actions_adddup2(&fa, fd, 1);
    posix_spawn_file_actions_addopen(&fa, 2, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    posix_spawn_file_actions_addchdir_np(&fa, cwd.c_str());
    if (posix_spawnp(&pid_, args[0], &fa, nullptr, args.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&fa);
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

// A middle-man between two sockets. Counts what passes each way and can
// cut the line after a number of bytes have gone from `a` to `b` or from
// `b` to `a` (both sockets are then shut down, as a dropped carrier).
class Relay {
 public:
  Relay(int a, int b, std::uint64_t cutAtoB = UINT64_MAX, std::uint64_t cutBtoA = UINT64_MAX)
      : a_(a), b_(b), cutAtoB_(cutAtoB), cutBtoA_(cutBtoA), thread_([this] { Loop(); }) {}
  ~Relay() { Stop(); }
  void Stop() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
  }
  std::uint64_t aToB() const { return aToB_; }
  std::uint64_t bToA() const { return bToA_; }

 private:
  void Loop() {
    std::vector<char> buf(1 << 16);
    while (!stop_) {
      pollfd p[2] = {{a_, POLLIN, 0}, {b_, POLLIN, 0}};
      if (poll(p, 2, 50) <= 0) continue;
      for (int i = 0; i < 2; ++i) {
        if (!(p[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
        const int from = i == 0 ? a_ : b_;
        const int to = i == 0 ? b_ : a_;
        std::atomic<std::uint64_t>& count = i == 0 ? aToB_ : bToA_;
        const std::uint64_t cut = i == 0 ? cutAtoB_ : cutBtoA_;
        const std::size_t room = static_cast<std::size_t>(std::min<std::uint64_t>(buf.size(), cut - count));
        const ssize_t n = room == 0 ? 0 : read(from, buf.data(), room);
        if (n <= 0 || count + static_cast<std::uint64_t>(n) >= cut) {
          if (n > 0) {
            WriteAll(to, buf.data(), static_cast<std::size_t>(n));
            count += static_cast<std::uint64_t>(n);
          }
          shutdown(a_, SHUT_RDWR);
          shutdown(b_, SHUT_RDWR);
          return;
        }
        WriteAll(to, buf.data(), static_cast<std::size_t>(n));
        count += static_cast<std::uint64_t>(n);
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
  std::uint64_t cutAtoB_, cutBtoA_;
  std::atomic<std::uint64_t> aToB_{0}, bToA_{0};
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

}  // namespace vntx::transfer::zmodem::testing
