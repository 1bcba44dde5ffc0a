// A private tmux server for end-to-end tests of full-screen programs: runs
// a command in a pane (80x25 unless told), types keys with send-keys and
// reads the screen with capture-pane. Each session has its own socket (-L)
// and its server is killed when the object goes away.
#pragma once

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

namespace vntx::testing {

inline std::string RunCapture(const std::string& cmd) {
  std::string out;
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return out;
  char buf[4096];
  std::size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  pclose(p);
  return out;
}

inline std::string ShellQuote(const std::string& s) {
  std::string q = "'";
  for (char c : s) {
    if (c == '\'') q += "'\\''";
    else q += c;
  }
  return q + "'";
}

inline bool HaveTmux() { return std::system("tmux -V >/dev/null 2>&1") == 0; }

class TmuxSession {
 public:
  // `command` runs under sh in the pane, started in `cwd` if one is given;
  // the pane stays after it ends so its last screen can still be read.
  explicit TmuxSession(const std::string& command, int cols = 80, int rows = 25,
                       const std::string& cwd = {}) {
    static int counter = 0;
    socket_ = "vntx-test-" + std::to_string(getpid()) + "-" + std::to_string(++counter);
    std::string dir = cwd.empty() ? std::string() : "-c " + ShellQuote(cwd) + " ";
    Tmux("-f /dev/null new-session -d " + dir + "-x " + std::to_string(cols) + " -y " +
         std::to_string(rows) + " " + ShellQuote("exec sh -c " + ShellQuote(command)));
    ok_ = !Tmux("list-sessions").empty();
    Tmux("set-option -g remain-on-exit on");
    Tmux("set-option -g window-size manual");
  }
  ~TmuxSession() { Tmux("kill-server"); }
  TmuxSession(const TmuxSession&) = delete;
  TmuxSession& operator=(const TmuxSession&) = delete;

  // Whether the server and its session came up.
  bool ok() const { return ok_; }

  std::string Tmux(const std::string& args) const {
    return RunCapture("tmux -u -L " + socket_ + " " + args + " 2>/dev/null");
  }
  // Key names as send-keys takes them ("Enter", "C-x", "F1"; several at once).
  void Keys(const std::string& keys) const { Tmux("send-keys " + keys); }
  // Text typed as it stands.
  void Literal(const std::string& text) const { Tmux("send-keys -l " + ShellQuote(text)); }
  std::string Screen() const { return Tmux("capture-pane -p"); }
  std::string Format(const std::string& f) const {
    std::string s = Tmux("display-message -p " + ShellQuote(f));
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
    return s;
  }
  // Polls the pane until the text shows (generous: CI machines are busy).
  bool WaitFor(const std::string& text, int timeoutMs = 20000) const {
    return Poll([&] { return Screen().find(text) != std::string::npos; }, timeoutMs);
  }
  bool WaitForGone(const std::string& text, int timeoutMs = 20000) const {
    return Poll([&] { return Screen().find(text) == std::string::npos; }, timeoutMs);
  }

 private:
  template <class Pred>
  static bool Poll(Pred done, int timeoutMs) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (std::chrono::steady_clock::now() < end) {
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }

  std::string socket_;
  bool ok_ = false;
};

}  // namespace vntx::testing
