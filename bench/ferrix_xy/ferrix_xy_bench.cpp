// Ymodem and Xmodem/1K of one random file over a socket pair: lrzsz to
// lrzsz as the baseline (sb -> rb, sx -> rx), then FERRIX -> lrzsz and
// lrzsz -> FERRIX, in the same run. Prints throughput and the ratio to the
// baseline, both for the whole run and for the run without the fixed pauses
// the protocol engine makes as a sender (before and after the header block,
// after the start request, before the end of file).
//
//   ferrix_xy_bench [megabytes] [runs]     (defaults: 10 1; best run counts)
#include <fcntl.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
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
  std::vector<std::string> env;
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
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID);  // no terminal: FERRIX runs silently
  pid_t pid = -1;
  if (posix_spawnp(&pid, args[0], &fa, &attr, args.data(), envp.data()) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&fa);
  posix_spawnattr_destroy(&attr);
  return pid;
}

// Wall seconds, or a negative value when either side failed.
double RunPair(const Proc& a, const Proc& b) {
  int sv[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sv) != 0) return -1;
  const auto t0 = std::chrono::steady_clock::now();
  const pid_t pa = Spawn(a, sv[0]);
  const pid_t pb = Spawn(b, sv[1]);
  close(sv[0]);
  close(sv[1]);
  bool ok = pa > 0 && pb > 0;
  for (int i = 0; i < 2; ++i) {
    int st = 0;
    if (wait(&st) < 0) return -1;
    if (!WIFEXITED(st) || WEXITSTATUS(st) != 0) ok = false;
  }
  double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  return ok ? wall : -1;
}

bool SamePrefix(const std::string& want, const std::string& got) {
  std::ifstream fa(want, std::ios::binary), fb(got, std::ios::binary);
  std::vector<char> ba(1 << 20), bb(1 << 20);
  for (;;) {
    fa.read(ba.data(), static_cast<std::streamsize>(ba.size()));
    fb.read(bb.data(), static_cast<std::streamsize>(bb.size()));
    if (fa.gcount() == 0) return true;
    if (fb.gcount() < fa.gcount()) return false;
    if (!std::equal(ba.begin(), ba.begin() + fa.gcount(), bb.begin())) return false;
  }
}

void Fresh(const std::string& dir) {
  fs::remove_all(dir);
  fs::create_directories(dir);
}

void WriteText(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

struct Protocol {
  const char* name;
  char letter;
  std::vector<std::string> send;     // lrzsz sender, file name appended
  std::vector<std::string> receive;  // lrzsz receiver
  bool namedReceiver;                // the receiver takes the file name
  double senderPauses;               // fixed pauses of FERRIX as a sender, seconds
};

}  // namespace

int main(int argc, char** argv) {
  const long mb = argc > 1 ? std::max(1L, std::atol(argv[1])) : 10;
  const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 1;
  const std::string ferrix = std::string(VNTX_BIN_DIR) + "/FERRIX";
  std::string base = (fs::temp_directory_path() / "xybenchXXXXXX").string();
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
  // Ymodem sender: 0.6 s before the header, 0.5 s after it, 1 s reading
  // after the start request, 2 s before EOT, and 0.6 s before the empty
  // header that ends the batch. Xmodem/1K: the last two of these but one.
  const Protocol protocols[] = {
      {"Ymodem", 'Y', {"sb", "-q", "-k"}, {"rb", "-q"}, false, 4.7},
      {"Xmodem/1K", '1', {"sx", "-q", "-k"}, {"rx", "-q", "-c"}, true, 3.0},
  };
  bool allOk = true;
  std::printf("%ld MB random file over a socket pair, best of %d\n", mb, runs);
  std::printf("%-11s %-16s %8s %8s %8s %14s\n", "protocol", "pair", "seconds", "MB/s", "ratio", "ratio w/o pauses");
  for (const auto& p : protocols) {
    double best[3] = {0, 0, 0};
    const char* names[3] = {"lrzsz -> lrzsz", "FERRIX -> lrzsz", "lrzsz -> FERRIX"};
    for (int run = 0; run < runs; ++run) {
      for (int c = 0; c < 3; ++c) {
        const std::string dst = base + "/dst", fdir = base + "/ferrix";
        Fresh(dst);
        Fresh(fdir);
        Proc sender{p.send, src, {}};
        sender.argv.push_back(file);
        Proc receiver{p.receive, dst, {}};
        if (p.namedReceiver) receiver.argv.push_back(file);
        std::string got = dst + "/" + file;
        if (c == 1) {
          WriteText(fdir + "/VNTXFILE.$$$", std::string("38400\r\n1\r\nD\r\n") + p.letter + "\r\n" + data + "\r\n");
          sender = {{ferrix}, fdir, {"VNTX_PORT_1=stdio"}};
        } else if (c == 2) {
          std::string target = p.letter == 'Y' ? dst + "/" : got;
          WriteText(fdir + "/VNTXFILE.$$$", std::string("38400\r\n1\r\nU\r\n") + p.letter + "\r\n" + target + "\r\n");
          receiver = {{ferrix}, fdir, {"VNTX_PORT_1=stdio"}};
          if (p.letter == 'Y') got = dst + "/Random.Bin";
        }
        const double wall = RunPair(sender, receiver);
        const bool ok = wall > 0 && SamePrefix(data, got);
        if (!ok) {
          std::printf("%s %s: transfer failed or file differs\n", p.name, names[c]);
          allOk = false;
          continue;
        }
        if (best[c] == 0 || wall < best[c]) best[c] = wall;
      }
    }
    for (int c = 0; c < 3; ++c) {
      if (best[c] == 0) continue;
      double rate = static_cast<double>(mb) / best[c];
      double ratio = best[0] > 0 ? best[0] / best[c] : 0;
      std::printf("%-11s %-16s %8.2f %8.2f %8.2f", p.name, names[c], best[c], rate, ratio);
      if (c == 1 && best[0] > 0) std::printf(" %14.2f", best[0] / std::max(0.01, best[c] - p.senderPauses));
      std::printf("\n");
    }
  }
  fs::remove_all(base);
  return allOk ? 0 : 1;
}
