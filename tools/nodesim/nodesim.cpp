/*
 * Plays a network node that a manager can watch and control through NetBIOS session packets over
 * TCP. A single poll loop does all the work: an accepted socket waits in pending_ until its
 * session request makes it the command or the screen channel. The command channel must get through
 * the password exchange before a screen channel is admitted. Keys received there change the
 * simulated screen and set dirty_, and the loop then sends the cursor state and the full screen.
 * ParseOptions has to succeed before Serve, which returns only when the start fails.
 */
#include "nodesim.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <fstream>
#include <memory>
#include <vector>

#include "platform/clock.h"
#include "platform/netbios.h"
#include "platform/screen.h"
#include "records/bytes.h"
#include "records/namekey.h"

namespace vntx::nodesim {
namespace {

namespace nb = vntx::netbios;

constexpr std::size_t kMaxCommandMessage = 8;  // the longest is 5 bytes
// After three wrong hashes new session requests are refused for ten seconds.
constexpr int kLockoutAfter = 3;
constexpr std::uint64_t kLockoutMs = 10000;
// Key words carry the scan code in the high byte and the character in the low byte; F10 has no
// character.
constexpr std::uint16_t kF10 = 0x4400;

// Accepts the text only when all of it is a number, so 25x and an empty text fail. The output may
// already be changed when false comes back.
bool ParseInt(std::string_view s, int* out) {
  auto r = std::from_chars(s.data(), s.data() + s.size(), *out);
  return r.ec == std::errc() && r.ptr == s.data() + s.size() && !s.empty();
}

// One TCP connection. It has no destructor that closes the socket, so it must be let go through
// Node::Close. The payload limit of 72 holds until Request sets the one for its role.
struct Conn {
  enum class Role { kPending, kCommand, kScreen };
  int fd = -1;
  Role role = Role::kPending;
  nb::FrameParser parser{72};
  // Bytes still to be sent: Queue adds at the end, and Flush removes from the front what the
  // socket took.
  std::string out;
  int stage = 0;  // command: 0 new, 1 waiting for the hash, 2 ready
};

class Node {
 public:
  explicit Node(const Options& o) : o_(o), screen_(o.rows) {}

  int Run() {
    // The order matters: the port opens last, when the password is known and the log can take
    // lines.
    if (!LoadPassword() || !OpenLog() || !Listen()) return 1;
    DrawNodeScreen();
    for (;;) Step();
  }

 private:
  // Without a password file the manager gets in with no hash. With one, only the first line
  // counts, and an empty line still turns the password check on.
  bool LoadPassword() {
    if (o_.passwordFile.empty()) return true;
    std::ifstream in(o_.passwordFile, std::ios::binary);
    if (!in) {
      std::fprintf(stderr, "nodesim: cannot read %s\n", o_.passwordFile.c_str());
      return false;
    }
    std::string line;
    std::getline(in, line);
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
    // Only this hash is kept, and Command compares it with the four bytes the manager sends.
    hash_ = NameKey(IndexUpper(line), 0);
    std::fill(line.begin(), line.end(), '\0');
    havePassword_ = true;
    return true;
  }

  bool OpenLog() {
    if (o_.logFile.empty()) {
      log_ = stderr;
      return true;
    }
    log_ = std::fopen(o_.logFile.c_str(), "a");
    if (!log_) std::fprintf(stderr, "nodesim: cannot write %s\n", o_.logFile.c_str());
    return log_ != nullptr;
  }

  void Log(const std::string& line) {
    std::fprintf(log_, "%s\n", line.c_str());
    // Flushed after each line, so a program that follows the log sees an event at once.
    std::fflush(log_);
  }

  bool Listen() {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_PASSIVE;
    addrinfo* list = nullptr;
    std::string port = std::to_string(o_.listenPort);
    if (getaddrinfo(o_.listenHost.c_str(), port.c_str(), &hints, &list) != 0 || !list) {
      std::fprintf(stderr, "nodesim: cannot resolve %s\n", o_.listenHost.c_str());
      return false;
    }
    // Only the first address found is used. The socket must not block, because Accept calls
    // accept4 until it fails.
    listen_ = socket(list->ai_family, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    int one = 1;
    // Lets a restarted node bind its port while old connections are still in their closing wait.
    setsockopt(listen_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    bool ok = listen_ >= 0 && bind(listen_, list->ai_addr, list->ai_addrlen) == 0 && listen(listen_, 8) == 0;
    freeaddrinfo(list);
    if (!ok) std::fprintf(stderr, "nodesim: cannot listen on %s:%d: %s\n", o_.listenHost.c_str(),
                          o_.listenPort, std::strerror(errno));
    return ok;
  }

  // The node's own screen: a title and what the manager typed.
  void DrawNodeScreen() {
    // The window covers the full screen while the frame is drawn.
    screen_.Window(1, 1, 80, screen_.Rows());
    screen_.SetTextAttr(0x07);
    screen_.ClrScr();
    std::string title = " Vantorix node " + std::to_string(o_.node) + " (nodesim, " +
                        std::to_string(screen_.Rows()) + " lines) ";
    screen_.Fill(1, 1, 80, 1, ' ', 0x1F);
    screen_.WriteAt(2, 1, 0x1F, title);
    screen_.WriteAt(1, screen_.Rows(), 0x70, std::string(80, ' '));
    screen_.WriteAt(2, screen_.Rows(), 0x70, "Last line of the node's screen");
    // From here on typed text belongs between the title and the last line: rows 3 to 24 on a
    // screen of 25 lines, 3 to 49 on one of 50.
    screen_.Window(1, 3, 80, screen_.Rows() - 1);
    screen_.SetTextAttr(0x0E);
    dirty_ = true;
  }

  // Shows a key on the node's screen. F10 switches between 25 and 50 lines and draws the screen
  // afresh, which drops the text typed so far.
  void Echo(std::uint16_t word) {
    if (word == kF10) {
      screen_.SetRows(screen_.Rows() == 25 ? 50 : 25);
      DrawNodeScreen();
      return;
    }
    // Enter starts a new line and backspace blanks the character before the cursor. Other codes
    // below 0x20 print nothing.
    auto c = static_cast<std::uint8_t>(word & 0xFF);
    if (c == 0x0D) screen_.Write("\r\n");
    else if (c == 0x08) screen_.Write("\b \b");
    else if (c >= 0x20) screen_.Write(std::string(1, static_cast<char>(c)));
    dirty_ = true;
  }

  // Seven bytes: cursor column and row counted from 0, two bytes of cursor shape, two of shift
  // state, and the number of the last row, which is 24 on a screen of 25 lines.
  std::string StateMessage() const {
    std::string m(7, '\0');
    auto* p = reinterpret_cast<std::uint8_t*>(m.data());
    p[0] = static_cast<std::uint8_t>(screen_.CursorCol() - 1);
    p[1] = static_cast<std::uint8_t>(screen_.CursorRow() - 1);
    PutU16(p + 2, screen_.CursorShape());
    PutU16(p + 4, 0x20);  // Num Lock on, as a node usually has it
    p[6] = static_cast<std::uint8_t>(screen_.Rows() - 1);
    return m;
  }

  // Character and attribute alternate, two bytes for each cell, so 80 columns by 25 lines make
  // 4000 bytes.
  std::string ScreenMessage() const {
    std::string m;
    m.reserve(screen_.Cells().size() * 2);
    for (const Cell& c : screen_.Cells()) {
      m += static_cast<char>(c.ch);
      m += static_cast<char>(c.attr);
    }
    return m;
  }

  // Only stores the packet. It leaves with the next Flush, which Service also calls at its end.
  static void Queue(Conn& c, std::uint8_t type, std::string_view payload) {
    c.out += nb::PacketHeader(type, payload.size());
    c.out.append(payload);
  }

  // Leaves the caller's pointer empty, so code that goes on after a call that may close must test
  // it. CLOSED is logged only for connections that were logged with CALL.
  void Close(std::unique_ptr<Conn>& c) {
    if (!c) return;
    if (c->role != Conn::Role::kPending) Log("CLOSED");
    close(c->fd);
    c.reset();
  }

  void Step() {
    std::vector<pollfd> fds;
    fds.push_back({listen_, POLLIN, 0});
    auto add = [&](const std::unique_ptr<Conn>& c) {
      // Asks for write readiness only while output waits; an idle socket is nearly always writable
      // and would wake the loop without end.
      if (c) fds.push_back({c->fd, static_cast<short>(POLLIN | (c->out.empty() ? 0 : POLLOUT)), 0});
    };
    for (auto& p : pending_) add(p);
    add(cmd_);
    add(scr_);
    int timeout = -1;
    if (scr_) {
      std::uint64_t now = MonotonicMs();
      // A changed screen is due at once, an unchanged one after the interval. With the last frame
      // at 1000, an interval of 500 and the time 1200, poll waits 300 ms.
      std::uint64_t due = dirty_ ? now : lastFrame_ + static_cast<std::uint64_t>(o_.frameIntervalMs);
      timeout = due > now ? static_cast<int>(due - now) : 0;
    }
    if (poll(fds.data(), fds.size(), timeout) < 0 && errno != EINTR) return;
    if (fds[0].revents & POLLIN) Accept();
    // Each connection is tried whatever poll reported, which costs little because the sockets do
    // not block. Entries that were closed or moved stay as empty pointers until the erase below,
    // so the indexes hold during the loop.
    for (std::size_t i = 0; i < pending_.size(); ++i) Service(pending_[i]);
    // Commands are handled before the frame is sent, so a key shows in the same round.
    Service(cmd_);
    Service(scr_);
    std::erase_if(pending_, [](const std::unique_ptr<Conn>& c) { return !c; });
    SendFrameIfDue();
  }

  void Accept() {
    // Takes all waiting callers, until accept4 reports that there are no more.
    for (;;) {
      int fd = accept4(listen_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
      if (fd < 0) return;
      auto c = std::make_unique<Conn>();
      c->fd = fd;
      pending_.push_back(std::move(c));
    }
  }

  // Reads and writes what the socket allows; closes on any fault.
  void Service(std::unique_ptr<Conn>& c) {
    if (!c) return;
    char buf[4096];
    bool ended = false;
    for (;;) {
      ssize_t n = recv(c->fd, buf, sizeof buf, 0);
      if (n > 0) {
        c->parser.Feed(std::string_view(buf, static_cast<std::size_t>(n)));
        continue;
      }
      // Zero bytes mean that the peer closed its side. EAGAIN and EINTR only mean that there is
      // nothing to read now.
      ended = n == 0 || (errno != EAGAIN && errno != EINTR);
      break;
    }
    // What came before the end is still the manager's.
    while (c) {
      // Handle may close the connection or move it to cmd_ or scr_, which empties c and ends the
      // loop. Frames left in a moved parser are taken when Step services that channel later in the
      // same round.
      auto f = c->parser.Next();
      if (!f) break;
      Handle(c, *f);
    }
    if (c && ended) {
      Close(c);
      return;
    }
    if (c && c->parser.Bad()) {
      Close(c);  // oversized or malformed framing
      return;
    }
    Flush(c);
  }

  void Flush(std::unique_ptr<Conn>& c) {
    while (c && !c->out.empty()) {
      // A send may take only part of the data. MSG_NOSIGNAL turns a write to a closed peer into an
      // error instead of a signal that would end the process.
      ssize_t n = send(c->fd, c->out.data(), c->out.size(), MSG_NOSIGNAL);
      if (n > 0) {
        c->out.erase(0, static_cast<std::size_t>(n));
        continue;
      }
      if (n < 0 && (errno == EAGAIN || errno == EINTR)) return;
      Close(c);
    }
  }

  void Handle(std::unique_ptr<Conn>& c, const nb::Frame& f) {
    if (f.type == nb::packet::kKeepAlive) return;
    switch (c->role) {
      case Conn::Role::kPending: return Request(c, f);
      case Conn::Role::kCommand:
        if (f.type != nb::packet::kMessage) return Close(c);
        return Command(c, f.payload);
      case Conn::Role::kScreen:
        return Close(c);  // the manager sends nothing on the screen channel
    }
  }

  // Node 5 answers to SNOOPERCH15 on the command channel and to SNOOPERCH05 on the screen channel,
  // each padded by PadName.
  std::string Name(int channel) const {
    return nb::PadName("SNOOPERCH" + std::to_string(channel) + std::to_string(o_.node));
  }

  // Decides what a new connection becomes. The called name picks the channel and the calling name
  // must match it; then the lockout and the free places are checked. A refusal sends its code and
  // closes the connection.
  void Request(std::unique_ptr<Conn>& c, const nb::Frame& f) {
    auto names = f.type == nb::packet::kRequest ? nb::ParseSessionRequest(f.payload) : std::nullopt;
    if (!names) return Close(c);
    auto refuse = [&](std::uint8_t code) {
      Queue(*c, nb::packet::kNegative, std::string(1, static_cast<char>(code)));
      Flush(c);
      // Flush closes the connection itself when sending fails, so it may be gone already.
      if (c) {
        shutdown(c->fd, SHUT_WR);
        Close(c);
      }
    };
    bool command = names->called == Name(1), screen = names->called == Name(0);
    if (!command && !screen) return refuse(nb::refusal::kNotListening);
    if (names->calling != nb::PadName(command ? "MANAGERCH1" : "MANAGERCH0"))
      return refuse(nb::refusal::kNoCaller);
    if (MonotonicMs() < lockedUntil_) return refuse(nb::refusal::kInsufficientResources);
    // One manager at a time, and the screen only for one that got in.
    if (command && cmd_) return refuse(nb::refusal::kInsufficientResources);
    // The screen channel also needs a command channel that has finished its password exchange,
    // which is stage 2.
    if (screen && (scr_ || !cmd_ || cmd_->stage != 2)) return refuse(nb::refusal::kInsufficientResources);
    Queue(*c, nb::packet::kPositive, {});
    c->role = command ? Conn::Role::kCommand : Conn::Role::kScreen;
    // Replaces the limit meant for the session request before later packets are parsed.
    c->parser.SetMaxPayload(command ? kMaxCommandMessage : 0);
    Log("CALL");
    Flush(c);
    // The answer could not be sent, so there is no connection left to move.
    if (!c) return;
    (command ? cmd_ : scr_) = std::move(c);
    // A new viewer gets the screen in this round and does not wait for the interval.
    if (screen) dirty_ = true;
  }

  static std::string Hex(std::uint16_t w) {
    char b[8];
    std::snprintf(b, sizeof b, "%04X", w);
    return b;
  }

  void Reply(std::unique_ptr<Conn>& c, std::uint8_t byte) {
    Queue(*c, nb::packet::kMessage, std::string(1, static_cast<char>(byte)));
  }

  // Runs the command channel by stages: a greeting of 0x05, then 0x06 with the hash if a password
  // is set, then keys and other events. A message that does not fit the stage in type and length
  // closes the connection.
  void Command(std::unique_ptr<Conn>& c, const std::string& m) {
    auto b = reinterpret_cast<const std::uint8_t*>(m.data());
    if (m.empty()) return Close(c);
    if (c->stage == 0) {
      if (m.size() != 1 || b[0] != 0x05) return Close(c);
      // The answer 0x01 asks for the hash, and 0x00 lets the manager in directly.
      Reply(c, havePassword_ ? 0x01 : 0x00);
      c->stage = havePassword_ ? 1 : 2;
      return;
    }
    if (c->stage == 1) {
      if (m.size() != 5 || b[0] != 0x06) return Close(c);
      bool ok = GetU32(b + 1) == hash_;
      Log(ok ? "HASH ok" : "HASH wrong");
      Reply(c, ok ? 0x01 : 0x00);
      if (ok) {
        c->stage = 2;
        // The count belongs to the node and not to the connection, so it goes on across new calls
        // until a right hash or a lockout clears it.
        wrong_ = 0;
      } else if (++wrong_ >= kLockoutAfter) {
        wrong_ = 0;
        lockedUntil_ = MonotonicMs() + kLockoutMs;
      }
      return;
    }
    if (m.size() == 3 && b[0] == 0x01) {
      std::uint16_t w = GetU16(b + 1);
      Log("KEY " + Hex(w));
      Echo(w);
    } else if (m.size() == 3 && b[0] == 0x02) {
      Log("SHIFT " + Hex(GetU16(b + 1)));
    } else if (m.size() == 3 && b[0] == 0x03 && b[1] == 0 && b[2] == 0) {
      Log("BREAK");
    } else if (m.size() == 1 && b[0] == 0x04) {
      Log("REBOOT");
      // A rebooting PC drops its sessions; this one only pretends to.
      if (o_.rebootCloses) {
        Close(scr_);
        Close(c);
      }
    } else {
      Close(c);
    }
  }

  void SendFrameIfDue() {
    // The screen channel does not outlive the command channel that admitted it.
    if (!cmd_) Close(scr_);  // the manager left
    if (!scr_ || !scr_->out.empty()) return;  // a slow manager gets the latest screen later
    std::uint64_t now = MonotonicMs();
    if (!dirty_ && now - lastFrame_ < static_cast<std::uint64_t>(o_.frameIntervalMs)) return;
    // The state goes ahead of the cells, so the number of lines arrives before the screen it
    // describes.
    Queue(*scr_, nb::packet::kMessage, StateMessage());
    Queue(*scr_, nb::packet::kMessage, ScreenMessage());
    lastFrame_ = now;
    // Can be cleared although the data may still wait in the buffer, because the messages are
    // complete copies of the screen.
    dirty_ = false;
    Flush(scr_);
  }

  Options o_;
  Screen screen_;
  FILE* log_ = nullptr;
  int listen_ = -1;
  std::vector<std::unique_ptr<Conn>> pending_;
  // An empty pointer means that the channel is free.
  std::unique_ptr<Conn> cmd_, scr_;
  bool havePassword_ = false;
  std::uint32_t hash_ = 0;
  int wrong_ = 0;
  // A time on the MonotonicMs clock; 0 means that no lockout is set.
  std::uint64_t lockedUntil_ = 0;
  bool dirty_ = true;
  std::uint64_t lastFrame_ = 0;
};

}  // namespace

// Each option takes a value, so the arguments are read in pairs. The first error ends the work,
// and the options read before it stay in the result.
bool ParseOptions(int argc, char** argv, Options* o, std::string* error) {
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (i + 1 >= argc) {
      *error = "missing value after " + a;
      return false;
    }
    std::string v = argv[++i];
    if (a == "--node") {
      if (!ParseInt(v, &o->node) || o->node < 1 || o->node > 100) return *error = "--node takes 1 to 100", false;
    } else if (a == "--listen") {
      // The last colon separates the port, since an IPv6 host has colons of its own.
      auto colon = v.rfind(':');
      if (colon == std::string::npos || !ParseInt(v.substr(colon + 1), &o->listenPort) ||
          o->listenPort < 1 || o->listenPort > 65535)
        return *error = "--listen takes ADDR:PORT", false;
      o->listenHost = v.substr(0, colon);
      // The brackets around an IPv6 host are dropped because getaddrinfo expects the bare form.
      if (o->listenHost.size() > 2 && o->listenHost.front() == '[' && o->listenHost.back() == ']')
        o->listenHost = o->listenHost.substr(1, o->listenHost.size() - 2);
    } else if (a == "--password-file") {
      o->passwordFile = v;
    } else if (a == "--rows") {
      if (!ParseInt(v, &o->rows) || (o->rows != 25 && o->rows != 50)) return *error = "--rows takes 25 or 50", false;
    } else if (a == "--reboot") {
      if (v != "close" && v != "ignore") return *error = "--reboot takes close or ignore", false;
      o->rebootCloses = v == "close";
    } else if (a == "--log") {
      o->logFile = v;
    } else {
      *error = "unknown option " + a;
      return false;
    }
  }
  // Zero can only mean that the option was not given, as --node refuses values below 1.
  if (o->node == 0) {
    *error = "--node is required";
    return false;
  }
  return true;
}

int Serve(const Options& o) {
  Node n(o);
  return n.Run();
}

}  // namespace vntx::nodesim
