// The Xmodem/Ymodem engine against a scripted peer: block sizes, start
// requests, cancels, streaming errors and what the receiver writes.
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <atomic>
#include <future>

#include "transfer/crc16.h"
#include "transfer/protocols.h"
#include "transfer/xymodem_wire.h"

namespace vntx::transfer {
namespace {

namespace fs = std::filesystem;

// The other end of the line, scripted by the test.
struct Peer {
  int fd;
  // Gives 0 to 255, or -1 for a timeout, a closed line and an error alike. The byte is unsigned,
  // so 0xff cannot be mistaken for -1.
  int Read(int ms = 5000) {
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, ms) <= 0) return -1;
    unsigned char b;
    return read(fd, &b, 1) == 1 ? b : -1;
  }
  // The time limit applies to each byte, not to the whole. The result is short when one fails to
  // come, so a caller that depends on n bytes has to check the size.
  std::vector<std::uint8_t> ReadN(std::size_t n) {
    std::vector<std::uint8_t> v;
    while (v.size() < n) {
      int c = Read();
      if (c < 0) break;
      v.push_back(static_cast<std::uint8_t>(c));
    }
    return v;
  }
  void Send(std::initializer_list<int> bytes) {
    for (int b : bytes) {
      unsigned char c = static_cast<unsigned char>(b);
      ASSERT_EQ(write(fd, &c, 1), 1);
    }
  }
  // Frames a block as start byte, number, complement of the number, data and CRC with the high
  // byte first: block 1 carries 01 FE, and 1024 data bytes make 1029 on the wire. The CRC covers
  // the data alone. badCrc flips its lowest bit, so the check is sure to fail while the framing
  // stays right.
  void SendBlock(std::uint8_t first, unsigned number, const std::vector<std::uint8_t>& data, bool badCrc = false) {
    std::vector<std::uint8_t> f = {first, static_cast<std::uint8_t>(number), static_cast<std::uint8_t>(255 - number)};
    f.insert(f.end(), data.begin(), data.end());
    std::uint16_t crc = Crc16(data.data(), data.size());
    if (badCrc) crc ^= 1;
    f.push_back(static_cast<std::uint8_t>(crc >> 8));
    f.push_back(static_cast<std::uint8_t>(crc & 0xFF));
    ASSERT_EQ(write(fd, f.data(), f.size()), static_cast<ssize_t>(f.size()));
  }
  // Reads until a byte from `want` comes; the byte, or -1.
  int ReadUntil(std::initializer_list<int> want, int ms = 5000) {
    // Other bytes are dropped, and the time limit starts anew with each one.
    for (;;) {
      int c = Read(ms);
      if (c < 0) return -1;
      for (int w : want)
        if (c == w) return c;
    }
  }
};

// Runs a real Session on one end of a socket pair with Peer on the other. The tests start the
// transfer on a second thread and script the peer on their own, since each side waits for the
// other's answers. They read messages and look at the target file only after the future's get,
// when the engine thread is done with both.
struct Engine : ::testing::Test {
  int fds[2];
  std::unique_ptr<Line> line;
  NullScreen screen;
  std::unique_ptr<Session> session;
  std::vector<std::string> messages;
  fs::path dir;
  Peer peer{-1};

  void SetUp() override {
    // Scales time to 20 percent; the setting outlives the fixture, so TearDown puts 100 back.
    SetTimeScalePercentForTests(20);
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
    line = MakeFdLine(fds[0], fds[0], {});
    session = std::make_unique<Session>(*line, screen, 19200, 1);
    session->SetMessageLog([this](bool, std::string_view a, std::string_view b) {
      messages.push_back(std::string(a) + (b.empty() ? "" : " " + std::string(b)));
    });
    peer.fd = fds[1];
    std::string tmpl = (fs::temp_directory_path() / "ferrix-proto-XXXXXX").string();
    dir = mkdtemp(tmpl.data());
  }
  void TearDown() override {
    // The session was built on *line, so it has to go first.
    session.reset();
    line.reset();
    close(fds[0]);
    close(fds[1]);
    fs::remove_all(dir);
    SetTimeScalePercentForTests(100);
  }
  std::string MakeFile(const std::string& name, std::size_t size) {
    std::ofstream out(dir / name, std::ios::binary);
    for (std::size_t i = 0; i < size; ++i) out.put(static_cast<char>(i * 31));
    return (dir / name).string();
  }
  bool Said(const std::string& m) const { return std::find(messages.begin(), messages.end(), m) != messages.end(); }
};

// Answers a sender: the start request, then ACK for every block; returns the
// block kinds (SOH/STX) in order.
std::vector<int> AcceptBlocks(Peer& p, std::initializer_list<int> start) {
  std::vector<int> kinds;
  p.Send(start);
  for (;;) {
    int c = p.ReadUntil({kSoh, kStx, kEot, kCan});
    if (c == kEot) {
      p.Send({kAck});
      return kinds;
    }
    // A cancel or a timeout ends the loop with the kinds so far, so a broken transfer shows up as
    // a wrong list.
    if (c != kSoh && c != kStx) return kinds;
    kinds.push_back(c);
    // Two number bytes and two CRC bytes come with the data. All are read here because data may
    // contain the values of the control bytes.
    p.ReadN((c == kSoh ? 128 : 1024) + 4);
    p.Send({kAck});
  }
}

// The tail decides: 800 bytes go as seven short blocks (896), while 900 would need eight, as much
// as one 1K block, and so go as one. 2100 is two 1K blocks (2048) with 52 bytes left for a short
// one.
TEST_F(Engine, OneKSenderChoosesBlockSizes) {
  struct {
    std::size_t size;
    std::vector<int> kinds;
  } cases[] = {
      {1000, {kStx}},
      {900, {kStx}},
      {800, std::vector<int>(7, kSoh)},
      {2100, {kStx, kStx, kSoh}},
  };
  for (const auto& c : cases) {
    std::string path = MakeFile("f" + std::to_string(c.size), c.size);
    auto sent = std::async(std::launch::async, [&] { return XySend(*session, path, '1'); });
    EXPECT_EQ(AcceptBlocks(peer, {'C'}), c.kinds) << c.size;
    EXPECT_TRUE(sent.get());
  }
}

TEST_F(Engine, SenderDiscardsTheKOfCK) {
  std::string path = MakeFile("x", 200);
  auto sent = std::async(std::launch::async, [&] { return XySend(*session, path, 'X'); });
  // The K arrives before block 1 is answered and must not count as a reply to it.
  peer.Send({'C', 'K'});
  for (unsigned n = 1; n <= 2; ++n) {
    ASSERT_EQ(peer.ReadUntil({kSoh, kStx}), kSoh);
    auto rest = peer.ReadN(2 + 128 + 2);  // CRC blocks: two check bytes
    ASSERT_EQ(rest.size(), 132u);
    EXPECT_EQ(rest[0], n);
    // rest holds the number, its complement, 128 data bytes from index 2 and the CRC at 130 and
    // 131.
    EXPECT_EQ(Crc16(rest.data() + 2, 128), (rest[130] << 8) | rest[131]);
    peer.Send({kAck});
  }
  ASSERT_EQ(peer.ReadUntil({kEot}), kEot);
  peer.Send({kAck});
  EXPECT_TRUE(sent.get());
}

TEST_F(Engine, TwoCansInARowEndTheSendOneDoesNot) {
  std::string path = MakeFile("c", 3000);
  auto sent = std::async(std::launch::async, [&] { return XySend(*session, path, '1'); });
  peer.Send({'C'});
  ASSERT_EQ(peer.ReadUntil({kStx}), kStx);
  peer.ReadN(1028);
  peer.Send({kCan, kAck});  // a lone CAN, then the ACK: going on
  ASSERT_EQ(peer.ReadUntil({kStx}), kStx);
  peer.ReadN(1028);
  peer.Send({kCan, kCan});
  EXPECT_FALSE(sent.get());
  EXPECT_TRUE(Said("Transfer cancelled by remote"));
}

TEST_F(Engine, StreamingReceiverCancelsOnTheFirstBadBlock) {
  std::string target = (dir / "G.Bin").string();
  auto got = std::async(std::launch::async, [&] { return XyReceive(*session, target, 'Q'); });
  ASSERT_EQ(peer.ReadUntil({'G'}), 'G');
  peer.SendBlock(kStx, 1, std::vector<std::uint8_t>(1024, 7));
  // No ACK is awaited between the blocks: when streaming, the receiver answers a bad block by
  // cancelling, not by asking for it again.
  peer.SendBlock(kStx, 2, std::vector<std::uint8_t>(1024, 8), true);
  EXPECT_EQ(peer.ReadUntil({kCan}), kCan);
  EXPECT_EQ(peer.ReadUntil({kCan}), kCan);
  EXPECT_FALSE(got.get());
  EXPECT_TRUE(Said("CRC Error"));
  EXPECT_FALSE(fs::exists(target));  // a partial file is deleted
}

TEST_F(Engine, YmodemReceiverCutsAtTheAnnouncedSize) {
  auto got = std::async(std::launch::async, [&] { return XyReceive(*session, dir.string() + "/", 'B'); });
  ASSERT_EQ(peer.ReadUntil({'C'}), 'C');
  std::vector<std::uint8_t> header(128, 0);
  // The explicit length keeps the NUL that separates the name from the size; a plain literal would
  // end before it.
  std::string text = std::string("a.bin\0", 6) + "1000 0";
  std::copy(text.begin(), text.end(), header.begin());
  peer.SendBlock(kSoh, 0, header);
  ASSERT_EQ(peer.ReadUntil({kAck}), kAck);
  ASSERT_EQ(peer.ReadUntil({'C'}), 'C');
  // 1024 bytes arrive for an announced 1000, so the last 24 are padding to be cut.
  peer.SendBlock(kStx, 1, std::vector<std::uint8_t>(1024, 0x41));
  ASSERT_EQ(peer.ReadUntil({kAck}), kAck);
  peer.Send({kEot});
  ASSERT_EQ(peer.ReadUntil({kAck}), kAck);
  ASSERT_EQ(peer.ReadUntil({'C'}), 'C');
  peer.SendBlock(kSoh, 0, std::vector<std::uint8_t>(128, 0));  // end of batch
  EXPECT_TRUE(got.get());
  EXPECT_EQ(fs::file_size(dir / "A.Bin"), 1000u);
  ASSERT_EQ(session->received().size(), 1u);
  EXPECT_EQ(session->received()[0].size, 1000);
}

TEST_F(Engine, XmodemReceiverWritesWholeBlocksAndAcksARepeat) {
  std::string target = (dir / "X.Bin").string();
  auto got = std::async(std::launch::async, [&] { return XyReceive(*session, target, 'X'); });
  ASSERT_EQ(peer.ReadUntil({'C'}), 'C');
  for (unsigned n = 1; n <= 8; ++n) {
    peer.SendBlock(kSoh, n, std::vector<std::uint8_t>(128, static_cast<std::uint8_t>(n)));
    ASSERT_EQ(peer.ReadUntil({kAck, kNak}), kAck) << n;
    if (n == 3) {  // our ACK "got lost": the same block again
      peer.SendBlock(kSoh, n, std::vector<std::uint8_t>(128, static_cast<std::uint8_t>(n)));
      ASSERT_EQ(peer.ReadUntil({kAck, kNak}), kAck);
    }
  }
  peer.Send({kEot});
  ASSERT_EQ(peer.ReadUntil({kAck}), kAck);
  EXPECT_TRUE(got.get());
  // Nine blocks were sent but eight count: 8 * 128 = 1024. Writing the repeat as well would give
  // 1152.
  EXPECT_EQ(fs::file_size(target), 1024u);
  EXPECT_TRUE(Said("Transfer completed"));
}

TEST_F(Engine, ReceiverTakesTwoCansAsCancel) {
  std::string target = (dir / "Z.Bin").string();
  auto got = std::async(std::launch::async, [&] { return XyReceive(*session, target, '1'); });
  ASSERT_EQ(peer.ReadUntil({'C'}), 'C');
  peer.SendBlock(kStx, 1, std::vector<std::uint8_t>(1024, 1));
  ASSERT_EQ(peer.ReadUntil({kAck}), kAck);
  peer.Send({kCan, kCan});
  EXPECT_FALSE(got.get());
  EXPECT_TRUE(Said("Transfer cancelled by remote"));
  EXPECT_FALSE(fs::exists(target));
}

// Keys from the console: ESC cancels and tells the sender; Alt-H hangs up
// and the receiver reports the lost carrier.
TEST_F(Engine, ConsoleEscAndAltH) {
  // ESC goes first, since Alt-H hangs up the line that both passes share.
  for (std::uint16_t key : {kKeyEsc, kKeyAltH}) {
    std::atomic<int> polls{0};
    std::atomic<bool> armed{false};
    line->SetKeyPoll([&]() -> std::optional<std::uint16_t> {
      ++polls;
      // exchange hands the key out once, however often the engine polls from its thread.
      if (armed.exchange(false)) return key;
      return std::nullopt;
    });
    messages.clear();
    std::string target = (dir / "K.Bin").string();
    auto got = std::async(std::launch::async, [&] { return XyReceive(*session, target, '1'); });
    ASSERT_EQ(peer.ReadUntil({'C'}), 'C');
    // Armed only once the start request has come, so the key falls into a running transfer.
    armed = true;
    peer.SendBlock(kStx, 1, std::vector<std::uint8_t>(1024, 1));
    if (key == kKeyEsc) {
      EXPECT_EQ(peer.ReadUntil({kCan}), kCan);
      EXPECT_EQ(peer.ReadUntil({kCan}), kCan);
    }
    EXPECT_FALSE(got.get());
    EXPECT_TRUE(Said(key == kKeyEsc ? "Transfer cancelled from console" : "Carrier lost")) << key;
    EXPECT_FALSE(fs::exists(target));
    if (key == kKeyAltH) {
      EXPECT_EQ(peer.Read(2000), -1);  // the line was hung up
    }
  }
}

}  // namespace
}  // namespace vntx::transfer
