// What every benchmark needs: run a program (or a pair joined by a socket
// pair), time it by the wall clock and by the CPU its process used, take the
// median of several runs, and measure the durable-copy baseline that a
// program which must make its files durable is compared with.
//
//   bench::Command c{{VNTX_BIN_DIR "/RANKMILL", "TOP", "d200"}, dir};
//   std::vector<bench::Timing> runs;
//   for (int i = 0; i < 5; ++i) runs.push_back(bench::Run(c));
//   double wall = bench::Median(runs, &bench::Timing::wall);
//
// Benchmarks print their figures as ratios to a baseline measured in the
// same run; nothing here decides whether a figure is good enough.
#pragma once

#include <string>
#include <vector>

namespace bench {

struct Command {
  std::vector<std::string> argv;   // argv[0] is looked up in PATH
  std::string cwd;                 // empty: the benchmark's own
  std::vector<std::string> env;    // "NAME=value", added to ours
  std::string stdinFile;           // empty: /dev/null
  std::string stdoutFile;          // empty: /dev/null
};

struct Timing {
  double wall = 0;  // seconds
  double cpu = 0;   // user + system seconds of the process (and its children)
  bool ok = false;  // exited with status 0
};

// Runs one command to its end.
Timing Run(const Command& c);

// Runs two commands whose standard input and output are the two ends of one
// socket pair (a sender and a receiver). `cpu` is the first one's; the
// second's is in `secondCpu`.
struct PairTiming {
  Timing first;
  double secondCpu = 0;
  double wall = 0;
  bool ok = false;
};
PairTiming RunPair(const Command& first, const Command& second);

// Runs a shell command line (for baselines such as "cp a b && sync -f b").
Timing RunShell(const std::string& line, const std::string& cwd = "");

// Copies the files to `toDir` and syncs the copies: the baseline of a
// program that must leave its output durable.
Timing DurableCopy(const std::vector<std::string>& files, const std::string& toDir);

double Median(std::vector<double> values);
double Median(const std::vector<Timing>& runs, double Timing::*field);

// Seconds of CPU this process has used so far (user + system).
double SelfCpu();

// ---- Files for transfer benchmarks ----------------------------------------

// A scratch directory under the system's temporary directory, removed with
// everything in it when the object goes.
class ScratchDir {
 public:
  explicit ScratchDir(const std::string& prefix);
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;
  const std::string& path() const { return path_; }
  // A fresh, empty subdirectory (emptied when it exists); its path.
  std::string Fresh(const std::string& name) const;

 private:
  std::string path_;
};

// Writes `bytes` pseudo-random bytes (the same for the same seed).
void WriteRandomFile(const std::string& path, long long bytes, unsigned seed = 42);
// The whole of `want` is at the start of `got` (`exact`: and nothing more).
bool SameStart(const std::string& want, const std::string& got, bool exact);
// Writes a small text file.
void WriteTextFile(const std::string& path, const std::string& text);

// The command line most benchmarks take: [--users N] [--runs R] [--bin DIR];
// what is not given keeps its value from `defaults`.
struct Options {
  int users = 0;
  int runs = 0;
  std::string bin;
};
Options ParseOptions(int argc, char** argv, Options defaults);

}  // namespace bench
