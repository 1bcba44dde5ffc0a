// Our sender against our receiver over a socket pair.
#include <gtest/gtest.h>

#include <deque>
#include <future>

#include "harness.h"
#include "transfer/protocols.h"
#include "transfer/zmodem/engine.h"

namespace vntx::transfer::zmodem {
namespace {

using namespace testing;

struct Outcome {
  std::vector<ZmodemSendResult> sent;
  bool received = false;
  std::string senderMessages;
  std::string receiverMessages;
  std::vector<ReceivedEntry> list;
};

// Sends the files with our sender into `dir` with our receiver.
Outcome Transfer(const std::vector<std::string>& paths, const std::string& dir,
                 KeyPoll receiverKeys = {}) {
  SocketPair sp;
  Outcome run;
  auto rx = std::async(std::launch::async, [&] {
    Side side(sp.fd[1]);
    side.line->SetKeyPoll(receiverKeys);
    run.received = ZmodemReceive(side.session, dir + "/");
    run.receiverMessages = side.Messages();
    run.list = side.session.received();
  });
  {
    Side side(sp.fd[0]);
    bool first = true;
    for (const auto& p : paths) {
      run.sent.push_back(ZmodemSend(side.session, p, first));
      first = false;
      if (!run.sent.back().ok) break;
    }
    ZmodemEndSession(side.session);
    run.senderMessages = side.Messages();
    shutdown(sp.fd[0], SHUT_RDWR);
  }
  rx.get();
  return run;
}

class EngineTest : public ::testing::Test {
 protected:
  void SetUp() override { SetTimeScalePercentForTests(20); }
  void TearDown() override { SetTimeScalePercentForTests(100); }
  TempDir src, dst;
};

TEST_F(EngineTest, BatchArrivesIdenticalWithTimesAndList) {
  const std::vector<std::size_t> sizes = {0, 1, 1024, 3000, 65536 + 7, 300000};
  std::vector<std::string> paths;
  for (std::size_t i = 0; i < sizes.size(); ++i) {
    const std::string name = "F" + std::to_string(i) + ".BIN";
    WriteFile(src / name, RandomBytes(sizes[i], static_cast<unsigned>(i)));
    SetMtime(src / name, 1700000000 + static_cast<std::time_t>(i) * 100);
    paths.push_back(src / name);
  }
  const Outcome run = Transfer(paths, dst.path());
  EXPECT_TRUE(run.received) << run.receiverMessages;
  ASSERT_EQ(run.sent.size(), sizes.size());
  for (const auto& r : run.sent) EXPECT_TRUE(r.ok && !r.skipped);
  ASSERT_EQ(run.list.size(), sizes.size());
  for (std::size_t i = 0; i < sizes.size(); ++i) {
    const std::string got = dst / ("F" + std::to_string(i) + ".Bin");
    EXPECT_TRUE(ReadFile(got) == ReadFile(paths[i])) << i;
    EXPECT_EQ(Mtime(got), Mtime(paths[i]));
    EXPECT_EQ(run.list[i].path, dst.path() + "/F" + std::to_string(i) + ".Bin");
    EXPECT_EQ(run.list[i].size, static_cast<std::int32_t>(sizes[i]));
    EXPECT_TRUE(run.list[i].complete);
  }
  EXPECT_NE(run.receiverMessages.find("Session completed"), std::string::npos);
}

TEST_F(EngineTest, ResumesAPartFileAndSkipsAnIdenticalOne) {
  const std::string data = RandomBytes(200000, 7);
  WriteFile(src / "PART.DAT", data);
  WriteFile(src / "SAME.DAT", data.substr(0, 5000));
  SetMtime(src / "PART.DAT", 1600000000);
  SetMtime(src / "SAME.DAT", 1600000000);
  WriteFile(dst / "Part.Dat", data.substr(0, 70000));
  SetMtime(dst / "Part.Dat", 1600000000);
  WriteFile(dst / "Same.Dat", data.substr(0, 5000));
  SetMtime(dst / "Same.Dat", 1600000000);
  const Outcome run = Transfer({src / "PART.DAT", src / "SAME.DAT"}, dst.path());
  EXPECT_TRUE(run.received);
  EXPECT_TRUE(ReadFile(dst / "Part.Dat") == data);
  ASSERT_EQ(run.sent.size(), 2u);
  EXPECT_FALSE(run.sent[0].skipped);
  EXPECT_TRUE(run.sent[1].ok && run.sent[1].skipped);
  EXPECT_NE(run.receiverMessages.find("Resumed file transfer."), std::string::npos);
  EXPECT_NE(run.senderMessages.find("Resuming from  70000"), std::string::npos);
  EXPECT_NE(run.receiverMessages.find("Identical file, skipped  (Same.Dat)"), std::string::npos);
  ASSERT_EQ(run.list.size(), 1u);
  EXPECT_EQ(run.list[0].size, 200000);
}

TEST_F(EngineTest, AnotherTimeStampIsSkippedNotOverwritten) {
  WriteFile(src / "A.TXT", "new contents");
  SetMtime(src / "A.TXT", 1600000000);
  WriteFile(dst / "A.Txt", "old");
  SetMtime(dst / "A.Txt", 1500000000);
  const Outcome run = Transfer({src / "A.TXT"}, dst.path());
  EXPECT_TRUE(run.sent[0].skipped);
  EXPECT_EQ(ReadFile(dst / "A.Txt"), "old");
  EXPECT_TRUE(run.list.empty());
}

TEST_F(EngineTest, HostileNamesStayInTheUploadDirectory) {
  // The sender sends the file's own name; a hostile one is built by hand
  // in the receiver tests below. Here: a long name becomes badzfile.$$$.
  WriteFile(src / "averyverylongname.txt", "x");
  const Outcome run = Transfer({src / "averyverylongname.txt"}, dst.path());
  EXPECT_TRUE(run.received);
  EXPECT_EQ(ReadFile(dst / "Badzfile.$$$"), "x");
}

// The console is looked at every 50 ms, so the file must be far larger than
// what a fast machine moves over a socket pair in that time.
constexpr std::size_t kBigFile = 64u << 20;

TEST_F(EngineTest, ConsoleCancelAtTheReceiverKeepsThePartFile) {
  WriteFile(src / "BIG.BIN", RandomBytes(kBigFile, 3));
  SetMtime(src / "BIG.BIN", 1600000000);
  const std::string part = dst / "Big.Bin";
  bool pressed = false;
  // ESC once a megabyte has arrived.
  auto keys = [&]() -> std::optional<std::uint16_t> {
    std::error_code ec;
    if (pressed || fs::file_size(part, ec) < (1u << 20) || ec) return std::nullopt;
    pressed = true;
    return 27;
  };
  const Outcome run = Transfer({src / "BIG.BIN"}, dst.path(), keys);
  EXPECT_FALSE(run.received);
  EXPECT_FALSE(run.sent[0].ok);
  EXPECT_NE(run.receiverMessages.find("Transfer cancelled from console"), std::string::npos);
  EXPECT_TRUE(run.list.empty());
  // What came is kept, stamped with the sender's time, for a resume.
  EXPECT_EQ(Mtime(part), 1600000000);
  EXPECT_GE(fs::file_size(part), 1u << 20);
  EXPECT_LT(fs::file_size(part), kBigFile);
}

TEST_F(EngineTest, AltHHangsUpAndTheTransferEndsAsLostCarrier) {
  WriteFile(src / "BIG.BIN", RandomBytes(kBigFile, 5));
  SetMtime(src / "BIG.BIN", 1600000000);
  const std::string part = dst / "Big.Bin";
  bool pressed = false;
  auto keys = [&]() -> std::optional<std::uint16_t> {
    std::error_code ec;
    if (pressed || fs::file_size(part, ec) < (1u << 20) || ec) return std::nullopt;
    pressed = true;
    return kKeyAltH;
  };
  const Outcome run = Transfer({src / "BIG.BIN"}, dst.path(), keys);
  EXPECT_FALSE(run.received);
  EXPECT_FALSE(run.sent[0].ok);
  EXPECT_EQ(run.receiverMessages.find("Transfer cancelled from console"), std::string::npos);
  EXPECT_TRUE(run.list.empty());
  EXPECT_LT(fs::file_size(part), kBigFile);
}

TEST(ZmodemOffer, FileOfferRoundTripAndOddFields) {
  const std::string o = BuildFileOffer("read.me", 1234, 01234567);
  EXPECT_EQ(o, std::string("read.me\0" "1234 1234567 100400\0", 28));
  FileOffer f = ParseFileOffer(reinterpret_cast<const std::uint8_t*>(o.data()), o.size());
  EXPECT_EQ(f.name, "read.me");
  EXPECT_EQ(f.size, 1234u);
  EXPECT_EQ(f.mtime, 01234567u);
  const std::string bare("x.y\0", 4);
  f = ParseFileOffer(reinterpret_cast<const std::uint8_t*>(bare.data()), bare.size());
  EXPECT_EQ(f.name, "x.y");
  EXPECT_FALSE(f.size);
  EXPECT_FALSE(f.mtime);
}

TEST(ZmodemOffer, EngineNames) {
  EXPECT_EQ(EngineName("abcdefghij.txt"), "abcdefghij.txt");  // 14
  EXPECT_EQ(EngineName("abcdefghijk.txt"), "badzfile.$$$");   // 15
  EXPECT_EQ(EngineName("c:\\dos\\x.com"), "x.com");
  EXPECT_EQ(EngineName("a:b"), "b");
}

}  // namespace
}  // namespace vntx::transfer::zmodem
