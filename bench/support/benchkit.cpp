/*
 * Starts programs with posix_spawn, times them and reduces the timings to medians; the rest
 * prepares and compares files for benchmarks. Run, and through it RunShell and DurableCopy, takes
 * a clock reading, calls Spawn, and lets Reap wait for the exit and collect the CPU time. RunPair
 * does the same for two programs joined by a socket pair. A failed start travels as pid -1 from
 * Spawn to Reap and comes out as ok false, so callers test ok before they use a time.
 */
#include "benchkit.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>

#include <cstdlib>

extern char** environ;

namespace bench {
namespace {

double Seconds(const timeval& t) {
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
}

double Cpu(const rusage& ru) { return Seconds(ru.ru_utime) + Seconds(ru.ru_stime); }

// Spawns `c`; fd `io` (when >= 0) becomes its standard input and output.
pid_t Spawn(const Command& c, int io) {
  std::vector<char*> args;
  for (const auto& a : c.argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  // Added variables go behind the inherited ones and do not replace an entry of the same name.
  std::vector<std::string> envText;
  for (char** e = environ; *e; ++e) envText.emplace_back(*e);
  envText.insert(envText.end(), c.env.begin(), c.env.end());
  std::vector<char*> envp;
  // The pointers are taken only once envText is complete, as a growing vector would move its
  // strings and leave them dangling.
  for (auto& e : envText) envp.push_back(e.data());
  envp.push_back(nullptr);

  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  // dup2 leaves descriptors 0 and 1 open across exec, while the close-on-exec originals from
  // RunPair vanish in the child.
  if (io >= 0) {
    posix_spawn_file_actions_adddup2(&fa, io, 0);
    posix_spawn_file_actions_adddup2(&fa, io, 1);
  } else {
    // File actions run in the order they are added. The files are opened before the change of
    // directory below, so relative names refer to the benchmark's directory, not to c.cwd.
    posix_spawn_file_actions_addopen(&fa, 0, c.stdinFile.empty() ? "/dev/null" : c.stdinFile.c_str(),
                                     O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 1,
                                     c.stdoutFile.empty() ? "/dev/null" : c.stdoutFile.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
  }
  posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
  if (!c.cwd.empty()) posix_spawn_file_actions_addchdir_np(&fa, c.cwd.c_str());
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  // A session of its own: no controlling terminal, so nothing draws a screen.
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID);
  pid_t pid = -1;
  if (posix_spawnp(&pid, args[0], &fa, &attr, args.data(), envp.data()) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&fa);
  posix_spawnattr_destroy(&attr);
  return pid;
}

// Uses wait4 because it reports the usage of this one child, together with descendants it has
// waited for. The test for a negative pid comes first, since wait4 would take -1 as any child.
// After a nonzero exit the CPU time is still filled in.
bool Reap(pid_t pid, double* cpu) {
  int status = 0;
  rusage ru{};
  if (pid < 0 || wait4(pid, &status, 0, &ru) != pid) return false;
  *cpu = Cpu(ru);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

double Since(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

}  // namespace

Timing Run(const Command& c) {
  Timing t;
  const auto t0 = std::chrono::steady_clock::now();
  const pid_t pid = Spawn(c, -1);
  t.ok = Reap(pid, &t.cpu);
  t.wall = Since(t0);
  return t;
}

PairTiming RunPair(const Command& first, const Command& second) {
  PairTiming p;
  int sv[2];
  // Close-on-exec keeps each child from holding the other's end.
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sv) != 0) return p;
  const auto t0 = std::chrono::steady_clock::now();
  const pid_t a = Spawn(first, sv[0]);
  const pid_t b = Spawn(second, sv[1]);
  // The parent must drop its copies, or a program would not see end of file when its partner
  // exits.
  close(sv[0]);
  close(sv[1]);
  p.first.ok = Reap(a, &p.first.cpu);
  const bool secondOk = Reap(b, &p.secondCpu);
  // The clock stops when both have ended, so the first program's wall time is that of the pair.
  p.wall = p.first.wall = Since(t0);
  p.ok = p.first.ok && secondOk;
  return p;
}

Timing RunShell(const std::string& line, const std::string& cwd) {
  return Run(Command{{"/bin/sh", "-c", line}, cwd, {}, {}, {}});
}

Timing DurableCopy(const std::vector<std::string>& files, const std::string& toDir) {
  // With sh -c the argument after the script becomes $0, here the target directory, and the files
  // appended below become "$@". Names with spaces survive that way. An empty list makes cp fail,
  // so ok is false.
  Command c{{"/bin/sh", "-c", "", toDir}, "", {}, {}, {}};
  // cp then a sync of the file system the copies are on.
  c.argv[2] = "d=$0; cp -- \"$@\" \"$d\" && sync -f \"$d\"";
  c.argv.insert(c.argv.end(), files.begin(), files.end());
  return Run(c);
}

// Works on its own copy, so sorting leaves the caller's order alone. An even count averages the
// middle two: 1, 2, 3, 4 gives 2.5.
double Median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// Failed runs are not filtered out; the caller has to stop or drop them before.
double Median(const std::vector<Timing>& runs, double Timing::*field) {
  std::vector<double> v;
  for (const auto& r : runs) v.push_back(r.*field);
  return Median(v);
}

double SelfCpu() {
  rusage ru{};
  getrusage(RUSAGE_SELF, &ru);
  return Cpu(ru);
}

ScratchDir::ScratchDir(const std::string& prefix) {
  std::string t = (std::filesystem::temp_directory_path() / (prefix + "XXXXXX")).string();
  // mkdtemp replaces the X's in place, so t then holds the real name. On failure path_ stays empty
  // and the destructor removes nothing.
  if (mkdtemp(t.data()) != nullptr) path_ = t;
}

ScratchDir::~ScratchDir() {
  std::error_code ec;
  if (!path_.empty()) std::filesystem::remove_all(path_, ec);
}

std::string ScratchDir::Fresh(const std::string& name) const {
  const std::string dir = path_ + "/" + name;
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
  std::filesystem::create_directories(dir);
  return dir;
}

void WriteRandomFile(const std::string& path, long long bytes, unsigned seed) {
  std::mt19937_64 gen(seed);
  std::ofstream out(path, std::ios::binary);
  std::vector<std::uint64_t> block(1 << 17);
  for (long long done = 0; done < bytes;) {
    for (auto& w : block) w = gen();
    // A block is 131,072 words of 8 bytes, 1 MiB. For 1.5 MiB the second pass writes only the
    // 524,288 bytes left.
    const long long n = std::min<long long>(bytes - done, static_cast<long long>(block.size() * 8));
    out.write(reinterpret_cast<const char*>(block.data()), static_cast<std::streamsize>(n));
    done += n;
  }
}

bool SameStart(const std::string& want, const std::string& got, bool exact) {
  std::ifstream fa(want, std::ios::binary), fb(got, std::ios::binary);
  if (!fa || !fb) return false;
  std::vector<char> ba(1 << 20), bb(1 << 20);
  for (;;) {
    fa.read(ba.data(), static_cast<std::streamsize>(ba.size()));
    fb.read(bb.data(), static_cast<std::streamsize>(bb.size()));
    // The end of want decides: with "abc" against "abcd" the first pass matches three bytes and
    // the second finds want used up, which is true unless exact, where the differing counts
    // already returned false. An empty want matches any readable file unless exact.
    if (fa.gcount() == 0) return !exact || fb.gcount() == 0;
    if (fb.gcount() < fa.gcount()) return false;
    if (!std::equal(ba.begin(), ba.begin() + fa.gcount(), bb.begin())) return false;
    if (exact && fb.gcount() != fa.gcount()) return false;
  }
}

void WriteTextFile(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

Options ParseOptions(int argc, char** argv, Options o) {
  // o arrives holding the defaults, so only the options given overwrite it. Unknown pairs and a
  // last option without a value are ignored.
  for (int i = 1; i + 1 < argc; i += 2) {
    std::string a = argv[i];
    if (a == "--users") o.users = std::atoi(argv[i + 1]);
    if (a == "--runs") o.runs = std::atoi(argv[i + 1]);
    if (a == "--bin") o.bin = argv[i + 1];
  }
  return o;
}

}  // namespace bench
