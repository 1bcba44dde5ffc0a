// Zmodem sending on a noisy line: bits flipped both ways by linemm. FERRIX
// resynchronises on each request at once (it used to wait for the line to
// go quiet first, 0.2 s and more each time) and so keeps pace with sz; on a
// very noisy line its window keeps rz from giving up.
#include <gtest/gtest.h>

#include <chrono>

#include "peer_harness.h"

namespace vntx::transfer::testing {
namespace {

constexpr std::size_t kSize = 256 * 1024;

struct Noisy {
  const char* perMillion;
  const char* seed;
};

class NoisyLine : public ::testing::TestWithParam<Noisy> {};

TEST_P(NoisyLine, FerrixSendsAsFastAsSz) {
  const Noisy n = GetParam();
  const Dirs d;
  const fs::path &bbs = d.bbs, &peer = d.peer;
  WriteText(bbs / "n.bin", RandomBytes(kSize, 21));
  const std::vector<std::string> rz = {ToolDir() + "/linemm", "-f", "-r", n.perMillion, "-s", n.seed, "-k", "2000",
                                       "--", "rz", "-q"};
  auto timed = [&](const Program& sender) {
    fs::remove(peer / "n.bin");
    auto t0 = std::chrono::steady_clock::now();
    PairResult r = RunPair(sender, Program{rz, peer.string(), {}}, 60);
    double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    EXPECT_FALSE(r.timedOut);
    // rz's own exit status is not looked at: after the last "OO" it may
    // write to a line the sender has already closed (SIGPIPE). The file is
    // what counts.
    EXPECT_EQ(ReadText(peer / "n.bin"), ReadText(bbs / "n.bin"));
    return s;
  };
  const double sz = timed(Program{{"sz", "-q", "n.bin"}, bbs.string(), {}});
  WriteText(bbs / "VNTXFILE.$$$", "38400\n1\nD\nZ\n" + (bbs / "n.bin").string() + "\n");
  const double ferrix = timed(Program{{BinDir() + "/FERRIX"}, bbs.string(), {}});
  EXPECT_EQ(ReadText(bbs / "VNTXFILE.$$$"), (bbs / "n.bin").string() + "," + std::to_string(kSize) + "\r\n");
  // A wide margin for a loaded machine; the quiet waits cost whole seconds.
  EXPECT_LT(ferrix, 3 * sz + 1.0) << "sz " << sz << " s, FERRIX " << ferrix << " s";
}

TEST(VeryNoisyLine, RzDoesNotGiveUpOnFerrix) {
  // One bit in a thousand bytes: rz used to stop after twenty errors in a
  // row, wading through everything FERRIX had streamed past each one.
  const Dirs d;
  const std::string data = RandomBytes(96 * 1024, 22);
  WriteText(d.bbs / "n.bin", data);
  d.Request("38400\n1\nD\nZ\n" + (d.bbs / "n.bin").string() + "\n");
  const std::vector<std::string> rz = {ToolDir() + "/linemm", "-f", "-r", "1000", "-s", "1", "-k", "2000",
                                       "--", "rz", "-q"};
  PairResult r = RunPair(Program{{BinDir() + "/FERRIX"}, d.bbs.string(), {}}, Program{rz, d.peer.string(), {}}, 150);
  EXPECT_FALSE(r.timedOut);
  EXPECT_EQ(ReadText(d.peer / "n.bin"), data);
  EXPECT_EQ(d.Result(), (d.bbs / "n.bin").string() + ",98304\r\n");
}

INSTANTIATE_TEST_SUITE_P(Rates, NoisyLine,
                         ::testing::Values(Noisy{"10", "1"}, Noisy{"100", "1"}, Noisy{"100", "2"}, Noisy{"100", "3"}),
                         [](const ::testing::TestParamInfo<Noisy>& i) {
                           return std::string("PerMillion") + i.param.perMillion + "Seed" + i.param.seed;
                         });

}  // namespace
}  // namespace vntx::transfer::testing
