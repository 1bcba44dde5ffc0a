// The display file view against libvterm's unterm on a 5 MB ANSI file (the
// ansilove example art repeated, each piece cut at its Ctrl-Z, no Ctrl-A),
// median of five runs, wall and CPU; then, in tmux, the time to the final
// screen against cat of the same file in the same pane.
//
//   bench_vntxmenu [work dir]
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>

#include "bench/support/benchkit.h"
#include "fileview.h"
#include "tests/support/tmux.h"

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kTarget = 5 * 1024 * 1024;
constexpr int kRuns = 5;

std::string BuildArt(const std::string& path) {
  std::string piece;
  const std::string dir = "/usr/share/doc/ansilove/examples";
  for (const auto& e : fs::recursive_directory_iterator(dir)) {
    if (e.path().extension() != ".ans") continue;
    std::ifstream in(e.path(), std::ios::binary);
    std::string b((std::istreambuf_iterator<char>(in)), {});
    b = b.substr(0, b.find('\x1a'));
    for (char& c : b)
      if (c == '\x01') c = ' ';
    piece += b;
  }
  std::string all;
  while (all.size() < kTarget && !piece.empty()) all += piece;
  std::ofstream(path, std::ios::binary) << all;
  return all;
}

std::string Tmux(const std::string& sock, const std::string& args) {
  return vntx::testing::RunCapture("tmux -u -L " + sock + " " + args + " 2>/dev/null");
}

// Seconds from sending `command` to the pane until `marker` shows.
double TimeInPane(const std::string& sock, const std::string& command, const std::string& marker) {
  Tmux(sock, "send-keys -t b 'clear' Enter");
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  auto start = std::chrono::steady_clock::now();
  Tmux(sock, "send-keys -t b -l '" + command + "'");
  Tmux(sock, "send-keys -t b Enter");
  for (;;) {
    std::string screen = Tmux(sock, "capture-pane -p -t b");
    if (screen.find(marker) != std::string::npos) break;
    if (std::chrono::steady_clock::now() - start > std::chrono::seconds(120)) return -1;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
  std::string work = argc > 1 ? argv[1] : fs::temp_directory_path().string() + "/bench_vntxmenu";
  fs::create_directories(work);
  std::string file = work + "/ART5MB.ANS";
  std::string art = BuildArt(file);
  if (art.empty()) {
    std::puts("ansilove examples not installed");
    return 1;
  }
  std::printf("file: %zu bytes\n", art.size());

  std::vector<bench::Timing> ours, theirs;
  for (int i = 0; i < kRuns; ++i) {
    bench::Command view, unterm;
    view.argv = {VNTX_BIN_DIR "/../bench/vntxmenu_view_once", file};
    unterm.argv = {"unterm", file};
    ours.push_back(bench::Run(view));
    theirs.push_back(bench::Run(unterm));
  }
  double ow = bench::Median(ours, &bench::Timing::wall), oc = bench::Median(ours, &bench::Timing::cpu);
  double tw = bench::Median(theirs, &bench::Timing::wall), tc = bench::Median(theirs, &bench::Timing::cpu);
  std::printf("view into the screen model: %.3f s wall, %.3f s CPU\n", ow, oc);
  std::printf("unterm:                     %.3f s wall, %.3f s CPU\n", tw, tc);
  std::printf("ratio (goal <= 1): wall %.2f, CPU %.2f\n", ow / tw, oc / tc);

  // The final screen in a real terminal: the last row our view leaves.
  vntx::Screen s;
  vntx::menuedit::DisplayFileView v(s, [] {});
  v.Feed(art);
  std::string marker;
  for (int r = 25; r >= 1 && marker.size() < 8; --r) {
    std::string row = s.RowText(r);
    auto b = row.find_first_not_of(' ');
    if (b != std::string::npos) marker = row.substr(b, std::min<std::size_t>(20, row.size() - b));
    while (!marker.empty() && marker.back() == ' ') marker.pop_back();
  }
  std::string sock = "bench-vntxmenu-" + std::to_string(getpid());
  Tmux(sock, "-f /dev/null new-session -d -s b -x 80 -y 25 'exec sh'");
  double ourPane = TimeInPane(sock, "TERM=xterm-256color " VNTX_BIN_DIR "/../bench/vntxmenu_view_once --tty " + file, marker);
  // The view now waits for a key: its CPU over two seconds.
  double waitCpu = -1;
  std::string shellPid = Tmux(sock, "display-message -p -t b '#{pane_pid}'");
  std::string child = vntx::testing::RunCapture("pgrep -P " + shellPid.substr(0, shellPid.find('\n')));
  auto ticks = [&](const std::string& pid) {
    std::ifstream in("/proc/" + pid + "/stat");
    std::string stat((std::istreambuf_iterator<char>(in)), {});
    auto close = stat.rfind(')');
    if (close == std::string::npos) return -1.0;
    std::istringstream rest(stat.substr(close + 2));
    std::string field;
    double ut = 0, st = 0;
    for (int i = 3; i <= 15 && rest >> field; ++i) {
      if (i == 14) ut = std::stod(field);
      if (i == 15) st = std::stod(field);
    }
    return (ut + st) / static_cast<double>(sysconf(_SC_CLK_TCK));
  };
  std::string pid = child.substr(0, child.find('\n'));
  if (!pid.empty()) {
    double before = ticks(pid);
    std::this_thread::sleep_for(std::chrono::seconds(2));
    double after = ticks(pid);
    if (before >= 0 && after >= 0) waitCpu = after - before;
  }
  Tmux(sock, "send-keys -t b Enter");
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  // The marker is made by the shell, so the typed command cannot match it.
  double catPane = TimeInPane(sock, "cat " + file + "; echo CAT-$((6*7))-DONE", "CAT-42-DONE");
  Tmux(sock, "kill-server");
  std::printf("tmux, time to the final screen: view %.3f s, cat %.3f s, ratio %.2f (goal <= 1)\n",
              ourPane, catPane, ourPane / catPane);
  std::printf("CPU while waiting for a key, over 2 s: %.3f s\n", waitCpu);
  return 0;
}
