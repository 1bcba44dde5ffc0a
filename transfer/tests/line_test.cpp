/*
 * Drives lines over real descriptors while the test plays the remote side with plain read and
 * write calls. Most tests wrap one end of a connected socket pair with MakeFdLine, act on the
 * other end, then check bytes, timeouts and carrier state. The OpenLine test starts from text:
 * ParseLineSetting makes a setting, and OpenLine turns it into a line or throws DosError. The last
 * test covers settings alone and opens nothing.
 */
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstring>
#include <thread>

#include "platform/doserror.h"
#include "transfer/line.h"
#include "transfer/telnet.h"

namespace vntx::transfer {
namespace {

// Owns both ends and closes them at scope exit. A test that closes an end itself has to set it to
// -1, or the destructor would close that number a second time.
struct Pair {
  int fd[2] = {-1, -1};
  Pair() { EXPECT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, fd), 0); }
  ~Pair() {
    for (int f : fd)
      if (f >= 0) close(f);
  }
};

TEST(Line, ReadByteTimesOutThenReturnsWaitingByte) {
  Pair p;
  auto line = MakeFdLine(p.fd[0], p.fd[0], {});
  std::uint64_t t0 = TimerNowMs();
  EXPECT_EQ(line->PortReadByte(2), -1);
  // A wait of 2 has to last at least 190 ms, which fits units of a tenth of a second with 10 ms of
  // slack.
  EXPECT_GE(TimerNowMs() - t0, 190u);
  // The length is explicit because the data starts with a zero byte. 0xff must come back as 255,
  // distinct from the -1 of a timeout.
  ASSERT_EQ(write(p.fd[1], "\x00\xff", 2), 2);
  EXPECT_EQ(line->PortReadByte(10), 0x00);
  EXPECT_EQ(line->PortReadByte(10), 0xff);
  EXPECT_TRUE(line->Carrier());
}

TEST(Line, CarrierDropsWhenPeerCloses) {
  Pair p;
  auto line = MakeFdLine(p.fd[0], p.fd[0], {});
  ASSERT_EQ(write(p.fd[1], "ab", 2), 2);
  close(p.fd[1]);
  p.fd[1] = -1;
  std::uint8_t buf[4];
  EXPECT_EQ(line->PortReadBlock(buf, 4), 2u);  // stops early, no 32 s wait
  EXPECT_FALSE(line->Carrier());
  EXPECT_EQ(line->PortReadByte(50), -1);
}

TEST(Line, LowerDtrHangsUp) {
  Pair p;
  auto line = MakeFdLine(p.fd[0], p.fd[0], {});
  line->PortLowerDtr();
  EXPECT_FALSE(line->Carrier());
  char c;
  // An idle stream would block here; 0 means end of stream.
  EXPECT_EQ(read(p.fd[1], &c, 1), 0);  // the other side sees the hang-up
}

TEST(Line, BlockWriteAndReadWhole) {
  Pair p;
  auto a = MakeFdLine(p.fd[0], p.fd[0], {});
  auto b = MakeFdLine(p.fd[1], p.fd[1], {});
  std::vector<std::uint8_t> data(300000);
  for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<std::uint8_t>(i * 7);
  // 300000 bytes can exceed what the socket buffers hold, so the write may only finish while the
  // other end reads; hence a second thread.
  std::thread writer([&] { EXPECT_EQ(a->PortWriteBlock(data.data(), data.size()), data.size()); });
  std::vector<std::uint8_t> got(data.size());
  EXPECT_EQ(b->PortReadBlock(got.data(), got.size()), got.size());
  writer.join();
  EXPECT_EQ(got, data);
  EXPECT_TRUE(a->PortWaitOutputEmpty(Deadline::In(10)));
}

TEST(Line, PurgeInputDiscardsWhatArrived) {
  Pair p;
  auto line = MakeFdLine(p.fd[0], p.fd[0], {});
  ASSERT_EQ(write(p.fd[1], "junk", 4), 4);
  EXPECT_TRUE(line->PortWaitInput(Deadline::In(10)));
  line->PortPurgeInput();
  EXPECT_FALSE(line->PortStatus().dataWaiting);
  ASSERT_EQ(write(p.fd[1], "x", 1), 1);
  EXPECT_EQ(line->PortReadByte(10), 'x');
}

TEST(Line, TelnetDoublesAndStripsCommands) {
  Pair p;
  FdLineOptions o;
  o.telnet = true;
  auto line = MakeFdLine(p.fd[0], p.fd[0], o);
  const std::uint8_t out[3] = {1, 0xff, 2};
  // The result counts the caller's 3 bytes, not the 4 that go out once 0xff is doubled.
  EXPECT_EQ(line->PortWriteBlock(out, 3), 3u);
  EXPECT_TRUE(line->PortSendByte(0xff));
  std::uint8_t raw[8];
  ASSERT_EQ(read(p.fd[1], raw, sizeof raw), 6);
  EXPECT_EQ(std::memcmp(raw, "\x01\xff\xff\x02\xff\xff", 6), 0);
  // IAC IAC is data, IAC NOP and IAC DO 24 and a subnegotiation vanish.
  const std::uint8_t in[] = {'a', 0xff, 0xff, 0xff, 0xf1, 'b', 0xff, 0xfd, 24, 0xff, 0xfa, 24, 1, 0xff, 0xf0, 'c'};
  ASSERT_EQ(write(p.fd[1], in, sizeof in), static_cast<ssize_t>(sizeof in));
  EXPECT_EQ(line->PortReadByte(10), 'a');
  EXPECT_EQ(line->PortReadByte(10), 0xff);
  EXPECT_EQ(line->PortReadByte(10), 'b');
  EXPECT_EQ(line->PortReadByte(10), 'c');
  // DO TERMINAL-TYPE was refused.
  std::uint8_t reply[3];
  ASSERT_EQ(read(p.fd[1], reply, 3), 3);
  EXPECT_EQ(reply[1], kTelnetWont);
  EXPECT_EQ(reply[2], 24);
}

TEST(Line, ConsoleEscCancelsAndAltHHangsUp) {
  Pair p;
  auto line = MakeFdLine(p.fd[0], p.fd[0], {});
  // Each check takes one key: 'x' does nothing, ESC reports a cancel but keeps the carrier, Alt-H
  // drops the carrier without reporting a cancel.
  std::vector<std::uint16_t> keys = {'x', kKeyEsc, kKeyAltH};
  line->SetKeyPoll([&]() -> std::optional<std::uint16_t> {
    if (keys.empty()) return std::nullopt;
    auto k = keys.front();
    keys.erase(keys.begin());
    return k;
  });
  EXPECT_FALSE(line->ConsoleCheck());
  EXPECT_TRUE(line->ConsoleCheck());
  EXPECT_TRUE(line->Carrier());
  EXPECT_FALSE(line->ConsoleCheck());
  EXPECT_FALSE(line->Carrier());
}

TEST(OpenLine, TcpConnectAndInheritedSocket) {
  int listener = socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_GE(listener, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 in the zeroed address lets the system pick a free port, which getsockname reads back.
  ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  ASSERT_EQ(listen(listener, 1), 0);
  socklen_t len = sizeof addr;
  getsockname(listener, reinterpret_cast<sockaddr*>(&addr), &len);
  auto setting = ParseLineSetting("tcp:127.0.0.1:" + std::to_string(ntohs(addr.sin_port)) + ",telnet");
  ASSERT_TRUE(setting);
  // The connect completes against the listen backlog, so one thread can open the line first and
  // accept afterwards.
  auto line = OpenLine(*setting);
  int peer = accept(listener, nullptr, nullptr);
  ASSERT_GE(peer, 0);
  EXPECT_TRUE(line->PortSendByte(0xFF));
  std::uint8_t two[2];
  ASSERT_EQ(read(peer, two, 2), 2);  // doubled on a telnet line
  EXPECT_EQ(two[1], 0xFF);
  close(peer);
  EXPECT_EQ(line->PortReadByte(50), -1);
  EXPECT_FALSE(line->Carrier());
  close(listener);

  Pair p;
  auto inherited = OpenLine(*ParseLineSetting("fd:" + std::to_string(p.fd[0])));
  ASSERT_EQ(write(p.fd[1], "z", 1), 1);
  EXPECT_EQ(inherited->PortReadByte(10), 'z');
  EXPECT_THROW(OpenLine(*ParseLineSetting("fd:250")), DosError);
  EXPECT_THROW(OpenLine(*ParseLineSetting("/nonexistent/tty")), DosError);
}

TEST(LineSetting, ParsesKinds) {
  auto s = ParseLineSetting("stdio,telnet");
  ASSERT_TRUE(s);
  EXPECT_EQ(s->kind, LineKind::kStdio);
  EXPECT_TRUE(s->telnet);
  s = ParseLineSetting("/dev/ttyUSB0,local");
  ASSERT_TRUE(s);
  EXPECT_EQ(s->kind, LineKind::kSerial);
  EXPECT_EQ(s->device, "/dev/ttyUSB0");
  EXPECT_TRUE(s->local);
  s = ParseLineSetting("fd:3");
  ASSERT_TRUE(s);
  EXPECT_EQ(s->fd, 3);
  s = ParseLineSetting("tcp:bbs.example:2323,telnet");
  ASSERT_TRUE(s);
  EXPECT_EQ(s->host, "bbs.example");
  EXPECT_EQ(s->service, "2323");
  // Besides malformed text, the parser refuses options that do not suit the kind: telnet on a
  // serial device, local on stdio.
  for (const char* bad : {"", "fd:", "fd:x", "tcp:host", "stdio,bogus", "modem", "/dev/ttyS0,telnet", "stdio,local"}) {
    EXPECT_FALSE(ParseLineSetting(bad)) << bad;
  }
  // A value in the environment would replace the default, where port 2 maps to ttyS1, one lower.
  unsetenv("VNTX_PORT_2");
  s = LineSettingForPort(2);
  ASSERT_TRUE(s);
  EXPECT_EQ(s->device, "/dev/ttyS1");
}

}  // namespace
}  // namespace vntx::transfer
