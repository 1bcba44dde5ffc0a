// VNTXUSER figures: a name search over a generated 32767-user base, from
// the key press that starts it to the list of users shown (goal: under
// 0.1 s), against a plain read of USERS.BBS in the same run; and the CPU an
// idle VNTXUSER uses in a real terminal.
//
//   vntxuser_bench [seconds of idle measurement, default 5]
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "console/windows.h"
#include "editor.h"
#include "platform/fileio.h"
#include "platform/headless.h"
#include "platform/terminal.h"
#include "records/userbase.h"
#include "support/tmux.h"
#include "tools/mksample/mksample.h"

using namespace vntx;
using Clock = std::chrono::steady_clock;

namespace {

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// The floor: every record of USERS.BBS read in blocks of ten, names compared.
double PlainReadMs(const std::string& dir) {
  auto start = Clock::now();
  RecordFile<UserRecord> f(File::Open(dir + "USERS.BBS", OpenMode::kRead));
  std::vector<std::uint8_t> buf(10 * UserRecord::kSize);
  long n = f.Count(), found = 0;
  for (long i = 0; i < n; i += 10) {
    std::size_t got = f.file().ReadSomeAt(static_cast<std::uint64_t>(i) * UserRecord::kSize, buf.data(), buf.size());
    for (std::size_t k = 0; k + UserRecord::kSize <= got; k += UserRecord::kSize)
      found += buf[k] > 0 && buf[k + 1] == 'A';
  }
  std::printf("  (plain read saw %ld names starting with A)\n", found);
  return Ms(Clock::now() - start);
}

// F4, Enter (name search), the text, Enter: the time from that last key to
// the editor waiting for a key in the list of users found.
double SearchMs(const std::string& dir, const std::string& text, bool* listShown) {
  auto* term = new HeadlessTerminal;
  InstallTerminal(std::unique_ptr<TerminalBackend>(term));
  Clock::time_point pressed, shown;
  int step = 0;
  term->OnEmpty([&] {
    switch (step++) {
      case 0:
        term->PushKeys({key::kF4, key::kEnter});
        term->Type(text);
        return true;
      case 1:
        pressed = Clock::now();
        term->PushKey(key::kEnter);
        return true;
      case 2:
        shown = Clock::now();
        *listShown = TheScreen().Text().find("Select user") != std::string::npos;
        term->PushKeys({key::kEsc, key::kF10});
        return true;
      default:
        return false;
    }
  });
  useredit::EditorOptions opt;
  opt.currentDir = dir;
  opt.systemDir = dir;
  opt.programDir = std::string(VNTX_SOURCE_DIR) + "/useredit/";
  useredit::RunUserEditor(opt);
  InstallTerminal(nullptr);
  return Ms(shown - pressed);
}

long CpuTicks(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string s((std::istreambuf_iterator<char>(in)), {});
  auto close = s.rfind(')');
  if (close == std::string::npos) return -1;
  std::istringstream rest(s.substr(close + 2));
  std::string field;
  long utime = 0, stime = 0;
  for (int i = 3; i <= 15 && rest >> field; ++i) {
    if (i == 14) utime = std::stol(field);
    if (i == 15) stime = std::stol(field);
  }
  return utime + stime;
}

void IdleCpu(const std::string& dir, int seconds) {
  if (!vntx::testing::HaveTmux()) {
    std::printf("idle CPU: tmux not installed, skipped\n");
    return;
  }
  vntx::testing::TmuxSession t(std::string("exec ") + VNTX_BIN_DIR + "/VNTXUSER", 80, 25, dir);
  if (!t.ok()) return;
  std::this_thread::sleep_for(std::chrono::seconds(2));
  long pid = std::atol(t.Format("#{pane_pid}").c_str());
  if (pid > 0) {
    long before = CpuTicks(static_cast<pid_t>(pid));
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    long after = CpuTicks(static_cast<pid_t>(pid));
    double ms = static_cast<double>(after - before) * 1000.0 / static_cast<double>(sysconf(_SC_CLK_TCK));
    std::printf("idle CPU over %d s: %.0f ms (%.3f%% of one core; goal: none beyond the minute clock)\n", seconds,
                ms, ms / (seconds * 10.0));
  }
}

}  // namespace

int main(int argc, char** argv) {
  int idleSeconds = argc > 1 ? std::atoi(argv[1]) : 5;
  std::string dir = (std::filesystem::temp_directory_path() / ("vntxuser-bench-" + std::to_string(getpid()))).string() + "/";
  mksample::GeneratedOptions gen;
  gen.users = 32767;
  mksample::WriteGeneratedUserBase(dir, gen);
  std::printf("VNTXUSER benchmark, %d users\n", gen.users);
  double plain = PlainReadMs(dir);
  bool shown = false;
  SearchMs(dir, "a", &shown);  // warm the page cache like a sysop's second search
  double many = SearchMs(dir, "a", &shown);
  std::printf("name search \"a\" (255 hits listed): %.1f ms, list shown: %s\n", many, shown ? "yes" : "NO");
  double none = SearchMs(dir, "zzzq", &shown);
  std::printf("name search with no hit (every record read): %.1f ms\n", none);
  std::printf("plain read of USERS.BBS: %.1f ms; whole-file search / plain read = %.2f\n", plain, none / plain);
  double worst = std::max(many, none);
  std::printf("goal: under 100 ms from key press to list: %s (worst %.1f ms)\n", worst < 100 ? "met" : "MISSED", worst);
  IdleCpu(dir, idleSeconds);
  std::filesystem::remove_all(dir);
  return 0;
}
