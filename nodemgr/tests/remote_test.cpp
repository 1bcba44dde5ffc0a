// Remote control against nodesim on a loopback port, through the headless
// terminal: what reaches the node, what the sysop sees, and every way the
// take-over and the reboot end.
#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>

#include <atomic>
#include <thread>

#include "console/windows.h"
#include "nodesim_process.h"
#include "platform/headless.h"
#include "platform/netbios.h"
#include "remote.h"

namespace vntx::nodemgr {
namespace {

using testing::NodeSim;
using testing::WaitUntil;

// Drives RemoteControl's TakeOver and Reboot through a headless terminal that serves as keyboard
// and screen, with a node on a loopback port. These calls block the test's thread, so a test
// queues keys beforehand or installs a Script step, which the terminal calls when its input runs
// dry. The step looks at the screen or the node's log and pushes the next key; variables it
// captures by reference carry the results out for the checks after the call. NodeSim plays a
// working node, while FakeNode sends screen data chosen by the test.
constexpr std::uint16_t kCtrlAlt = kbflag::kCtrl | kbflag::kAlt;

class RemoteTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("VNTX_SOUND", "off", 1);  // the beep becomes the terminal's bell
    // The unique_ptr handed over on the next line owns the terminal. This raw pointer only borrows
    // it for pushing keys and must not be used after TearDown replaces it.
    term_ = new HeadlessTerminal;
    InstallTerminal(std::unique_ptr<TerminalBackend>(term_));
    CloseAllWindows();
    TheScreen().SetRows(25);
    // The screen is shared by the tests, so it is painted with dots: text left from an earlier
    // test could otherwise satisfy ScreenHas.
    TheScreen().Fill(1, 1, 80, 25, '.', 0x07);
  }
  void TearDown() override { InstallTerminal(nullptr); }

  RemoteControl For(int node, int port, RemoteTimeouts t = {}) {
    RemoteSettings s;
    s.nodes[node] = {"127.0.0.1", port};
    return RemoteControl(s, t);
  }
  // Answers each wait with `step` until it pushes something; gives up
  // (by letting the script run dry) after a while.
  void Script(std::function<bool()> step) {
    // The 15 seconds run from the Script call, not from the first empty wait.
    auto start = std::chrono::steady_clock::now();
    // step is captured by value because the parameter is gone once Script returns, while the
    // handler runs later. The variables inside step are the test's own locals and must outlive the
    // blocking call.
    term_->OnEmpty([this, step, start] {
      if (step()) return true;
      if (std::chrono::steady_clock::now() - start > std::chrono::seconds(15)) {
        term_->PushKey(key::AltChar('x'), kCtrlAlt);  // never hang a test
        return true;
      }
      return false;
    });
  }
  bool ScreenHas(const std::string& s) { return TheScreen().Text().find(s) != std::string::npos; }

  HeadlessTerminal* term_ = nullptr;
};

TEST_F(RemoteTest, KeysReachTheNodeWithScanCodesAndCtrlAltXClosesBoth) {
  NodeSim node(7);
  auto rc = For(7, node.port());
  term_->Type("a");
  term_->PushKey(key::kF1);
  term_->PushKey(3);  // Ctrl-C belongs to the node
  term_->PushKey(key::kEnter);
  bool sawNode = false;
  Script([&] {
    // 1C0D belongs to the last queued key. Waiting for it keeps Ctrl-Alt-X from ending the session
    // before all four keys are logged.
    if (!ScreenHas("Vantorix node 7") || !node.LogHas("KEY 1C0D", 0)) return false;
    sawNode = true;
    term_->PushKey(key::AltChar('x'), kCtrlAlt);
    return true;
  });
  rc.TakeOver(7);
  EXPECT_TRUE(sawNode);
  ASSERT_TRUE(node.LogHas("CLOSED"));
  // A take-over makes two calls, and the node may log the second close after TakeOver has
  // returned, so the count is polled.
  EXPECT_TRUE(WaitUntil([&] { return node.Count("CLOSED") == 2; }));
  std::string log = node.Log();
  // One joined string proves the order and that no other log line came between the keys.
  EXPECT_NE(log.find("KEY 1E61\nKEY 3B00\nKEY 2E03\nKEY 1C0D\n"), std::string::npos) << log;
  EXPECT_EQ(node.Count("CALL"), 2);
  EXPECT_EQ(TheScreen().Rows(), 25);
  EXPECT_TRUE(cursor::IsHidden(TheScreen().CursorShape()));
}

TEST_F(RemoteTest, EchoedKeysShowOnTheLocalScreen) {
  NodeSim node(2);
  auto rc = For(2, node.port());
  term_->Type("hello");
  Script([&] {
    if (!ScreenHas("hello")) return false;
    term_->PushKey(key::AltChar('x'), kCtrlAlt);
    return true;
  });
  rc.TakeOver(2);
  EXPECT_TRUE(node.LogHas("KEY 186F"));  // 'o'
}

TEST_F(RemoteTest, RightPasswordIsHashedAndAccepted) {
  NodeSim node(3, {"--password-file", "@pw"});
  auto rc = For(3, node.port());
  std::string boxSeen;
  Script([&] {
    // boxSeen doubles as a once-only flag: the prompt may still be on the screen at the next step,
    // and the password must not be typed twice.
    if (boxSeen.empty() && ScreenHas("Enter password for remote operation")) {
      boxSeen = TheScreen().RowText(10);
      term_->Type("sEcReT");
      term_->PushKey(key::kEnter);
      return true;
    }
    if (!ScreenHas("Vantorix node 3")) return false;
    // The typed password never showed: only blocks did.
    term_->PushKey(key::AltChar('x'), kCtrlAlt);
    return true;
  });
  rc.TakeOver(3);
  EXPECT_NE(boxSeen.find("Password for node #3"), std::string::npos) << boxSeen;
  EXPECT_TRUE(node.LogHas("HASH ok"));
  EXPECT_EQ(node.Log().find("ecre"), std::string::npos);
}

TEST_F(RemoteTest, PasswordShowsOnlyBlocks) {
  NodeSim node(3, {"--password-file", "@pw"});
  auto rc = For(3, node.port());
  std::string row;
  // row doubles as the stage: empty before typing, "typed" once the keys are queued, then the
  // captured text of row 11. Reading the row one step later gives the box the chance to draw the
  // three letters.
  Script([&] {
    if (row.empty() && ScreenHas("Enter password")) {
      term_->Type("abc");
      term_->PushIdle();
      row = "typed";
      return true;
    }
    if (row == "typed") {
      row = TheScreen().RowText(11);
      term_->PushKey(key::kEsc);  // ends the input; the text is sent
      return true;
    }
    if (!ScreenHas("Wrong password")) return false;
    term_->PushKey(' ');
    return true;
  });
  rc.TakeOver(3);
  EXPECT_NE(row.find("\u25A0\u25A0\u25A0"), std::string::npos) << row;
  EXPECT_EQ(row.find("abc"), std::string::npos) << row;
}

TEST_F(RemoteTest, WrongPasswordBoxAndBeep) {
  NodeSim node(3, {"--password-file", "@pw"});
  auto rc = For(3, node.port());
  bool boxShown = false;
  Script([&] {
    if (ScreenHas("Enter password") && !boxShown && !ScreenHas("Wrong")) {
      term_->Type("wrong");
      term_->PushKey(key::kEnter);
      boxShown = true;
      return true;
    }
    if (!ScreenHas(" Wrong password entered!")) return false;
    EXPECT_TRUE(ScreenHas(" Press any key to continue"));
    term_->PushKey(' ');
    return true;
  });
  rc.TakeOver(3);
  EXPECT_TRUE(node.LogHas("HASH wrong"));
  EXPECT_EQ(term_->Beeps(), 1);
  EXPECT_EQ(node.Count("CALL"), 1);  // no screen session
  EXPECT_FALSE(ScreenHas("Wrong password"));  // the box closed again
}

TEST_F(RemoteTest, EmptyPasswordSendsNoHash) {
  NodeSim node(3, {"--password-file", "@pw"});
  auto rc = For(3, node.port());
  Script([&] {
    if (!ScreenHas("Enter password")) return false;
    term_->PushKey(key::kEnter);
    return true;
  });
  rc.TakeOver(3);
  // Waiting for the close first makes the next check meaningful: a HASH line would already stand
  // in the log by then.
  EXPECT_TRUE(node.LogHas("CLOSED"));
  EXPECT_EQ(node.Log().find("HASH"), std::string::npos);
  EXPECT_EQ(node.Count("CALL"), 1);
}

TEST_F(RemoteTest, FiftyRowsAndBack) {
  NodeSim node(5, {"--rows", "50"});
  auto rc = For(5, node.port());
  int stage = 0;
  Script([&] {
    // Both the row count and the text are awaited, so F10 goes out only after the 50-line picture
    // has been drawn and not just after the mode change.
    if (stage == 0 && TheScreen().Rows() == 50 && ScreenHas("50 lines")) {
      stage = 1;
      term_->PushKey(key::kF10);
      return true;
    }
    if (stage == 1 && TheScreen().Rows() == 25 && ScreenHas("25 lines")) {
      stage = 2;
      term_->PushKey(key::AltChar('x'), kCtrlAlt);
      return true;
    }
    return false;
  });
  rc.TakeOver(5);
  EXPECT_EQ(stage, 2);
  EXPECT_TRUE(node.LogHas("KEY 4400"));
}

TEST_F(RemoteTest, RebootWhenTheNodeDropsTheSession) {
  NodeSim node(4);
  auto rc = For(4, node.port());
  // No Script is installed, since a successful reboot shows no box that waits for a key.
  EXPECT_TRUE(rc.Reboot(4));
  EXPECT_TRUE(node.LogHas("REBOOT"));
  EXPECT_FALSE(ScreenHas("not booted"));
}

TEST_F(RemoteTest, RebootRefusedWhenTheNodeStays) {
  NodeSim node(4, {"--reboot", "ignore"});
  auto rc = For(4, node.port());
  std::string box;
  Script([&] {
    if (!ScreenHas("not booted")) return false;
    // The box is copied before the key is pushed, because that key closes it.
    box = TheScreen().AreaText(10, 10, 40, 13);
    term_->PushKey(' ');
    return true;
  });
  EXPECT_FALSE(rc.Reboot(4));
  EXPECT_NE(box.find(" Remote computer not booted!"), std::string::npos) << box;
  EXPECT_NE(box.find("Error"), std::string::npos) << box;
  EXPECT_TRUE(node.LogHas("REBOOT"));
}

TEST_F(RemoteTest, NobodyListening) {
  struct Case {
    const char* what;
    bool entry;
  };
  for (Case c : {Case{"no VNETMGR.CTL entry", false}, Case{"closed port", true}}) {
    RemoteSettings s;
    if (c.entry) s.nodes[9] = {"127.0.0.1", testing::FreePort()};
    RemoteControl rc(s);
    bool seen = false;
    Script([&] {
      if (!ScreenHas(" Remote computer not listening !")) return false;
      seen = true;
      term_->PushKey(key::kF1);  // an extended key closes it as well
      return true;
    });
    rc.TakeOver(9);
    EXPECT_TRUE(seen) << c.what;
    EXPECT_FALSE(ScreenHas("not listening")) << c.what;
  }
}

// A node that answers every call and then sends what the test tells it on
// the screen channel.
class FakeNode {
 public:
  // Port 0 in the zeroed address lets the system pick a free port, which getsockname then reads
  // back. The thread starts in the body, after the socket is ready: conns_ and calls_ are declared
  // after thread_ and would not exist yet if it started in the initializer list.
  explicit FakeNode(std::vector<std::string> screenMessages) : msgs_(std::move(screenMessages)) {
    fd_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    listen(fd_, 4);
    socklen_t len = sizeof a;
    getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
    thread_ = std::thread([this] { Serve(); });
  }
  // The shutdown makes a blocked accept fail, which ends Serve. Joining comes before the loop
  // because the thread adds to conns_ without a lock.
  ~FakeNode() {
    shutdown(fd_, SHUT_RDWR);
    close(fd_);
    thread_.join();
    for (int c : conns_) close(c);
  }
  int port() const { return port_; }
  int calls() const { return calls_; }

 private:
  // Serves one call at a time and leaves each accepted connection open until the destructor, so
  // the manager meets silence and not a closed session.
  void Serve() {
    for (;;) {
      int c = accept(fd_, nullptr, nullptr);
      if (c < 0) return;
      conns_.push_back(c);
      char buf[128];
      ssize_t n = recv(c, buf, sizeof buf, 0);
      // A session request is 72 bytes: a 4-byte header and two encoded names of 34 bytes, the
      // called one first.
      if (n < 72) continue;
      std::string called = netbios::DecodeName(std::string_view(buf + 4, 34)).value_or("");
      std::string out = netbios::PacketHeader(netbios::packet::kPositive, 0);
      // Counted before the reply goes out, so a call the manager sees answered is already in
      // calls().
      ++calls_;
      // Compared as a prefix, because the decoded name goes on with further characters and padding
      // blanks.
      if (called.rfind("SNOOPERCH1", 0) == 0) {
        send(c, out.data(), out.size(), MSG_NOSIGNAL);
        recv(c, buf, sizeof buf, 0);  // 05h
        out = netbios::PacketHeader(0, 1) + std::string(1, '\0');  // no password
      } else {
        // The positive reply and the messages leave in one send, so the manager may get several
        // packets in a single read.
        for (const auto& m : msgs_) out += netbios::PacketHeader(0, m.size()) + m;
      }
      send(c, out.data(), out.size(), MSG_NOSIGNAL);
    }
  }
  std::vector<std::string> msgs_;
  int fd_;
  int port_;
  std::thread thread_;
  std::vector<int> conns_;
  std::atomic<int> calls_{0};
};

// Byte 6 holds the last row counted from 0, so State(24) announces 25 rows.
std::string State(int lastRow) {
  std::string s(7, '\0');
  s[6] = static_cast<char>(lastRow);
  return s;
}

TEST_F(RemoteTest, BadDataFromTheNodeEndsTheTakeOver) {
  struct Case {
    const char* what;
    std::vector<std::string> msgs;
  };
  // A row takes 160 bytes, two for each of 80 cells. State(24) therefore needs exactly 25 * 160 =
  // 4000 bytes, and 3840 or 4160 must fail. The largest screen is 50 * 160 = 8000 bytes, which the
  // last case passes by one.
  const Case cases[] = {
      {"state of 6 bytes", {std::string(6, '\0')}},
      {"60 rows", {State(59), std::string(60 * 160, 'x')}},
      {"screen one row short", {State(24), std::string(24 * 160, 'x')}},
      {"screen too long", {State(24), std::string(26 * 160, 'x')}},
      {"message beyond any screen", {State(49), std::string(50 * 160 + 1, 'x')}},
  };
  for (const auto& c : cases) {
    FakeNode fake(c.msgs);
    auto rc = For(6, fake.port());
    bool seen = false;
    Script([&] {
      if (!ScreenHas(" Remote computer sent bad data !")) return false;
      seen = true;
      term_->PushKey(' ');
      return true;
    });
    rc.TakeOver(6);
    EXPECT_TRUE(seen) << c.what;
    EXPECT_EQ(fake.calls(), 2) << c.what;  // no calling again
    EXPECT_EQ(TheScreen().Rows(), 25) << c.what;
  }
}

TEST_F(RemoteTest, LostScreenSessionIsCalledAgain) {
  // The fake node sends one good frame per screen call and then nothing:
  // with a short screen timeout the manager calls again.
  FakeNode fake({State(24), std::string(25 * 160, 'y')});
  RemoteTimeouts t;
  t.screenMs = 300;
  auto rc = For(6, fake.port(), t);
  Script([&] {
    // The first two calls belong to a normal take-over, so a count of four proves repeated
    // calling. The final check allows more, as another call may start before the key is read.
    if (fake.calls() < 4) return false;
    term_->PushKey(key::AltChar('x'), kCtrlAlt);
    return true;
  });
  rc.TakeOver(6);
  EXPECT_GE(fake.calls(), 4);
}

}  // namespace
}  // namespace vntx::nodemgr
