// A Zmodem upload cut short and offered again resumes where it stopped and
// completes, whatever the file's time (DOS keeps even seconds only), with
// sz and with sz -r, cut early and late.
#include <gtest/gtest.h>

#include "peer_harness.h"

namespace vntx::transfer::testing {
namespace {

constexpr std::size_t kSize = 300000;

struct ResumeCase {
  time_t mtime;
  bool szResume;     // sz -r
  std::size_t cut;   // bytes from sz before the line goes
};

std::string Name(const ::testing::TestParamInfo<ResumeCase>& info) {
  return std::string(info.param.mtime % 2 ? "Odd" : "Even") + (info.param.szResume ? "SzR" : "Sz") + "Cut" +
         std::to_string(info.param.cut);
}

class Resume : public ::testing::TestWithParam<ResumeCase> {};

TEST_P(Resume, CompletesTheKeptPart) {
  const ResumeCase c = GetParam();
  TempDir tmp;
  fs::path bbs = tmp / "bbs", peerDir = tmp / "peer", up = bbs / "up";
  fs::create_directories(up);
  fs::create_directories(peerDir);
  WriteText(peerDir / "big.bin", RandomBytes(kSize, 9));
  SetMtime(peerDir / "big.bin", c.mtime);
  fs::path log = tmp / "log";
  auto runOnce = [&](bool cut) {
    WriteText(bbs / "VNTXFILE.$$$", "38400\n1\nU\nZ\n" + up.string() + "/\n");
    fs::remove(log);
    Program peer{{"sz", "-q"}, peerDir.string(), {}};
    if (c.szResume) peer.argv.push_back("-r");
    peer.argv.push_back("big.bin");
    if (cut) peer.argv.insert(peer.argv.begin(), {ToolDir() + "/linemm", "-c", std::to_string(c.cut), "--"});
    PairResult r = RunPair(
        Program{{BinDir() + "/FERRIX"}, bbs.string(), {"FERRIX_TIME_PERCENT=30", "FERRIX_MESSAGES=" + log.string()}},
        peer, 60);
    EXPECT_FALSE(r.timedOut);
    return ReadText(bbs / "VNTXFILE.$$$");
  };
  fs::path got = up / "Big.Bin";
  std::string first = runOnce(true);
  EXPECT_EQ(first.rfind("TIME: ", 0), 0u) << first;
  ASSERT_TRUE(fs::exists(got));
  const auto part = fs::file_size(got);
  ASSERT_GT(part, 0u);
  ASSERT_LT(part, kSize);

  std::string second = runOnce(false);
  EXPECT_EQ(second.rfind(got.string() + "," + std::to_string(kSize) + "\r\nTIME: ", 0), 0u) << second << ReadText(log);
  EXPECT_NE(ReadText(log).find("I Resumed file transfer.|"), std::string::npos) << ReadText(log);
  EXPECT_EQ(ReadText(got), ReadText(peerDir / "big.bin"));
  EXPECT_EQ(Mtime(got), c.mtime & ~time_t{1});  // the DOS stamp of that time
}

std::vector<ResumeCase> Cases() {
  std::vector<ResumeCase> v;
  for (time_t t : {time_t{1700000001}, time_t{1700000000}})
    for (bool r : {false, true})
      for (std::size_t cut : {std::size_t{40000}, std::size_t{220000}}) v.push_back({t, r, cut});
  return v;
}

INSTANTIATE_TEST_SUITE_P(Times, Resume, ::testing::ValuesIn(Cases()), Name);

}  // namespace
}  // namespace vntx::transfer::testing
