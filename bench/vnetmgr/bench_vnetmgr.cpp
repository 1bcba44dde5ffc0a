// VNETMGR's remote control and node list, measured.
//
//   bench_vnetmgr [screens] [rounds]
//
// 1. A node (a child process) streams 50-line screens over loopback as fast
//    as they are taken. Screens per second through VNETMGR's take-over path
//    (sessions, checks, the screen model, headless terminal) against a plain
//    reader of the same stream (a session receiving the messages and
//    nothing else). Goal: at least 0.5x.
// 2. The same node sending 10 unchanged screens a second: the CPU the
//    take-over uses, in percent of one core. Goal: at most 1 %.
// 3. The node list left alone for 6 seconds (one redraw at 5 s): its CPU.
//    Goal: none to speak of.
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "bench/support/benchkit.h"
#include "console/windows.h"
#include "nodelist.h"
#include "platform/clock.h"
#include "platform/headless.h"
#include "platform/netbios.h"
#include "records/nodes.h"
#include "remote.h"
#include "settings.h"
#include "tests/support/tempdir.h"

namespace nb = vntx::netbios;
using namespace vntx;
using namespace vntx::nodemgr;

namespace {

constexpr int kRows = 50;

double Seconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// The streaming node: answers the command call (no password) and sends
// state + screen pairs on every screen call, `perSecond` a second (0: as
// fast as the manager takes them), until the manager hangs up.
void NodeProcess(int listenFd, int perSecond) {
  std::string state(7, '\0');
  state[0] = 10;
  state[1] = 5;
  state[2] = 0x07;
  state[3] = 0x06;
  state[6] = kRows - 1;
  std::string screen;
  for (int i = 0; i < kRows * 80; ++i) {
    screen += static_cast<char>('A' + i % 26);
    screen += static_cast<char>(0x07 + (i % 7) * 16);
  }
  std::string pair = nb::PacketHeader(0, state.size()) + state + nb::PacketHeader(0, screen.size()) + screen;
  std::vector<int> cmdConns;
  for (;;) {
    int c = accept(listenFd, nullptr, nullptr);
    if (c < 0) continue;
    char buf[256];
    ssize_t n = recv(c, buf, sizeof buf, 0);
    if (n < 72) {
      close(c);
      continue;
    }
    std::string called = nb::DecodeName(std::string_view(buf + 4, 34)).value_or("");
    std::string ok = nb::PacketHeader(nb::packet::kPositive, 0);
    send(c, ok.data(), ok.size(), MSG_NOSIGNAL);
    if (called.rfind("SNOOPERCH1", 0) == 0) {
      recv(c, buf, sizeof buf, 0);  // 05h
      std::string no = nb::PacketHeader(0, 1) + std::string(1, '\0');
      send(c, no.data(), no.size(), MSG_NOSIGNAL);
      cmdConns.push_back(c);  // kept open; keys are not part of this measure
      continue;
    }
    auto next = std::chrono::steady_clock::now();
    while (send(c, pair.data(), pair.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(pair.size())) {
      if (perSecond > 0) {
        next += std::chrono::microseconds(1000000 / perSecond);
        std::this_thread::sleep_until(next);
      }
    }
    close(c);
    for (int x : cmdConns) close(x);
    cmdConns.clear();
  }
}

struct Node {
  pid_t pid = -1;
  int port = 0;
  explicit Node(int perSecond) {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    listen(fd, 8);
    socklen_t len = sizeof a;
    getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    port = ntohs(a.sin_port);
    pid = fork();
    if (pid == 0) {
      NodeProcess(fd, perSecond);
      _exit(0);
    }
    close(fd);
  }
  ~Node() {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
  }
};

double PlainReader(int port, int screens) {
  nb::Session cmd, scr;
  cmd.Call("127.0.0.1", port, "SNOOPERCH11", "MANAGERCH1", 5000);
  std::string m;
  cmd.Send("\x05");
  cmd.Receive(&m, 5000, 1);
  double t0 = Seconds();
  scr.Call("127.0.0.1", port, "SNOOPERCH01", "MANAGERCH0", 5000);
  for (int i = 0; i < screens; ++i) {
    if (scr.Receive(&m, 5000) != nb::Result::kOk || scr.Receive(&m, 5000) != nb::Result::kOk) break;
  }
  return screens / (Seconds() - t0);
}

// Screens per second and CPU seconds of a take-over that ends after
// `screens` screens.
std::pair<double, double> TakeOver(int port, int screens) {
  RemoteSettings s;
  s.nodes[1] = {"127.0.0.1", port};
  RemoteControl rc(s);
  int seen = 0;
  rc.SetScreenHook([&] { return ++seen >= screens; });
  auto* t = new HeadlessTerminal;
  InstallTerminal(std::unique_ptr<TerminalBackend>(t));
  TheScreen().SetRows(25);
  t->OnEmpty([] { return false; });
  double cpu0 = bench::SelfCpu(), t0 = Seconds();
  rc.TakeOver(1);
  double wall = Seconds() - t0, cpu = bench::SelfCpu() - cpu0;
  InstallTerminal(nullptr);
  return {seen / wall, cpu / wall};
}

// A terminal that nobody types on: waits really sleep, and after `idleMs`
// the sysop leaves with Esc.
class IdleTerminal : public TerminalBackend {
 public:
  explicit IdleTerminal(int idleMs) : end_(MonotonicMs() + static_cast<std::uint64_t>(idleMs)) {}
  void Present(const Screen&) override {}
  void Wait(int timeoutMs) override {
    std::uint64_t now = MonotonicMs();
    int left = now >= end_ ? 0 : static_cast<int>(end_ - now);
    int t = timeoutMs < 0 || timeoutMs > left ? left : timeoutMs;
    ++wakeups;
    poll(nullptr, 0, t);
  }
  std::optional<InputEvent> NextEvent() override {
    if (MonotonicMs() < end_ || left_) return std::nullopt;
    left_ = true;
    return InputEvent::Key(0x1B);
  }
  std::uint16_t ShiftFlags() override { return 0; }
  int wakeups = 0;

 private:
  std::uint64_t end_;
  bool left_ = false;
};

double IdleNodeList(int* wakeups) {
  testing::TempDir dir("bench-vnetmgr");
  std::string status;
  NodeStatusRecord r;
  r.SetNodeFlags(NodeStatusRecord::kWaitingForCall);
  for (int i = 0; i < 25; ++i) status.append(reinterpret_cast<const char*>(r.raw.data()), r.raw.size());
  dir.Write("VUSERON.BBS", status);
  NodeManagerPaths p{dir.path() + "/", dir.path() + "/", dir.path()};
  auto* t = new IdleTerminal(6000);
  InstallTerminal(std::unique_ptr<TerminalBackend>(t));
  NodeList list(p, RecordFile<NodeStatusRecord>(File::Open(dir / "VUSERON.BBS", OpenMode::kRead)), nullptr, {});
  double cpu0 = bench::SelfCpu(), t0 = Seconds();
  list.Run();
  double wall = Seconds() - t0, cpu = bench::SelfCpu() - cpu0;
  *wakeups = t->wakeups;
  InstallTerminal(nullptr);
  return cpu / wall;
}

}  // namespace

int main(int argc, char** argv) {
  int screens = argc > 1 ? std::atoi(argv[1]) : 2000;
  int rounds = argc > 2 ? std::atoi(argv[2]) : 3;
  setvbuf(stdout, nullptr, _IOLBF, 0);
  setenv("VNTX_SOUND", "off", 1);
  std::vector<double> plain, take;
  {
    Node fast(0);
    for (int i = 0; i < rounds; ++i) {
      plain.push_back(PlainReader(fast.port, screens));
      take.push_back(TakeOver(fast.port, screens).first);
    }
  }
  double p = bench::Median(plain), t = bench::Median(take);
  std::printf("50-line screens/s: plain reader %.0f, take-over %.0f, ratio %.2fx (goal >= 0.5x)\n", p, t, t / p);

  Node slow(10);
  auto [rate, cpuShare] = TakeOver(slow.port, 30);
  std::printf("take-over of a node sending 10 screens/s: %.1f screens/s, CPU %.2f %% of a core (goal <= 1 %%)\n",
              rate, 100 * cpuShare);

  int wakeups = 0;
  double idle = IdleNodeList(&wakeups);
  std::printf("idle node list for 6 s: CPU %.3f %% of a core, %d wake-ups\n", 100 * idle, wakeups);
  return 0;
}
