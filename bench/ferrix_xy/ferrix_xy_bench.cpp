// Ymodem and Xmodem/1K of one random file over a socket pair: lrzsz to
// lrzsz as the baseline (sb -> rb, sx -> rx), then FERRIX -> lrzsz and
// lrzsz -> FERRIX, in the same run. Prints throughput and the ratio to the
// baseline, both for the whole run and for the run without the fixed pauses
// the protocol engine makes as a sender (before and after the header block,
// after the start request, before the end of file).
//
//   ferrix_xy_bench [megabytes] [runs]     (defaults: 10 1; best run counts)
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "benchkit.h"

namespace {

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
  bench::ScratchDir base("xybench");
  if (base.path().empty()) return 1;
  const std::string src = base.Fresh("src"), file = "random.bin", data = src + "/" + file;
  bench::WriteRandomFile(data, static_cast<long long>(mb) << 20);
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
        const std::string dst = base.Fresh("dst"), fdir = base.Fresh("ferrix");
        bench::Command sender{p.send, src, {}, {}, {}};
        sender.argv.push_back(file);
        bench::Command receiver{p.receive, dst, {}, {}, {}};
        if (p.namedReceiver) receiver.argv.push_back(file);
        std::string got = dst + "/" + file;
        if (c == 1) {
          bench::WriteTextFile(fdir + "/VNTXFILE.$$$", std::string("38400\r\n1\r\nD\r\n") + p.letter + "\r\n" + data + "\r\n");
          sender = {{ferrix}, fdir, {"VNTX_PORT_1=stdio"}, {}, {}};
        } else if (c == 2) {
          std::string target = p.letter == 'Y' ? dst + "/" : got;
          bench::WriteTextFile(fdir + "/VNTXFILE.$$$", std::string("38400\r\n1\r\nU\r\n") + p.letter + "\r\n" + target + "\r\n");
          receiver = {{ferrix}, fdir, {"VNTX_PORT_1=stdio"}, {}, {}};
          if (p.letter == 'Y') got = dst + "/Random.Bin";
        }
        const bench::PairTiming t = bench::RunPair(sender, receiver);
        const double wall = t.wall;
        // Xmodem pads the last block: the data must come first.
        const bool ok = t.ok && bench::SameStart(data, got, false);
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
  return allOk ? 0 : 1;
}
