// Test helpers: a scratch BBS system for the node manager, and nodesim run
// as a process on a free loopback port.
#pragma once

#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "records/config.h"
#include "records/nodes.h"
#include "tests/support/tempdir.h"

namespace vntx::nodemgr::testing {

// Binding to port 0 makes the system choose a free port, and getsockname tells which one. The
// socket is closed again so that nodesim can bind the port itself.
inline int FreePort() {
  int s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t len = sizeof a;
  getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
  close(s);
  return ntohs(a.sin_port);
}

// A real connection that is closed at once, so the listening program sees a caller who sends
// nothing.
inline bool CanConnect(int port) {
  int s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<std::uint16_t>(port));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bool ok = connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
  close(s);
  return ok;
}

// Asks every 20 ms and once more after the deadline, so a condition that came true during the last
// sleep still counts. The steady clock keeps the timeout independent of changes to the system
// time.
template <class Pred>
bool WaitUntil(Pred p, int timeoutMs = 10000) {
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (std::chrono::steady_clock::now() < end) {
    if (p()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return p();
}

// nodesim --node N --listen 127.0.0.1:<free> --log <dir>/nodesim.log [extra...]
class NodeSim {
 public:
  NodeSim(int node, std::vector<std::string> extra = {}) : node_(node), port_(FreePort()) {
    log_ = dir_ / "nodesim.log";
    std::vector<std::string> args = {std::string(VNTX_BIN_DIR) + "/nodesim", "--node", std::to_string(node),
                                     "--listen", "127.0.0.1:" + std::to_string(port_), "--log", log_};
    // "@pw" stands for the path of the password file, which a test cannot know before the scratch
    // directory exists.
    for (auto& e : extra) args.push_back(e == "@pw" ? dir_ / "pw" : e);
    dir_.Write("pw", "Secret\n");
    // The arguments and the password file are ready before the fork, so the child has nothing left
    // to do but build argv and start nodesim.
    pid_ = fork();
    if (pid_ == 0) {
      std::vector<char*> argv;
      for (auto& a : args) argv.push_back(a.data());
      argv.push_back(nullptr);
      execv(argv[0], argv.data());
      // Reached only when execv fails. _exit leaves without running the test program's exit
      // handlers or flushing its buffers a second time.
      _exit(127);
    }
    // Returns as soon as the port answers, or after 10 seconds at the latest.
    WaitUntil([&] { return CanConnect(port_); });
  }
  ~NodeSim() {
    kill(pid_, SIGTERM);
    // Waiting collects the child and makes sure it has ended before dir_ is removed with its log.
    waitpid(pid_, nullptr, 0);
  }
  int port() const { return port_; }
  std::string Log() const { return dir_.Read("nodesim.log"); }
  bool LogHas(const std::string& s, int timeoutMs = 10000) const {
    return WaitUntil([&] { return Log().find(s) != std::string::npos; }, timeoutMs);
  }
  // Counts places where `line` is followed by a line end, so a longer line that ends in the same
  // text counts too. `line` must not be empty, since the search moves on by its length.
  int Count(const std::string& line) const {
    std::string l = Log();
    int n = 0;
    for (std::size_t p = 0; (p = l.find(line + "\n", p)) != std::string::npos; p += line.size()) ++n;
    return n;
  }

 private:
  vntx::testing::TempDir dir_{"nodesim"};
  int node_;
  int port_;
  std::string log_;
  pid_t pid_ = -1;
};

// A system directory with VCONFIG.BBS pointing at NODES/ below it, a
// VUSERON.BBS of `nodes` records and VNETMGR.CFG.
class SystemDir {
 public:
  // With nodes = 0 the status file exists but is empty. The editor command may have at most 127
  // characters, the room left after the length byte in its 128-byte record.
  explicit SystemDir(int nodes = 25, std::string editor = "true") {
    std::filesystem::create_directories(dir_ / "NODES");
    ExtConfig ext;
    ext.SetNodePath(dir_ / "NODES");
    WriteRec("VCONFIG.BBS", ext);
    std::string status;
    // Records are laid end to end in node order, so node n is record n - 1.
    for (int n = 1; n <= nodes; ++n) status += Raw(NodeRecord(n));
    dir_.Write("NODES/VUSERON.BBS", status);
    std::string cfg(128, '\0');
    cfg[0] = static_cast<char>(editor.size());
    cfg.replace(1, editor.size(), editor);
    dir_.Write("VNETMGR.CFG", cfg);
  }
  // A fixed cast that the screen tests count on: node 1 is down, 3 is in chat, 4 is downloading,
  // and the others wait for a call.
  static NodeStatusRecord NodeRecord(int n) {
    NodeStatusRecord r;
    switch (n) {
      case 1: r.SetNodeFlags(0); break;
      case 3:
        r.SetNodeFlags(NodeStatusRecord::kUserOnline);
        r.SetOnlineName("Ann Example");
        r.SetOnlineLocation("Springfield");
        r.SetNodeActivity(10);
        r.SetChatNumber(2);
        r.SetOnlineSpeed(2400);
        break;
      case 4:
        r.SetNodeFlags(0x05);
        r.SetOnlineName("Bob Sample");
        r.SetOnlineLocation("Shelbyville");
        r.SetNodeActivity(1);
        r.SetOnlineSpeed(14400);
        break;
      default: r.SetNodeFlags(NodeStatusRecord::kWaitingForCall); break;
    }
    return r;
  }
  template <class Rec>
  static std::string Raw(const Rec& r) {
    return std::string(reinterpret_cast<const char*>(r.raw.data()), r.raw.size());
  }
  template <class Rec>
  void WriteRec(const std::string& name, const Rec& r) {
    dir_.Write(name, Raw(r));
  }
  // Ends in "/", as NodeManagerPaths expects of systemDir.
  std::string path() const { return dir_.path() + "/"; }
  const vntx::testing::TempDir& dir() const { return dir_; }

 private:
  vntx::testing::TempDir dir_{"vnetmgr"};
};

}  // namespace vntx::nodemgr::testing
