// LINEMM: a middle-man on a transfer line, for tests.
//
//   linemm [-s SEED] [-r PER_MILLION] [-f] [-n MAXFAULTS] [-k SKIP] [-c CUT] [-b BYTES_PER_S] [-t]
//          -- CMD ARGS...
//
// Runs CMD with a socket pair as its standard input and output and relays
// bytes between it and our own standard input and output (the side where
// FERRIX sits). With -r, about PER_MILLION times in a million bytes a byte is flipped, dropped or
// doubled (at most MAXFAULTS times, never within the first SKIP bytes of
// either direction); with -f it is always flipped in one bit (a noisy line
// that loses nothing). With -b the relay moves at most BYTES_PER_S bytes a
// second in each direction (a slow line, for tests that act mid-transfer). With -t our own side speaks telnet: FFh is doubled
// towards it and option commands are mixed in; what comes from it has FFh
// undoubled and commands removed. With -c the line is cut (both sides
// closed) once CUT bytes went from CMD towards us.
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <chrono>
#include <cstring>
#include <random>
#include <thread>
#include <vector>

namespace {

struct Faults {
  std::mt19937 rng{1};
  int perMillion = 0;
  bool flipsOnly = false;
  int left = 0;
  long skip = 0;
  long seen[2] = {0, 0};
  // Applies faults to one chunk going in direction dir.
  std::vector<unsigned char> Apply(const unsigned char* p, std::size_t n, int dir) {
    std::vector<unsigned char> out;
    out.reserve(n + 4);
    for (std::size_t i = 0; i < n; ++i) {
      unsigned char b = p[i];
      ++seen[dir];
      if (perMillion > 0 && left > 0 && seen[dir] > skip && static_cast<int>(rng() % 1000000) < perMillion) {
        --left;
        switch (flipsOnly ? 0 : rng() % 3) {
          case 0:
            out.push_back(static_cast<unsigned char>(b ^ (1u << (rng() % 8))));
            break;
          case 1:
            break;  // dropped
          default:
            out.push_back(b);
            out.push_back(b);
        }
        continue;
      }
      out.push_back(b);
    }
    return out;
  }
};

struct TelnetIn {
  int state = 0;  // 0 data, 1 after IAC, 2 option byte, 3 sub, 4 sub IAC
  std::vector<unsigned char> Decode(const unsigned char* p, std::size_t n) {
    std::vector<unsigned char> out;
    for (std::size_t i = 0; i < n; ++i) {
      unsigned char b = p[i];
      switch (state) {
        case 0:
          if (b == 0xFF) state = 1;
          else out.push_back(b);
          break;
        case 1:
          if (b == 0xFF) {
            out.push_back(b);
            state = 0;
          } else if (b >= 0xFB && b <= 0xFE) {
            state = 2;
          } else if (b == 0xFA) {
            state = 3;
          } else {
            state = 0;
          }
          break;
        case 2:
          state = 0;
          break;
        case 3:
          if (b == 0xFF) state = 4;
          break;
        default:
          state = b == 0xF0 ? 0 : 3;
      }
    }
    return out;
  }
};

std::vector<unsigned char> TelnetEncode(const std::vector<unsigned char>& in, std::mt19937& rng) {
  std::vector<unsigned char> out;
  for (unsigned char b : in) {
    if (rng() % 4096 == 0) {
      const unsigned char cmds[][3] = {{0xFF, 0xF1, 0}, {0xFF, 0xFD, 0x18}, {0xFF, 0xFB, 0x01}};
      auto& c = cmds[rng() % 3];
      out.insert(out.end(), c, c + (c[1] == 0xF1 ? 2 : 3));
    }
    out.push_back(b);
    if (b == 0xFF) out.push_back(b);
  }
  return out;
}

// Holds a direction to a byte rate: waits until the bytes moved so far
// are due.
struct Throttle {
  long perSecond = 0;
  long moved = 0;
  std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
  void Pace(std::size_t n) {
    if (perSecond <= 0) return;
    moved += static_cast<long>(n);
    auto due = start + std::chrono::microseconds(moved * 1000000LL / perSecond);
    std::this_thread::sleep_until(due);
  }
  // The most one read may take so that the pace stays smooth.
  std::size_t Chunk(std::size_t max) const {
    if (perSecond <= 0) return max;
    return std::max<std::size_t>(1, std::min<std::size_t>(max, static_cast<std::size_t>(perSecond / 50)));
  }
};

bool WriteAll(int fd, const unsigned char* p, std::size_t n) {
  while (n > 0) {
    ssize_t w = write(fd, p, n);
    if (w <= 0) return false;
    p += w;
    n -= static_cast<std::size_t>(w);
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  signal(SIGPIPE, SIG_IGN);
  Faults faults;
  bool telnet = false;
  long cut = -1;
  long fromChild = 0;
  long rate = 0;
  int i = 1;
  for (; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--") {
      ++i;
      break;
    }
    if (a == "-t") telnet = true;
    else if (a == "-f") faults.flipsOnly = true;
    else if (a == "-b" && i + 1 < argc) rate = std::atol(argv[++i]);
    else if (a == "-s" && i + 1 < argc) faults.rng.seed(static_cast<unsigned>(std::atoi(argv[++i])));
    else if (a == "-r" && i + 1 < argc) faults.perMillion = std::atoi(argv[++i]);
    else if (a == "-n" && i + 1 < argc) faults.left = std::atoi(argv[++i]);
    else if (a == "-k" && i + 1 < argc) faults.skip = std::atol(argv[++i]);
    else if (a == "-c" && i + 1 < argc) cut = std::atol(argv[++i]);
    else {
      std::fprintf(stderr, "linemm: unknown option %s\n", a.c_str());
      return 1;
    }
  }
  if (faults.perMillion > 0 && faults.left == 0) faults.left = 1 << 30;
  if (i >= argc) {
    std::fprintf(stderr, "usage: linemm [-s SEED] [-r PER_MILLION] [-f] [-n MAX] [-k SKIP] [-c CUT] [-b RATE] [-t] -- CMD ARGS...\n");
    return 1;
  }
  int sp[2];
  if (socketpair(AF_UNIX, SOCK_STREAM, 0, sp) != 0) return 1;
  pid_t child = fork();
  if (child == 0) {
    dup2(sp[1], 0);
    dup2(sp[1], 1);
    close(sp[0]);
    close(sp[1]);
    execvp(argv[i], argv + i);
    _exit(127);
  }
  close(sp[1]);
  TelnetIn tin;
  std::mt19937 trng(7);
  unsigned char buf[16384];
  Throttle pace[2];
  pace[0].perSecond = pace[1].perSecond = rate;
  for (;;) {
    pollfd p[2] = {{0, POLLIN, 0}, {sp[0], POLLIN, 0}};
    if (poll(p, 2, -1) < 0) break;
    if (p[0].revents) {
      ssize_t n = read(0, buf, pace[0].Chunk(sizeof buf));
      if (n <= 0) break;
      pace[0].Pace(static_cast<std::size_t>(n));
      std::vector<unsigned char> data = telnet ? tin.Decode(buf, static_cast<std::size_t>(n))
                                               : std::vector<unsigned char>(buf, buf + n);
      auto out = faults.Apply(data.data(), data.size(), 0);
      if (!WriteAll(sp[0], out.data(), out.size())) break;
    }
    if (p[1].revents) {
      ssize_t n = read(sp[0], buf, pace[1].Chunk(sizeof buf));
      if (n <= 0) break;
      pace[1].Pace(static_cast<std::size_t>(n));
      if (cut >= 0 && fromChild + n > cut) {
        n = cut - fromChild;
        if (n > 0) WriteAll(1, buf, static_cast<std::size_t>(n));
        break;
      }
      fromChild += n;
      auto out = faults.Apply(buf, static_cast<std::size_t>(n), 1);
      if (telnet) out = TelnetEncode(out, trng);
      if (!WriteAll(1, out.data(), out.size())) break;
    }
  }
  close(sp[0]);
  close(0);
  close(1);
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
}
