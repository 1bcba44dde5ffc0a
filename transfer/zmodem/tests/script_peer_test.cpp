// Our engines against a peer scripted frame by frame: the exact frames of
// the data phase, the error limits, end-of-file rules, received names and
// the 32-bit limits.
#include <gtest/gtest.h>

#include <future>
#include <set>

#include "harness.h"
#include "transfer/protocols.h"
#include "transfer/zmodem/engine.h"

namespace vntx::transfer::zmodem {
namespace {

using namespace testing;

// What a receiver offering 32-bit CRCs puts in its ZRINIT.
constexpr std::uint8_t kFlags32[4] = {0, 0, 0, kCanFdx | kCanOvio | kCanFc32};

// The scripted side: a wire of its own on the other end of the pair.
struct Peer {
  explicit Peer(int socket) : fd(socket), line(MakeFdLine(socket, socket, {})), wire(*line, quiet) {
    line->SetConnectSpeed(38400);
    wire.SetBaseTenths(100);
  }
  // Hangs up, so that an engine left waiting by a failed check ends too.
  ~Peer() { shutdown(fd, SHUT_RDWR); }
  // Reads headers until one of `type` comes; false on anything final.
  bool Expect(int type) {
    for (int i = 0; i < 50; ++i) {
      const int t = wire.ReceiveHeader();
      if (t == type) return true;
      if (t == kTimeout || t == kAborted || t == ZCAN) return false;
    }
    return false;
  }
  std::string Subpacket(int* end) {
    std::vector<std::uint8_t> buf(8192);
    std::size_t n = 0;
    *end = wire.ReceiveSubpacket(buf.data(), buf.size(), &n);
    return std::string(buf.begin(), buf.begin() + static_cast<long>(n));
  }
  void SendData(const std::string& data, std::uint8_t end) {
    wire.SendSubpacket(reinterpret_cast<const std::uint8_t*>(data.data()), data.size(), end);
  }
  // Opens a session as a sender would and offers a file.
  void Offer(const std::string& offer) {
    wire.txCrc32 = true;
    ASSERT_TRUE(Expect(ZRINIT));
    wire.SendBinHeader(ZFILE, 0u);
    SendData(offer, kZcrcw);
  }
  // Answers a sender's session start (32-bit CRCs) and takes its offer from
  // position 0: the data of the file has begun to stream.
  void AcceptFromStart() {
    ASSERT_TRUE(Expect(ZRQINIT));
    wire.SendHexHeader(ZRINIT, kFlags32);
    ASSERT_TRUE(Expect(ZFILE));
    int end = 0;
    Subpacket(&end);
    wire.SendHexHeader(ZRPOS, 0u);
    ASSERT_TRUE(Expect(ZDATA));
  }
  // Asks a sender to go back to `pos`: its next stream starts there.
  void AskFrom(std::uint32_t pos) {
    wire.SendHexHeader(ZRPOS, pos);
    ASSERT_TRUE(Expect(ZDATA));
    ASSERT_EQ(wire.rxPos, pos);
  }
  // Ends a session as a sender would.
  void Finish() {
    wire.SendBinHeader(ZFIN, 0u);
    Expect(ZFIN);
    wire.SendRaw("OO");
    wire.Flush();
  }
  int fd;
  std::unique_ptr<Line> line;
  NoMessages quiet;
  Wire wire;
};

class ScriptPeerTest : public ::testing::Test {
 protected:
  void SetUp() override { SetTimeScalePercentForTests(20); }
  void TearDown() override { SetTimeScalePercentForTests(100); }
  TempDir src, dst;
};

// ---- our sender --------------------------------------------------------------

struct SenderRun {
  ZmodemSendResult result;
  std::string messages;
  std::string shown;  // protocol name in the window
};

std::future<SenderRun> StartSender(int fd, std::vector<std::string> paths) {
  return std::async(std::launch::async, [fd, paths] {
    Side side(fd);
    SenderRun r;
    bool first = true;
    for (const auto& p : paths) {
      r.result = ZmodemSend(side.session, p, first);
      first = false;
      if (!r.result.ok) break;
    }
    ZmodemEndSession(side.session);
    r.messages = side.Messages();
    r.shown = side.screen.Text(13, 28, 39);
    shutdown(fd, SHUT_RDWR);
    return r;
  });
}

// The frames that carry one file, as "ZDATA@0 1024i 1024i 0h ZEOF@2048".
std::string DataFrames(Peer& p) {
  std::string seen;
  for (int guard = 0; guard < 100; ++guard) {
    const int t = p.wire.ReceiveHeader();
    if (t == ZDATA) {
      seen += "ZDATA@" + std::to_string(p.wire.rxPos);
      int end = 0;
      do {
        const std::string d = p.Subpacket(&end);
        seen += " " + std::to_string(d.size()) + static_cast<char>(end & 0xFF);
      } while (end == kGotCrcG);
    } else if (t == ZEOF) {
      return seen + " ZEOF@" + std::to_string(p.wire.rxPos);
    } else {
      return seen + " ?" + std::to_string(t);
    }
  }
  return seen;
}

TEST_F(ScriptPeerTest, SenderFramesOfEmptyAndWholeKilobyteFiles) {
  WriteFile(src / "E.DAT", "");
  WriteFile(src / "K.DAT", RandomBytes(2048, 1));
  SocketPair sp;
  auto run = StartSender(sp.fd[0], {src / "E.DAT", src / "K.DAT"});
  Peer p(sp.fd[1]);
  ASSERT_TRUE(p.Expect(ZRQINIT));
  std::uint8_t flags[4] = {0, 0, 0, kCanFdx | kCanOvio};  // no 32-bit CRCs
  p.wire.SendHexHeader(ZRINIT, flags);
  for (const char* want : {"ZDATA@0 0h ZEOF@0", "ZDATA@0 1024i 1024i 0h ZEOF@2048"}) {
    ASSERT_TRUE(p.Expect(ZFILE));
    EXPECT_FALSE(p.wire.rxCrc32);
    int end = 0;
    p.Subpacket(&end);
    EXPECT_EQ(end, kGotCrcW);
    p.wire.SendHexHeader(ZRPOS, 0u);
    EXPECT_EQ(DataFrames(p), want);
    p.wire.SendHexHeader(ZRINIT, flags);
  }
  ASSERT_TRUE(p.Expect(ZFIN));
  p.wire.SendHexHeader(ZFIN, 0u);
  const SenderRun r = run.get();
  EXPECT_TRUE(r.result.ok);
  EXPECT_EQ(r.shown, "Zmodem      ");
}

// A receiver that got our "OO" garbled asks with ZFIN again at once; left
// without an answer it would end with an error.
TEST_F(ScriptPeerTest, RepeatedFinGetsOverAndOutAgain) {
  WriteFile(src / "E.DAT", "");
  SocketPair sp;
  auto run = StartSender(sp.fd[0], {src / "E.DAT"});
  Peer p(sp.fd[1]);
  ASSERT_NO_FATAL_FAILURE(p.AcceptFromStart());
  int end = 0;
  p.Subpacket(&end);
  ASSERT_TRUE(p.Expect(ZEOF));
  p.wire.SendHexHeader(ZRINIT, kFlags32);
  ASSERT_TRUE(p.Expect(ZFIN));
  for (int round = 0; round < 2; ++round) {
    p.wire.SendHexHeader(ZFIN, 0u);
    std::string oo;
    for (int i = 0; i < 2; ++i) oo += static_cast<char>(p.wire.ReadPlain(20));
    EXPECT_EQ(oo, "OO") << round;
  }
  EXPECT_TRUE(run.get().result.ok);
}

TEST_F(ScriptPeerTest, SenderGivesUpAfterTenRequestsForOnePosition) {
  WriteFile(src / "BIG.DAT", RandomBytes(2 << 20, 2));
  SocketPair sp;
  auto run = StartSender(sp.fd[0], {src / "BIG.DAT"});
  Peer p(sp.fd[1]);
  ASSERT_TRUE(p.Expect(ZRQINIT));
  p.wire.SendHexHeader(ZRINIT, kFlags32);
  ASSERT_TRUE(p.Expect(ZFILE));
  int requests = 0;
  for (; requests < 12; ++requests) {
    p.wire.SendHexHeader(ZRPOS, 0u);
    if (!p.Expect(ZDATA)) break;
  }
  const SenderRun r = run.get();
  EXPECT_FALSE(r.result.ok);
  EXPECT_EQ(requests, 10);  // the answer to the offer, then nine resends
  EXPECT_NE(r.messages.find("Transfer aborted due to too many errors."), std::string::npos) << r.messages;
}

TEST_F(ScriptPeerTest, SubpacketsHalveOnResendAndGrowBack) {
  // At 38400 bit/s the growth threshold is 8192: 512-byte subpackets double
  // after more than 16 good ones.
  // Big enough that the stream is still going when we ask to go back.
  WriteFile(src / "G.DAT", RandomBytes(8 << 20, 6));
  SocketPair sp;
  auto run = StartSender(sp.fd[0], {src / "G.DAT"});
  Peer p(sp.fd[1]);
  ASSERT_NO_FATAL_FAILURE(p.AcceptFromStart());
  int end = 0;
  EXPECT_EQ(p.Subpacket(&end).size(), 1024u);
  ASSERT_NO_FATAL_FAILURE(p.AskFrom(4096));
  std::vector<std::size_t> sizes{p.Subpacket(&end).size()};
  EXPECT_EQ(end, kGotCrcW);
  p.wire.SendHexHeader(ZACK, 4608u);
  ASSERT_TRUE(p.Expect(ZDATA));
  EXPECT_EQ(p.wire.rxPos, 4608u);
  for (int i = 0; i < 18; ++i) sizes.push_back(p.Subpacket(&end).size());
  std::vector<std::size_t> want(17, 512);
  want.insert(want.end(), {1024, 1024});
  EXPECT_EQ(sizes, want);
  // Let it run to the end, confirming where it asks us to.
  std::uint32_t pos = 4096;
  for (std::size_t n : sizes) pos += static_cast<std::uint32_t>(n);
  for (int guard = 0; guard < 100000 && end != kGotCrcE; ++guard) {
    pos += static_cast<std::uint32_t>(p.Subpacket(&end).size());
    if (end == kGotCrcQ) p.wire.SendHexHeader(ZACK, pos);
  }
  ASSERT_TRUE(p.Expect(ZEOF));
  p.wire.SendHexHeader(ZRINIT, kFlags32);
  ASSERT_TRUE(p.Expect(ZFIN));
  p.wire.SendHexHeader(ZFIN, 0u);
  const SenderRun r = run.get();
  EXPECT_TRUE(r.result.ok);
  EXPECT_NE(r.messages.find("Resending from  4096"), std::string::npos) << r.messages;
}

TEST_F(ScriptPeerTest, AfterAResendOneSubpacketWaitsForItsConfirmation) {
  WriteFile(src / "W.DAT", RandomBytes(8 << 20, 7));
  SocketPair sp;
  auto run = StartSender(sp.fd[0], {src / "W.DAT"});
  Peer p(sp.fd[1]);
  ASSERT_NO_FATAL_FAILURE(p.AcceptFromStart());
  int end = 0;
  ASSERT_NO_FATAL_FAILURE(p.AskFrom(2048));
  EXPECT_EQ(p.Subpacket(&end).size(), 512u);
  EXPECT_EQ(end, kGotCrcW);
  // Nothing follows until the confirmation; silence sends it again, shorter.
  ASSERT_TRUE(p.Expect(ZDATA));
  ASSERT_EQ(p.wire.rxPos, 2048u);
  EXPECT_EQ(p.Subpacket(&end).size(), 256u);
  EXPECT_EQ(end, kGotCrcW);
  // The confirmation lets the stream go on.
  p.wire.SendHexHeader(ZACK, 2304u);
  ASSERT_TRUE(p.Expect(ZDATA));
  EXPECT_EQ(p.wire.rxPos, 2304u);
  p.Subpacket(&end);
  EXPECT_EQ(end, kGotCrcG);
  p.wire.SendHexHeader(ZABORT, 0u);
  const SenderRun r = run.get();
  EXPECT_NE(r.messages.find("Resending from  2048"), std::string::npos) << r.messages;
  EXPECT_NE(r.messages.find("Timeout"), std::string::npos) << r.messages;
}

TEST_F(ScriptPeerTest, AfterAResendTheStreamRunsInAWindow) {
  WriteFile(src / "Q.DAT", RandomBytes(8 << 20, 8));
  SocketPair sp;
  auto run = StartSender(sp.fd[0], {src / "Q.DAT"});
  Peer p(sp.fd[1]);
  ASSERT_NO_FATAL_FAILURE(p.AcceptFromStart());
  int end = 0;
  ASSERT_NO_FATAL_FAILURE(p.AskFrom(4096));
  const std::size_t first = p.Subpacket(&end).size();
  ASSERT_EQ(end, kGotCrcW);
  const std::uint32_t acked = 4096 + static_cast<std::uint32_t>(first);
  p.wire.SendHexHeader(ZACK, acked);
  ASSERT_TRUE(p.Expect(ZDATA));
  ASSERT_EQ(p.wire.rxPos, acked);
  // A confirmation is asked for about every 8 KiB; 32 KiB past the last
  // confirmed position the stream stops and waits.
  std::uint32_t pos = acked, lastAsk = 4096;
  while (pos - acked < 32768) {
    pos += static_cast<std::uint32_t>(p.Subpacket(&end).size());
    ASSERT_TRUE(end == kGotCrcG || end == kGotCrcQ) << end;
    if (end == kGotCrcQ) {
      EXPECT_GE(pos - lastAsk, 8192u);
      EXPECT_LT(pos - lastAsk, 8192u + 1024u);
      lastAsk = pos;
    }
  }
  EXPECT_EQ(end, kGotCrcQ);
  EXPECT_FALSE(p.wire.WaitInput(5));
  p.wire.SendHexHeader(ZACK, lastAsk);
  ASSERT_TRUE(p.wire.WaitInput(50));
  p.Subpacket(&end);
  EXPECT_EQ(end, kGotCrcG);
  p.wire.SendHexHeader(ZABORT, 0u);
  const SenderRun r = run.get();
  EXPECT_FALSE(r.result.ok);
}

// A receiver that lost the ZDATA header reads what follows as garbage and
// says nothing, be it a full window or the end of the file and its ZEOF
// (a ZEOF it cannot match is ignored). The wait for its confirmation is
// reckoned from when our output has left, not from the connect speed
// alone: at a nominal 38400 bit/s two windows take 17 s, and the wait for
// an answer to ZEOF 14 s, more than a receiver's own timeout (the peer
// here gives up after 14 s).
TEST_F(ScriptPeerTest, SilentReceiverGetsUnconfirmedDataAgainSoon) {
  for (const std::size_t size : {std::size_t{8} << 20, std::size_t{24000}}) {
    SCOPED_TRACE(size);
    TempDir dir;
    WriteFile(dir / "S.DAT", RandomBytes(size, 10));
    SocketPair sp;
    auto run = StartSender(sp.fd[0], {dir / "S.DAT"});
    Peer p(sp.fd[1]);
    ASSERT_NO_FATAL_FAILURE(p.AcceptFromStart());
    int end = 0;
    ASSERT_NO_FATAL_FAILURE(p.AskFrom(4096));
    const std::uint32_t acked = 4096 + static_cast<std::uint32_t>(p.Subpacket(&end).size());
    p.wire.SendHexHeader(ZACK, acked);
    ASSERT_TRUE(p.Expect(ZDATA));
    for (std::uint32_t pos = acked; pos - acked < 32768 && end != kGotCrcE;) {
      pos += static_cast<std::uint32_t>(p.Subpacket(&end).size());
      ASSERT_TRUE(end == kGotCrcG || end == kGotCrcQ || end == kGotCrcE) << end;
    }
    if (end == kGotCrcE) {
      ASSERT_EQ(p.wire.ReceiveHeader(), ZEOF);
    }
    ASSERT_EQ(p.wire.ReceiveHeader(), ZDATA);
    EXPECT_EQ(p.wire.rxPos, acked);
    p.wire.SendHexHeader(ZABORT, 0u);
    const SenderRun r = run.get();
    EXPECT_NE(r.messages.find("Timeout"), std::string::npos) << r.messages;
  }
}

// Reads subpackets to the end of a stream, confirming where asked; the
// position reached and the last confirmed one.
void ReadStream(Peer& p, std::uint32_t& pos, std::uint32_t& acked) {
  int end = 0;
  for (int guard = 0; guard < 10000 && end != kGotCrcE; ++guard) {
    pos += static_cast<std::uint32_t>(p.Subpacket(&end).size());
    if (end == kGotCrcQ || end == kGotCrcW) {
      p.wire.SendHexHeader(ZACK, pos);
      acked = pos;
    }
    if (end == kGotCrcW) {
      ASSERT_TRUE(p.Expect(ZDATA));
      ASSERT_EQ(p.wire.rxPos, pos);
    }
  }
}

// A receiver's answer to ZEOF that the line garbled (a ZRPOS with a broken
// check): the sender must not answer with ZNAK, which leaves an rz waiting
// for a subpacket until its 10-second timeout, but send data at once: from
// the last confirmed position on a noisy line, from the end on a clean one.
TEST_F(ScriptPeerTest, GarbledAnswerToEndOfFileIsAnsweredWithData) {
  for (const bool noisy : {false, true}) {
    SCOPED_TRACE(noisy ? "after a resend" : "clean line");
    TempDir dir;
    WriteFile(dir / "E.DAT", RandomBytes(40000, 9));
    SocketPair sp;
    auto run = StartSender(sp.fd[0], {dir / "E.DAT"});
    Peer p(sp.fd[1]);
    ASSERT_NO_FATAL_FAILURE(p.AcceptFromStart());
    std::uint32_t pos = 0, acked = 0;
    if (noisy) {
      int end = 0;
      p.Subpacket(&end);
      ASSERT_NO_FATAL_FAILURE(p.AskFrom(2048));
      pos = 2048;
    }
    ASSERT_NO_FATAL_FAILURE(ReadStream(p, pos, acked));
    ASSERT_EQ(pos, 40000u);
    ASSERT_TRUE(p.Expect(ZEOF));
    p.wire.SendRaw(std::string_view("**\x18" "B09000800000000\r\x8a\x11"));
    const int next = p.wire.ReceiveHeader();
    ASSERT_EQ(next, ZDATA) << "ZNAK is " << ZNAK;
    EXPECT_EQ(p.wire.rxPos, noisy ? acked : 40000u);
    pos = p.wire.rxPos;
    ASSERT_NO_FATAL_FAILURE(ReadStream(p, pos, acked));
    EXPECT_EQ(pos, 40000u);
    ASSERT_TRUE(p.Expect(ZEOF));
    p.wire.SendHexHeader(ZRINIT, kFlags32);
    ASSERT_TRUE(p.Expect(ZFIN));
    p.wire.SendHexHeader(ZFIN, 0u);
    EXPECT_TRUE(run.get().result.ok);
  }
}

TEST_F(ScriptPeerTest, SenderRefusesAFileBeyondThirtyTwoBits) {
  {
    std::ofstream(src / "HUGE.DAT");
  }
  fs::resize_file(src / "HUGE.DAT", 3ull << 30);  // sparse
  WriteFile(src / "SMALL.DAT", "small");
  SocketPair sp;
  auto rx = std::async(std::launch::async, [&] {
    Side side(sp.fd[1]);
    return ZmodemReceive(side.session, dst.path() + "/");
  });
  SenderRun r;
  {
    Side side(sp.fd[0]);
    const ZmodemSendResult huge = ZmodemSend(side.session, src / "HUGE.DAT", true);
    EXPECT_TRUE(huge.ok && huge.skipped);
    r.result = ZmodemSend(side.session, src / "SMALL.DAT", false);
    ZmodemEndSession(side.session);
    r.messages = side.Messages();
  }
  EXPECT_TRUE(rx.get());
  EXPECT_TRUE(r.result.ok && !r.result.skipped);
  EXPECT_NE(r.messages.find("File too large, skipped "), std::string::npos);
  EXPECT_EQ(ReadFile(dst / "Small.Dat"), "small");
  EXPECT_FALSE(fs::exists(dst / "Huge.Dat"));
}

// ---- our receiver ------------------------------------------------------------

struct ReceiverRun {
  bool ok = false;
  std::string messages;
  std::vector<ReceivedEntry> list;
};

std::future<ReceiverRun> StartReceiver(int fd, const std::string& dir) {
  return std::async(std::launch::async, [fd, dir] {
    Side side(fd);
    ReceiverRun r;
    r.ok = ZmodemReceive(side.session, dir + "/");
    r.messages = side.Messages();
    r.list = side.session.received();
    shutdown(fd, SHUT_RDWR);
    return r;
  });
}

std::string Offer(const std::string& name, std::size_t size) {
  return name + std::string(1, '\0') + std::to_string(size) + " 14000000000 100644" + std::string(1, '\0');
}

TEST_F(ScriptPeerTest, EndOfFileShortOfTheAnnouncedSizeIsIgnored) {
  SocketPair sp;
  auto run = StartReceiver(sp.fd[0], dst.path());
  Peer p(sp.fd[1]);
  const std::string data = RandomBytes(100, 3);
  p.Offer(Offer("f.bin", 100));
  ASSERT_TRUE(p.Expect(ZRPOS));
  p.wire.SendBinHeader(ZDATA, 0u);
  p.SendData(data.substr(0, 50), kZcrce);
  p.wire.SendBinHeader(ZEOF, 50u);
  p.wire.SendBinHeader(ZDATA, 50u);
  p.SendData(data.substr(50), kZcrce);
  p.wire.SendBinHeader(ZEOF, 100u);
  ASSERT_TRUE(p.Expect(ZRINIT));
  p.Finish();
  const ReceiverRun r = run.get();
  EXPECT_TRUE(r.ok);
  EXPECT_NE(r.messages.find("Nonsense end of file received, ignored."), std::string::npos) << r.messages;
  EXPECT_EQ(ReadFile(dst / "F.Bin"), data);
  ASSERT_EQ(r.list.size(), 1u);
  EXPECT_TRUE(r.list[0].complete);
}

TEST_F(ScriptPeerTest, NoDataPastTheAnnouncedSize) {
  SocketPair sp;
  auto run = StartReceiver(sp.fd[0], dst.path());
  Peer p(sp.fd[1]);
  p.Offer(Offer("f.bin", 10));
  ASSERT_TRUE(p.Expect(ZRPOS));
  p.wire.SendBinHeader(ZDATA, 0u);
  p.SendData(std::string(8, 'a'), kZcrcg);
  p.SendData(std::string(8, 'b'), kZcrce);
  const ReceiverRun r = run.get();
  EXPECT_FALSE(r.ok);
  EXPECT_NE(r.messages.find("Unable to write to disk."), std::string::npos);
  EXPECT_LE(fs::file_size(dst / "F.Bin"), 10u);
  EXPECT_TRUE(r.list.empty());
}

TEST_F(ScriptPeerTest, ReceiverRefusesAFileBeyondThirtyTwoBits) {
  SocketPair sp;
  auto run = StartReceiver(sp.fd[0], dst.path());
  Peer p(sp.fd[1]);
  p.Offer(Offer("huge.bin", 3000000000u));
  EXPECT_EQ(p.wire.ReceiveHeader(), ZSKIP);
  p.Offer(Offer("ok.bin", 2));
  ASSERT_TRUE(p.Expect(ZRPOS));
  p.wire.SendBinHeader(ZDATA, 0u);
  p.SendData("ok", kZcrce);
  p.wire.SendBinHeader(ZEOF, 2u);
  ASSERT_TRUE(p.Expect(ZRINIT));
  p.Finish();
  const ReceiverRun r = run.get();
  EXPECT_TRUE(r.ok);
  EXPECT_NE(r.messages.find("File too large, skipped "), std::string::npos) << r.messages;
  EXPECT_FALSE(fs::exists(dst / "Huge.Bin"));
  EXPECT_EQ(ReadFile(dst / "Ok.Bin"), "ok");
}

TEST_F(ScriptPeerTest, NoMoreFilesThanTheListHolds) {
  SocketPair sp;
  auto run = StartReceiver(sp.fd[0], dst.path());
  Peer p(sp.fd[1]);
  int taken = 0;
  for (int i = 0; i < 80; ++i) {
    p.Offer(Offer("f" + std::to_string(i), 1));
    const int t = p.wire.ReceiveHeader();
    if (t == ZSKIP) continue;
    ASSERT_EQ(t, ZRPOS);
    p.wire.SendBinHeader(ZDATA, 0u);
    p.SendData("x", kZcrce);
    p.wire.SendBinHeader(ZEOF, 1u);
    ++taken;
  }
  ASSERT_TRUE(p.Expect(ZRINIT));
  p.Finish();
  const ReceiverRun r = run.get();
  EXPECT_TRUE(r.ok);
  EXPECT_EQ(taken, 77);
  EXPECT_EQ(r.list.size(), 77u);
  EXPECT_NE(r.messages.find("Refused file name f77"), std::string::npos);
  EXPECT_FALSE(fs::exists(dst / "F77"));
}

TEST_F(ScriptPeerTest, ReceivedNamesNeverLeaveTheUploadDirectory) {
  const std::string outside = dst / "outside.txt";
  WriteFile(outside, "keep");
  // The offered time, so that only the link itself stands in the way.
  SetMtime(outside, 014000000000);
  fs::create_directories(dst / "up");
  fs::create_symlink(outside, dst.path() + "/up/Link.Txt");
  struct Case {
    std::string offered;
    std::string stored;  // "" when nothing may be stored
  };
  const Case cases[] = {
      {"../../evil.txt", "Evil.Txt"}, {"..", ""}, {".hidden", "Hidden"}, {"a\x01" "b.txt", "Ab.Txt"},
      {"c:\\dos\\x.com", "X.Com"},    {"d/e/f.txt", "F.Txt"},           {"link.txt", ""}, {"...", ""},
  };
  SocketPair sp;
  auto run = StartReceiver(sp.fd[0], dst / "up");
  Peer p(sp.fd[1]);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.offered);
    p.Offer(Offer(c.offered, 3));
    const int t = p.wire.ReceiveHeader();
    if (c.stored.empty()) {
      EXPECT_EQ(t, ZSKIP);
      continue;
    }
    ASSERT_EQ(t, ZRPOS);
    p.wire.SendBinHeader(ZDATA, 0u);
    p.SendData("abc", kZcrce);
    p.wire.SendBinHeader(ZEOF, 3u);
  }
  ASSERT_TRUE(p.Expect(ZRINIT));
  p.Finish();
  const ReceiverRun r = run.get();
  EXPECT_TRUE(r.ok) << r.messages;
  EXPECT_EQ(ReadFile(outside), "keep");
  EXPECT_NE(r.messages.find("Unable to create "), std::string::npos) << r.messages;
  EXPECT_NE(r.messages.find("Refused file name .."), std::string::npos) << r.messages;
  std::set<std::string> found;
  for (const auto& e : fs::recursive_directory_iterator(dst.path())) found.insert(e.path().filename().string());
  EXPECT_EQ(found, (std::set<std::string>{"outside.txt", "up", "Link.Txt", "Evil.Txt", "Hidden", "Ab.Txt", "X.Com",
                                          "F.Txt"}));
  EXPECT_EQ(ReadFile(dst.path() + "/up/Evil.Txt"), "abc");
  EXPECT_EQ(r.list.size(), 5u);
}

TEST_F(ScriptPeerTest, ReceiverWithoutCrc32GetsSixteenBitFrames) {
  WriteFile(src / "A.BIN", RandomBytes(5000, 4));
  SocketPair sp;
  auto rx = std::async(std::launch::async, [&] {
    Side side(sp.fd[1]);
    Receiver receiver(side.session, kCanFdx | kCanOvio);
    const bool ok = receiver.Run(dst.path() + "/");
    return ok && !receiver.SawCrc32();
  });
  const SenderRun r = StartSender(sp.fd[0], {src / "A.BIN"}).get();
  EXPECT_TRUE(rx.get());
  EXPECT_TRUE(r.result.ok);
  EXPECT_EQ(r.shown, "Zmodem      ");
  EXPECT_EQ(ReadFile(dst / "A.Bin"), ReadFile(src / "A.BIN"));
}

}  // namespace
}  // namespace vntx::transfer::zmodem
