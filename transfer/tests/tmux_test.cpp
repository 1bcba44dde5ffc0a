// FERRIX in a real terminal (tmux): the status window appears on the
// controlling terminal, and ESC there cancels the transfer.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "peer_harness.h"
#include "support/tmux.h"

namespace vntx::transfer::testing {
namespace {

TEST(RealTerminal, StatusWindowAndEscape) {
  if (!vntx::testing::HaveTmux()) GTEST_SKIP() << "tmux is not installed";
  TempDir tmp;
  WriteText(tmp / "a.bin", RandomBytes(5000, 1));
  WriteText(tmp / "VNTXFILE.$$$", "2400\n1\nD\nX\n" + (tmp / "a.bin").string() + "\n");

  // The port in `addr` stays 0, so bind lets the kernel pick a free one; getsockname below reads
  // it back for the script's VNTX_PORT_1. Listening starts before FERRIX does, so its connect
  // cannot come too early.
  int listener = socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_GE(listener, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  ASSERT_EQ(listen(listener, 1), 0);
  socklen_t len = sizeof addr;
  getsockname(listener, reinterpret_cast<sockaddr*>(&addr), &len);

  std::string script = (tmp / "run.sh").string();
  // The final sleep keeps the shell, and with it the pane, alive after FERRIX exits, so the screen
  // can still be read for the end marker and what is left of the window.
  WriteText(script, "cd '" + tmp.path().string() + "' && VNTX_PORT_1=tcp:127.0.0.1:" +
                        std::to_string(ntohs(addr.sin_port)) + " '" + BinDir() + "/FERRIX'; echo FERRIX-ENDED; sleep 60\n");
  vntx::testing::TmuxSession session("sh '" + script + "'");
  // accept has no time limit of its own; polling first turns a FERRIX that never connects into a
  // failure after 30 s.
  pollfd p{listener, POLLIN, 0};
  ASSERT_EQ(poll(&p, 1, 30000), 1) << "FERRIX did not connect";
  int line = accept(listener, nullptr, nullptr);
  close(listener);

  // The window is up while FERRIX waits for our start request (which never comes).
  std::string pane;
  // The screen is drawn asynchronously, so it is sampled up to 100 times, 100 ms apart; the last
  // sample is what the expectations check and print.
  for (int i = 0; i < 100; ++i) {
    pane = session.Screen();
    if (pane.find("Sending") != std::string::npos && pane.find("Protocol") != std::string::npos) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  EXPECT_NE(pane.find("\xE2\x95\xA1 Sending \xE2\x95\x9E"), std::string::npos) << pane;
  EXPECT_NE(pane.find("Transfer time :"), std::string::npos) << pane;

  session.Keys("Escape");
  // ESC makes the sender give up and cancel: two CAN arrive.
  int cans = 0;
  // Other bytes are read and dropped, but each uses up a round as a silent 100 ms does. A closed
  // line ends the loop early.
  for (int i = 0; i < 200 && cans < 2; ++i) {
    pollfd q{line, POLLIN, 0};
    if (poll(&q, 1, 100) == 1) {
      unsigned char b;
      if (read(line, &b, 1) != 1) break;
      if (b == 0x18) ++cans;
    }
  }
  EXPECT_EQ(cans, 2);
  for (int i = 0; i < 100; ++i) {
    pane = session.Screen();
    if (pane.find("FERRIX-ENDED") != std::string::npos) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  EXPECT_NE(pane.find("FERRIX-ENDED"), std::string::npos) << pane;
  EXPECT_NE(pane.find("\xE2\x95\x98"), std::string::npos) << "the window stays after a download\n" << pane;
  // No file completed, so the request has been replaced by an empty result.
  EXPECT_EQ(ReadText(tmp / "VNTXFILE.$$$"), "");
  close(line);
}

}  // namespace
}  // namespace vntx::transfer::testing
