// A private tmux server for end-to-end tests of full-screen programs: runs
// a command in an 80x25 pane, types keys with send-keys and reads the
// screen with capture-pane. Each session has its own socket (-L) and the
// server is killed when the object goes away.
#pragma once

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <unistd.h>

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
  // `command` runs under sh in the pane; the pane stays after it ends.
  explicit TmuxSession(const std::string& command, int cols = 80, int rows = 25) {
    static int counter = 0;
    socket_ = "vntx-test-" + std::to_string(getpid()) + "-" + std::to_string(++counter);
    Tmux("-f /dev/null new-session -d -x " + std::to_string(cols) + " -y " +
         std::to_string(rows) + " " + ShellQuote("exec sh -c " + ShellQuote(command)));
    Tmux("set-option -g remain-on-exit on");
    Tmux("set-option -g window-size manual");
  }
  ~TmuxSession() { Tmux("kill-server"); }

  std::string Tmux(const std::string& args) const {
    return RunCapture("tmux -u -L " + socket_ + " " + args + " 2>/dev/null");
  }
  void Keys(const std::string& keys) const { Tmux("send-keys " + keys); }
  void Literal(const std::string& text) const { Tmux("send-keys -l " + ShellQuote(text)); }
  std::string Screen() const { return Tmux("capture-pane -p"); }
  std::string Format(const std::string& f) const {
    std::string s = Tmux("display-message -p " + ShellQuote(f));
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
    return s;
  }
  // Polls the pane until the text shows (generous: CI machines are busy).
  bool WaitFor(const std::string& text, int timeoutMs = 20000) const {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (std::chrono::steady_clock::now() < end) {
      if (Screen().find(text) != std::string::npos) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }
  bool WaitForGone(const std::string& text, int timeoutMs = 20000) const {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (std::chrono::steady_clock::now() < end) {
      if (Screen().find(text) == std::string::npos) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }

 private:
  std::string socket_;
};

}  // namespace vntx::testing
