// Zmodem/32 of one random file over a socket pair, every figure against a
// baseline measured in the same run:
//
//   throughput   sz -> rz (baseline), FERRIX -> rz, sz -> FERRIX, and
//                FERRIX -> FERRIX against the raw link (the same bytes
//                through the same kind of socket pair with no protocol,
//                and the same with the received file synced); sz -> rz with
//                the received file synced, the durable baseline of FERRIX
//                receiving; CPU per 100 MB of each side, and FERRIX's CPU as a share
//                of sz's (sending) and rz's (receiving);
//   noise        a smaller file through linemm flipping one bit in about
//                1e-5, 1e-4 and 1e-3 of the bytes, both ways: median time
//                of FERRIX -> rz against sz -> rz.
//
//   zmodem_bench [megabytes] [runs] [noise-kilobytes]   (defaults: 100 3 256)
//
// Times are medians over the runs.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "benchkit.h"

namespace {

const std::string kFerrixBin = std::string(VNTX_BIN_DIR) + "/FERRIX";
const std::string kLineMm = std::string(VNTX_BIN_DIR) + "/../tools/linemm";
const std::string kFile = "random.bin";

struct Figures {
  std::vector<double> wall, senderCpu, receiverCpu;
  int failed = 0;
  double Wall() const { return bench::Median(wall); }
  double SenderCpu() const { return bench::Median(senderCpu); }
  double ReceiverCpu() const { return bench::Median(receiverCpu); }
};

enum class Side { kLrzsz, kLrzszSynced, kFerrix, kRaw, kRawSynced };

struct Pair {
  const char* name;
  Side sender, receiver;
};

// Runs one transfer of src/random.bin into a fresh directory and checks it.
void RunOnce(const bench::ScratchDir& base, const Pair& p, const std::vector<std::string>& middle, Figures& f) {
  const std::string src = base.path() + "/src", data = src + "/" + kFile;
  const std::string dst = base.Fresh("dst"), sdir = base.Fresh("fsend"), rdir = base.Fresh("frecv");
  const std::string port = "VNTX_PORT_1=stdio";
  bench::Command send{{"sz", "-q", kFile}, src, {}, {}, {}};
  bench::Command recv{{"rz", "-q"}, dst, {}, {}, {}};
  std::string got = dst + "/" + kFile;
  if (p.sender == Side::kFerrix) {
    bench::WriteTextFile(sdir + "/VNTXFILE.$$$", "38400\r\n1\r\nD\r\nZ\r\n" + data + "\r\n");
    send = {{kFerrixBin}, sdir, {port}, {}, {}};
  } else if (p.sender == Side::kRaw || p.sender == Side::kRawSynced) {
    send = {{"cat", kFile}, src, {}, {}, {}};
  }
  if (p.receiver == Side::kFerrix) {
    bench::WriteTextFile(rdir + "/VNTXFILE.$$$", "38400\r\n1\r\nU\r\nZ\r\n" + dst + "/\r\n");
    recv = {{kFerrixBin}, rdir, {port}, {}, {}};
    got = dst + "/Random.Bin";
  } else if (p.receiver == Side::kLrzszSynced) {
    recv = {{"sh", "-c", "rz -q && exec sync " + kFile}, dst, {}, {}, {}};
  } else if (p.receiver == Side::kRaw) {
    recv = {{"sh", "-c", "exec cat > " + kFile}, dst, {}, {}, {}};
  } else if (p.receiver == Side::kRawSynced) {
    recv = {{"sh", "-c", "cat > " + kFile + " && exec sync " + kFile}, dst, {}, {}, {}};
  }
  // The middle-man stands in front of the receiver.
  recv.argv.insert(recv.argv.begin(), middle.begin(), middle.end());
  const bench::PairTiming t = bench::RunPair(send, recv);
  if (!t.ok || !bench::SameStart(data, got, true)) {
    ++f.failed;
    return;
  }
  f.wall.push_back(t.wall);
  f.senderCpu.push_back(t.first.cpu);
  f.receiverCpu.push_back(t.secondCpu);
}

double Ratio(double a, double b) { return b > 0 ? a / b : 0; }

}  // namespace

int main(int argc, char** argv) {
  const long mb = argc > 1 ? std::max(1L, std::atol(argv[1])) : 100;
  const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
  const long noiseKb = argc > 3 ? std::max(1L, std::atol(argv[3])) : 256;
  bench::ScratchDir base("zmbench");
  if (base.path().empty()) return 1;
  bench::WriteRandomFile(base.Fresh("src") + "/" + kFile, static_cast<long long>(mb) << 20);

  const Pair pairs[] = {{"sz -> rz", Side::kLrzsz, Side::kLrzsz},
                        {"FERRIX -> rz", Side::kFerrix, Side::kLrzsz},
                        {"sz -> FERRIX", Side::kLrzsz, Side::kFerrix},
                        {"FERRIX -> FERRIX", Side::kFerrix, Side::kFerrix},
                        {"raw link", Side::kRaw, Side::kRaw},
                        {"raw link + sync", Side::kRaw, Side::kRawSynced},
                        {"sz -> rz + sync", Side::kLrzsz, Side::kLrzszSynced}};
  constexpr int kPairs = sizeof pairs / sizeof pairs[0];
  Figures fig[kPairs];
  // The pairs take turns, so that a load on the machine falls on all alike.
  for (int run = 0; run < runs; ++run)
    for (int i = 0; i < kPairs; ++i) RunOnce(base, pairs[i], {}, fig[i]);

  bool allOk = true;
  const double hundreds = static_cast<double>(mb) / 100.0;
  std::printf("Zmodem/32, %ld MB random file over a socket pair (median of %d)\n", mb, runs);
  std::printf("%-17s %8s %8s %8s %13s %13s\n", "pair", "seconds", "MB/s", "ratio", "send CPU/100MB",
              "recv CPU/100MB");
  for (int i = 0; i < kPairs; ++i) {
    if (fig[i].failed > 0) {
      std::printf("%-17s %d of %d runs failed or the file differs\n", pairs[i].name, fig[i].failed, runs);
      allOk = false;
    }
    if (fig[i].wall.empty()) continue;
    const double w = fig[i].Wall();
    std::printf("%-17s %8.2f %8.1f %8.2f %13.2f %13.2f\n", pairs[i].name, w, static_cast<double>(mb) / w,
                Ratio(fig[0].Wall(), w), fig[i].SenderCpu() / hundreds, fig[i].ReceiverCpu() / hundreds);
  }
  if (!fig[0].wall.empty() && !fig[1].wall.empty() && !fig[2].wall.empty()) {
    std::printf("FERRIX sending:   %.2fx the throughput of sz, %.2fx its CPU\n", Ratio(fig[0].Wall(), fig[1].Wall()),
                Ratio(fig[1].SenderCpu(), fig[0].SenderCpu()));
    std::printf("FERRIX receiving: %.2fx the throughput of rz, %.2fx its CPU (receiver CPU ratio)\n",
                Ratio(fig[0].Wall(), fig[2].Wall()), Ratio(fig[2].ReceiverCpu(), fig[0].ReceiverCpu()));
  }
  // A received file is durable before FERRIX lists it; rz syncs nothing.
  if (!fig[2].wall.empty() && !fig[6].wall.empty()) {
    std::printf("FERRIX receiving: %.2fx the throughput of rz with the file synced\n",
                Ratio(fig[6].Wall(), fig[2].Wall()));
  }
  if (!fig[3].wall.empty() && !fig[4].wall.empty()) {
    std::printf("FERRIX -> FERRIX: %.2fx the throughput of the raw link\n", Ratio(fig[4].Wall(), fig[3].Wall()));
  }
  // FERRIX makes its status record durable after closing the file; on
  // ext4 that waits for the file's data as well (a file truncated at
  // creation is written out at close), so the synced baseline is shown too.
  if (!fig[3].wall.empty() && !fig[5].wall.empty()) {
    std::printf("FERRIX -> FERRIX: %.2fx the throughput of the raw link with the file synced\n",
                Ratio(fig[5].Wall(), fig[3].Wall()));
  }

  // Noise: a smaller file, one bit flipped in about rate/1e6 of the bytes.
  bench::WriteRandomFile(base.path() + "/src/" + kFile, static_cast<long long>(noiseKb) << 10);
  std::printf("\nNoise: %ld KB through linemm, one bit flipped in a share of the bytes both ways "
              "(median of %d, failed runs apart)\n",
              noiseKb, runs);
  std::printf("%-8s %14s %14s %8s\n", "rate", "sz -> rz s", "FERRIX -> rz s", "ratio");
  for (const char* rate : {"10", "100", "1000"}) {
    Figures lrzsz, ours;
    for (int run = 0; run < runs; ++run) {
      const std::vector<std::string> mm = {kLineMm, "-f", "-r", rate, "-s", std::to_string(run + 1), "-k", "2000", "--"};
      RunOnce(base, pairs[0], mm, lrzsz);
      RunOnce(base, pairs[1], mm, ours);
    }
    const double r = std::atof(rate) / 1e6;
    std::printf("%-8.0e %14.3f %14.3f %8.2f", r, lrzsz.Wall(), ours.Wall(), Ratio(lrzsz.Wall(), ours.Wall()));
    if (lrzsz.failed + ours.failed > 0) std::printf("   failed: sz %d, FERRIX %d", lrzsz.failed, ours.failed);
    std::printf("\n");
    if (ours.failed > 0) allOk = false;
  }
  return allOk ? 0 : 1;
}
