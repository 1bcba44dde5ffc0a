// A program running in a real terminal: a detached tmux session of 80 x 25
// on a private server socket, driven with send-keys and read with
// capture-pane.
#pragma once

#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

namespace vntx::useredit::testing {

inline std::string Shell(const std::string& cmd) {
  std::string out;
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return out;
  std::array<char, 4096> buf;
  std::size_t n;
  while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) out.append(buf.data(), n);
  pclose(p);
  return out;
}

inline bool HaveTmux() { return std::system("tmux -V >/dev/null 2>&1") == 0; }

class TmuxSession {
 public:
  // Runs `command` (a shell command line) in `dir`.
  TmuxSession(const std::string& dir, const std::string& command)
      : socket_("vntxuser-test-" + std::to_string(getpid())) {
    std::string cmd = Tmux() + " new-session -d -s main -x 80 -y 25 \"cd '" + dir + "' && " + command +
                      "; echo EXITED $?; sleep 600\"";
    ok_ = std::system(cmd.c_str()) == 0;
  }
  ~TmuxSession() { std::system((Tmux() + " kill-server >/dev/null 2>&1").c_str()); }
  bool ok() const { return ok_; }

  void Keys(const std::string& keys) { std::system((Tmux() + " send-keys -t main " + keys).c_str()); }
  std::string Screen() { return Shell(Tmux() + " capture-pane -p -t main"); }
  // Waits until the screen shows `text`; generous for a loaded machine.
  bool WaitFor(const std::string& text, int seconds = 20) {
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < until) {
      if (Screen().find(text) != std::string::npos) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }

 private:
  std::string Tmux() const { return "tmux -L " + socket_ + " -f /dev/null"; }
  std::string socket_;
  bool ok_ = false;
};

}  // namespace vntx::useredit::testing
