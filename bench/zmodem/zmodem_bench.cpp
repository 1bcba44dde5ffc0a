// Zmodem/32 of one random file over a socket pair: sz -> rz as the
// baseline, then FERRIX -> rz and sz -> FERRIX, in the same run. Prints
// throughput, the ratio to the baseline and CPU seconds per 100 MB.
//
//   zmodem_bench [megabytes] [runs]     (defaults: 100 1; best run counts)
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

struct Proc {
  std::vector<std::string> argv;
  std::string cwd;
  std::vector<std::string> env;  // added to ours
};

struct Timing {
  double wall = 0;
  double cpuSender = 0;
  double cpuReceiver = 0;
  bool ok = false;
};

pid_t Spawn(const Proc& p, int fd) {
  std::vector<char*> args;
  for (const auto& a : p.argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  std::vector<std::string> envText;
  for (char** e = environ; *e; ++e) envText.emplace_back(*e);
  for (const auto& e : p.env) envText.push_back(e);
  std::vector<char*> envp;
  for (auto& e : envText) envp.push_back(e.data());
  envp.push_back(nullptr);
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_adddup2(&fa, fd, 0);
  posix_spawn_file_actions_adddup2(&fa, fd, 1);
  posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addchdir_np(&fa, p.cwd.c_str());
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  // A session of its own: no controlling terminal, so FERRIX draws nothing.
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID);
  pid_t pid = -1;
  if (posix_spawnp(&pid, args[0], &fa, &attr, args.data(), envp.data()) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&fa);
  posix_spawnattr_destroy(&attr);
  return pid;
}

double Cpu(const rusage& ru) {
  return static_cast<double>(ru.ru_utime.tv_sec + ru.ru_stime.tv_sec) +
         static_cast<double>(ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) / 1e6;
}

Timing RunPair(const Proc& sender, const Proc& receiver) {
  int sv[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sv) != 0) return {};
  const auto t0 = std::chrono::steady_clock::now();
  const pid_t s = Spawn(sender, sv[0]);
  const pid_t r = Spawn(receiver, sv[1]);
  close(sv[0]);
  close(sv[1]);
  Timing t;
  int okCount = 0;
  for (int i = 0; i < 2; ++i) {
    int st = 0;
    rusage ru{};
    const pid_t who = wait4(-1, &st, 0, &ru);
    if (who == s) t.cpuSender = Cpu(ru);
    if (who == r) t.cpuReceiver = Cpu(ru);
    if (WIFEXITED(st) && WEXITSTATUS(st) == 0) ++okCount;
  }
  t.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  t.ok = okCount == 2 && s > 0 && r > 0;
  return t;
}

bool SameFile(const std::string& a, const std::string& b) {
  std::ifstream fa(a, std::ios::binary), fb(b, std::ios::binary);
  std::vector<char> ba(1 << 20), bb(1 << 20);
  for (;;) {
    fa.read(ba.data(), static_cast<std::streamsize>(ba.size()));
    fb.read(bb.data(), static_cast<std::streamsize>(bb.size()));
    if (fa.gcount() != fb.gcount()) return false;
    if (fa.gcount() == 0) return true;
    if (!std::equal(ba.begin(), ba.begin() + fa.gcount(), bb.begin())) return false;
  }
}

void Fresh(const std::string& dir) {
  fs::remove_all(dir);
  fs::create_directories(dir);
}

void WriteText(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

}  // namespace

int main(int argc, char** argv) {
  const long mb = argc > 1 ? std::atol(argv[1]) : 100;
  const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 1;
  const std::string ferrix = std::string(VNTX_BIN_DIR) + "/FERRIX";
  std::string base = (fs::temp_directory_path() / "zmbenchXXXXXX").string();
  if (!mkdtemp(base.data())) return 1;
  const std::string src = base + "/src", file = "random.bin", data = src + "/" + file;
  fs::create_directories(src);
  {
    std::mt19937_64 gen(42);
    std::ofstream out(data, std::ios::binary);
    std::vector<std::uint64_t> block(1 << 17);
    for (long done = 0; done < mb; ++done) {
      for (auto& w : block) w = gen();
      out.write(reinterpret_cast<const char*>(block.data()), 1 << 20);
    }
  }
  const double hundreds = static_cast<double>(mb) / 100.0;
  const std::string port = "VNTX_PORT_1=stdio";

  struct Case {
    const char* name;
    Timing best;
  } cases[3] = {{"sz -> rz", {}}, {"FERRIX -> rz", {}}, {"sz -> FERRIX", {}}};
  bool allOk = true;
  for (int run = 0; run < runs; ++run) {
    for (int c = 0; c < 3; ++c) {
      const std::string dst = base + "/dst" + std::to_string(c);
      const std::string fdir = base + "/ferrix" + std::to_string(c);
      Fresh(dst);
      Fresh(fdir);
      Proc sender{{"sz", "-q", file}, src, {}};
      Proc receiver{{"rz", "-q"}, dst, {}};
      if (c == 1) {
        WriteText(fdir + "/VNTXFILE.$$$", "38400\r\n1\r\nD\r\nZ\r\n" + data + "\r\n");
        sender = {{ferrix}, fdir, {port}};
      } else if (c == 2) {
        WriteText(fdir + "/VNTXFILE.$$$", "38400\r\n1\r\nU\r\nZ\r\n" + dst + "/\r\n");
        receiver = {{ferrix}, fdir, {port}};
      }
      const Timing t = RunPair(sender, receiver);
      std::string got = dst + "/" + (c == 2 ? "Random.Bin" : file);
      const bool ok = t.ok && SameFile(data, got);
      if (!ok) {
        std::printf("%s: transfer failed or file differs\n", cases[c].name);
        allOk = false;
      }
      if (ok && (cases[c].best.wall == 0 || t.wall < cases[c].best.wall)) cases[c].best = t;
    }
  }
  std::printf("Zmodem/32, %ld MB random file over a socket pair (best of %d)\n", mb, runs);
  std::printf("%-14s %9s %9s %12s %12s %12s\n", "pair", "MB/s", "ratio", "CPU s/100MB", "sender", "receiver");
  const double baseRate = cases[0].best.wall > 0 ? static_cast<double>(mb) / cases[0].best.wall : 0;
  for (const auto& c : cases) {
    if (c.best.wall == 0) continue;
    const double rate = static_cast<double>(mb) / c.best.wall;
    std::printf("%-14s %9.1f %9.2f %12.2f %12.2f %12.2f\n", c.name, rate, baseRate > 0 ? rate / baseRate : 0,
                (c.best.cpuSender + c.best.cpuReceiver) / hundreds, c.best.cpuSender / hundreds,
                c.best.cpuReceiver / hundreds);
  }
  if (cases[0].best.wall > 0 && cases[1].best.wall > 0 && cases[2].best.wall > 0) {
    std::printf("FERRIX sending: %.2fx the throughput of sz, %.2fx its CPU per 100 MB\n",
                cases[0].best.wall / cases[1].best.wall, cases[1].best.cpuSender / cases[0].best.cpuSender);
    std::printf("FERRIX receiving: %.2fx the throughput of rz, %.2fx its CPU per 100 MB\n",
                cases[0].best.wall / cases[2].best.wall, cases[2].best.cpuReceiver / cases[0].best.cpuReceiver);
  }
  fs::remove_all(base);
  return allOk ? 0 : 1;
}
