// The result file under signals: it lists each file as soon as it
// completes; SIGTERM, SIGINT and SIGHUP end the session as ESC does (the
// peer is cancelled, the partial file is handled as its protocol says, the
// result is written); after SIGKILL the files that completed are listed.
//
// The line runs through linemm at 100 KB/s so that the second file is still
// moving when the signal comes.
#include <gtest/gtest.h>

#include "peer_harness.h"

namespace vntx::transfer::testing {
namespace {

constexpr std::size_t kSecondSize = 600000;
const char* kRate = "100000";

struct SignalCase {
  const char* name;
  char letter;
  bool upload;  // FERRIX receives
  int sig;
  std::vector<std::string> peer;  // after linemm, before file names
};

std::string Name(const ::testing::TestParamInfo<SignalCase>& info) { return info.param.name; }

class Signals : public ::testing::TestWithParam<SignalCase> {};

TEST_P(Signals, ResultListsWhatCompleted) {
  const SignalCase c = GetParam();
  TempDir tmp;
  fs::path bbs = tmp / "bbs", peerDir = tmp / "peer", up = bbs / "up";
  fs::create_directories(up);
  fs::create_directories(peerDir);
  fs::path from = c.upload ? peerDir : bbs;
  WriteText(from / "one.bin", RandomBytes(3000, 1));
  WriteText(from / "two.bin", RandomBytes(kSecondSize, 2));
  std::string first, request;
  if (c.upload) {
    request = std::string("38400\n1\nU\n") + c.letter + "\n" + up.string() + "/\n";
    first = up.string() + "/One.Bin,3000\r\n";
  } else {
    request = std::string("38400\n1\nD\n") + c.letter + "\n" + (bbs / "one.bin").string() + "\n" +
              (bbs / "two.bin").string() + "\n";
    first = (bbs / "one.bin").string() + ",3000\r\n";
  }
  WriteText(bbs / "VNTXFILE.$$$", request);
  fs::path log = tmp / "log";
  Program peer{{ToolDir() + "/linemm", "-b", kRate, "--"}, peerDir.string(), {}};
  peer.argv.insert(peer.argv.end(), c.peer.begin(), c.peer.end());
  if (c.upload) peer.argv.insert(peer.argv.end(), {"one.bin", "two.bin"});
  StartedPair run = StartPair(
      Program{{BinDir() + "/FERRIX"}, bbs.string(), {"FERRIX_TIME_PERCENT=30", "FERRIX_MESSAGES=" + log.string()}},
      peer);
  ASSERT_GT(run.ferrix, 0);
  // The first file is listed while the second is still on its way.
  bool listed = WaitUntil([&] {
    std::error_code ec;
    return ReadText(bbs / "VNTXFILE.$$$").rfind(first, 0) == 0 &&
           (!c.upload || (fs::file_size(up / "Two.Bin", ec) > 0 && !ec));
  });
  kill(run.ferrix, listed ? c.sig : SIGKILL);
  PairResult r = Finish(run, 40);
  ASSERT_TRUE(listed) << ReadText(log);
  ASSERT_FALSE(r.timedOut) << ReadText(log);
  std::string result = ReadText(bbs / "VNTXFILE.$$$");
  if (c.upload) {
    ASSERT_EQ(result.rfind(first + "TIME: ", 0), 0u) << result;
    EXPECT_EQ(result.substr(result.size() - 2), "\r\n");
  } else {
    EXPECT_EQ(result, first);
  }
  EXPECT_FALSE(fs::exists(bbs / "VNTXFILE.$$$.$$$"));
  if (c.sig == SIGKILL) return;

  EXPECT_EQ(r.ferrixStatus, 0) << r.ferrixErr;
  EXPECT_NE(r.peerStatus, 0) << "the peer was not told";
  EXPECT_NE(ReadText(log).find("I Transfer cancelled from console|"), std::string::npos) << ReadText(log);
  if (c.upload) {
    // Ymodem deletes what came of the second file; Zmodem keeps it to resume.
    fs::path part = up / "Two.Bin";
    if (c.letter == 'Z') {
      ASSERT_TRUE(fs::exists(part)) << ReadText(log) << r.peerErr;
      EXPECT_LT(fs::file_size(part), kSecondSize);
    } else {
      EXPECT_FALSE(fs::exists(part));
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Signals,
    ::testing::Values(SignalCase{"YmodemUploadTerm", 'Y', true, SIGTERM, {"sb", "-q"}},
                      SignalCase{"ZmodemUploadInt", 'Z', true, SIGINT, {"sz", "-q"}},
                      SignalCase{"ZmodemDownloadHup", 'Z', false, SIGHUP, {"rz", "-q"}},
                      SignalCase{"YmodemDownloadTerm", 'Y', false, SIGTERM, {"rb", "-q"}},
                      SignalCase{"ZmodemUploadKill", 'Z', true, SIGKILL, {"sz", "-q"}},
                      SignalCase{"YmodemGDownloadKill", 'G', false, SIGKILL, {ToolDir() + "/grecv", "-y"}}),
    Name);

}  // namespace
}  // namespace vntx::transfer::testing
