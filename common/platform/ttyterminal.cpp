#include "ttyterminal.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <algorithm>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include "platform/clock.h"
#include "platform/doserror.h"
#include "platform/env.h"

#ifdef __linux__
#include <linux/kd.h>
#include <linux/tiocl.h>
#endif

namespace vntx {
namespace {

// State the signal handlers need; plain data only.
struct SignalState {
  volatile sig_atomic_t active = 0;
  int fd = -1;
  int wakeWrite = -1;
  int wakeRead = -1;
  struct termios saved;
  struct termios raw;
  char restore[256];
  int restoreLen = 0;
  char exitPos[32];  // where the cursor goes on the normal screen
  int exitPosLen = 0;
  char enter[256];
  int enterLen = 0;
  volatile sig_atomic_t queryPending = 0;  // replies to our queries still to come
  volatile sig_atomic_t resized = 0;
  volatile sig_atomic_t resumed = 0;
};
SignalState g;
TtyTerminal* gInstance = nullptr;

const int kFatalSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGSEGV, SIGBUS,
                             SIGFPE, SIGILL, SIGABRT};

void RawWrite(int fd, const char* p, int len) {
  while (len > 0) {
    ssize_t n = ::write(fd, p, static_cast<std::size_t>(len));
    if (n < 0) {
      if (errno == EINTR) continue;
      return;
    }
    p += n;
    len -= static_cast<int>(n);
  }
}

// Reads and drops input until the device attributes reply (ESC [ ? ... c)
// went by, for at most about 300 ms: replies must not reach the shell.
void DrainReplies() {
  int state = 0;  // 0 nothing, 1 ESC, 2 ESC [, 3 ESC [ ?
  for (int round = 0; round < 6 && g.queryPending; ++round) {
    struct pollfd p {g.fd, POLLIN, 0};
    if (poll(&p, 1, 50) <= 0) continue;
    char buf[256];
    ssize_t n = ::read(g.fd, buf, sizeof buf);
    if (n <= 0) break;
    for (ssize_t i = 0; i < n; ++i) {
      char c = buf[i];
      if (c == '\x1b') state = 1;
      else if (state == 1) state = c == '[' ? 2 : 0;
      else if (state == 2) state = c == '?' ? 3 : 0;
      else if (state == 3 && c == 'c') { g.queryPending = 0; state = 0; }
      else if (state == 3 && !((c >= '0' && c <= '9') || c == ';')) state = 0;
    }
  }
  g.queryPending = 0;
}

void RestoreFromSignal() {
  if (!g.active) return;
  g.active = 0;
  DrainReplies();
  RawWrite(g.fd, g.exitPos, g.exitPosLen);
  RawWrite(g.fd, g.restore, g.restoreLen);
  tcsetattr(g.fd, TCSANOW, &g.saved);
  tcflush(g.fd, TCIFLUSH);
}

void Wake() {
  if (g.wakeWrite >= 0) {
    char b = 1;
    ssize_t n = ::write(g.wakeWrite, &b, 1);
    (void)n;
  }
}

void OnFatal(int sig) {
  int saved = errno;
  RestoreFromSignal();
  signal(sig, SIG_DFL);
  errno = saved;
  raise(sig);
}

void OnStop(int) {
  int saved = errno;
  bool wasActive = g.active;
  RestoreFromSignal();
  signal(SIGTSTP, SIG_DFL);
  // The signal is blocked while its handler runs: unblock it so that the
  // process stops right here.
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGTSTP);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
  raise(SIGTSTP);
  sigprocmask(SIG_BLOCK, &set, nullptr);
  // Resumed.
  struct sigaction sa {};
  sa.sa_handler = OnStop;
  sigemptyset(&sa.sa_mask);
  sigaction(SIGTSTP, &sa, nullptr);
  if (wasActive) {
    tcsetattr(g.fd, TCSANOW, &g.raw);
    RawWrite(g.fd, g.enter, g.enterLen);
    g.active = 1;
    g.resumed = 1;
    Wake();
  }
  errno = saved;
}

// Continued after a stop we did not see coming (SIGSTOP): the shell may
// have changed the terminal's modes meanwhile, so set ours again and draw
// everything anew.
void OnCont(int) {
  int saved = errno;
  if (g.active) {
    tcsetattr(g.fd, TCSANOW, &g.raw);
    g.resumed = 1;
    Wake();
  }
  errno = saved;
}

void OnWinch(int) {
  int saved = errno;
  g.resized = 1;
  Wake();
  errno = saved;
}

void InstallHandlers() {
  struct sigaction sa {};
  sigemptyset(&sa.sa_mask);
  sa.sa_handler = OnFatal;
  sa.sa_flags = SA_RESETHAND;
  for (int s : kFatalSignals) sigaction(s, &sa, nullptr);
  sa.sa_flags = SA_RESTART;
  sa.sa_handler = OnStop;
  sigaction(SIGTSTP, &sa, nullptr);
  sa.sa_handler = OnWinch;
  sigaction(SIGWINCH, &sa, nullptr);
  sa.sa_handler = OnCont;
  sigaction(SIGCONT, &sa, nullptr);
}

void RemoveHandlers() {
  for (int s : kFatalSignals) signal(s, SIG_DFL);
  signal(SIGTSTP, SIG_DFL);
  signal(SIGWINCH, SIG_DFL);
  signal(SIGCONT, SIG_DFL);
}

Charset ChosenCharset() {
  std::string v = GetEnv("VNTX_CHARSET");
  for (char& c : v) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
  if (v == "utf8" || v == "utf-8") return Charset::kUtf8;
  if (v == "latin1" || v == "iso-8859-1") return Charset::kLatin1;
  if (v == "ascii") return Charset::kAscii;
  return LocaleCharset();
}

// The Linux console's shift state: bits 0 Shift, 1 AltGr, 2 Ctrl, 3 Alt.
bool ConsoleShiftState(int fd, std::uint16_t* flags) {
#ifdef __linux__
  char arg = TIOCL_GETSHIFTSTATE;
  if (ioctl(fd, TIOCLINUX, &arg) != 0) return false;
  auto st = static_cast<unsigned char>(arg);
  std::uint16_t f = 0;
  if (st & 0x01) f |= kbflag::kLeftShift;
  if (st & 0x04) f |= kbflag::kCtrl;
  if (st & 0x08) f |= kbflag::kAlt;
  *flags = f;
  return true;
#else
  (void)fd;
  (void)flags;
  return false;
#endif
}

}  // namespace

bool TtyTerminal::OnConsole() const {
#ifdef __linux__
  char type = 0;
  return ::ioctl(fd_, KDGKBTYPE, &type) == 0 && (type == KB_101 || type == KB_84);
#else
  return false;
#endif
}

std::unique_ptr<TtyTerminal> TtyTerminal::Open(const TtyOptions& options) {
  if (gInstance) return nullptr;
  int fd = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return nullptr;
  if (!isatty(fd) || tcgetattr(fd, &g.saved) != 0) {
    ::close(fd);
    return nullptr;
  }
  return std::unique_ptr<TtyTerminal>(new TtyTerminal(fd, options));
}

TtyTerminal::TtyTerminal(int fd, const TtyOptions& options) : fd_(fd), options_(options) {
  g.exitPosLen = 0;
  gInstance = this;
  g.fd = fd;
  int p[2];
  if (pipe2(p, O_CLOEXEC | O_NONBLOCK) == 0) {
    g.wakeRead = p[0];
    g.wakeWrite = p[1];
  }
  std::string term = GetEnv("TERM");
  decoder_ = KeyDecoder(KeyDecoder::FlavourFromTerm(term), ChosenCharset());
  linuxConsole_ = term == "linux" || term.starts_with("linux-");
  std::uint16_t dummy;
  // The shift-state ioctl answers only on a real console (not over SSH,
  // even with TERM=linux).
  shiftIoctl_ = ConsoleShiftState(fd, &dummy);
  if (shiftIoctl_) linuxConsole_ = true;
  RendererOptions o;
  o.charset = ChosenCharset();
  o.blink = GetEnv("VNTX_BLINK") == "1";
  o.linuxConsole = linuxConsole_;
  o.synchronized = !linuxConsole_;
  renderer_ = Renderer(o);
  kittyWanted_ = GetEnv("VNTX_KITTY_KEYS") != "0" && !linuxConsole_ && !options_.keyboardOnly;
  QuerySize();
  Enter();
  InstallHandlers();
  static bool atexitSet = false;
  if (!atexitSet) {
    atexitSet = true;
    std::atexit([] {
      if (gInstance) gInstance->Restore();
    });
  }
  SetRuntimeErrorHook([] {
    if (gInstance) gInstance->Restore();
  });
  if (kittyWanted_) {
    // Ask for the kitty keyboard flags, then for the device attributes,
    // which every terminal answers: a flags reply before it means support.
    g.queryPending = 1;
    WriteAll("\x1b[?u\x1b[c");
    queryPending_ = true;
  }
}

TtyTerminal::~TtyTerminal() {
  Restore();
  RemoveHandlers();
  if (g.wakeRead >= 0) ::close(g.wakeRead);
  if (g.wakeWrite >= 0) ::close(g.wakeWrite);
  g.wakeRead = g.wakeWrite = -1;
  ::close(fd_);
  g.fd = -1;
  gInstance = nullptr;
}

void TtyTerminal::BuildRestoreString() {
  if (options_.keyboardOnly) {
    g.restoreLen = g.enterLen = 0;
    return;
  }
  std::string r;
  if (kittyActive_) r += "\x1b[<u";
  if (mouseOn_) r += "\x1b[?1006l\x1b[?1000l";
  r += "\x1b[?2004l\x1b[0m";
  r += linuxConsole_ ? "\x1b[?0c" : "\x1b[0 q";
  r += "\x1b[?7h\x1b[?25h";
  if (options_.alternateScreen) r += "\x1b[?1049l";
  std::size_t n = std::min(r.size(), sizeof g.restore);
  std::memcpy(g.restore, r.data(), n);
  g.restoreLen = static_cast<int>(n);

  std::string e = options_.alternateScreen ? "\x1b[?1049h" : "";
  e += "\x1b[?7l\x1b[?1l\x1b>\x1b[?2004h\x1b[?25l";
  if (mouseOn_) e += "\x1b[?1000h\x1b[?1006h";
  if (kittyActive_) e += "\x1b[>31u";
  n = std::min(e.size(), sizeof g.enter);
  std::memcpy(g.enter, e.data(), n);
  g.enterLen = static_cast<int>(n);
}

void TtyTerminal::Enter() {
  struct termios raw = g.saved;
  raw.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR |
                                        ICRNL | IXON | IXOFF);
  raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | IEXTEN);
  raw.c_lflag |= ISIG;  // Ctrl-C ends, Ctrl-Z suspends, as a sysop expects
  if (!signalKeys_) raw.c_lflag &= ~static_cast<tcflag_t>(ISIG);
  raw.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
  raw.c_cflag |= CS8;
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  g.raw = raw;
  tcsetattr(fd_, TCSANOW, &raw);
  BuildRestoreString();
  RawWrite(fd_, g.enter, g.enterLen);
  g.active = 1;
  entered_ = true;
  renderer_.Invalidate();
}

void TtyTerminal::Restore() {
  if (!g.active) return;
  // Replies to our queries may still be on their way: wait a moment for
  // the device attributes answer so that it does not land in the shell.
  if (queryPending_) {
    std::uint64_t start = MonotonicMs();
    while (queryPending_ && MonotonicMs() - start < 300) {
      struct pollfd p {fd_, POLLIN, 0};
      if (poll(&p, 1, 50) > 0) {
        char buf[512];
        ssize_t n = ::read(fd_, buf, sizeof buf);
        if (n <= 0) break;
        decoder_.Feed(std::string_view(buf, static_cast<std::size_t>(n)));
        while (auto e = decoder_.Next())
          if (e->type == DecodedEvent::Type::kDeviceAttributes) queryPending_ = false;
        g.queryPending = queryPending_ ? 1 : 0;
      }
    }
  }
  RestoreFromSignal();
  entered_ = false;
}

void TtyTerminal::Suspend() { Restore(); }

void TtyTerminal::Resume() {
  if (g.active) return;
  Enter();
  QuerySize();
}

void TtyTerminal::WriteAll(const std::string& s) { RawWrite(fd_, s.data(), static_cast<int>(s.size())); }

void TtyTerminal::QuerySize() {
  struct winsize ws {};
  if (ioctl(fd_, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0 && ws.ws_row > 0) {
    cols_ = ws.ws_col;
    rows_ = ws.ws_row;
  }
}

void TtyTerminal::HandleWakeups() {
  if (g.wakeRead >= 0) {
    char buf[64];
    while (::read(g.wakeRead, buf, sizeof buf) > 0) {}
  }
  if (g.resized) {
    g.resized = 0;
    QuerySize();
    renderer_.Invalidate();
  }
  if (g.resumed) {
    g.resumed = 0;
    QuerySize();
    renderer_.Invalidate();
  }
}

void TtyTerminal::Present(const Screen& screen) {
  HandleWakeups();
  if (!g.active || options_.keyboardOnly) return;
  presentedRows_ = screen.Rows();
  std::string frame = renderer_.Frame(screen, cols_, rows_);
  if (!frame.empty()) WriteAll(frame);
  UpdateExitPosition(screen);
}

void TtyTerminal::UpdateExitPosition(const Screen& screen) {
  if (options_.alternateScreen) return;
  // On the normal screen the output stays: leave the cursor at the start
  // of the line after the text (the text window's cursor line, or the one
  // below it when something stands there).
  int row = std::min(screen.CursorRow(), std::min(rows_, screen.Rows()));
  bool lineUsed = false;
  for (int c = 1; c <= Screen::kCols && !lineUsed; ++c) lineUsed = screen.Get(c, row).ch != ' ';
  char buf[32];
  int n = std::snprintf(buf, sizeof buf, "\x1b[0m\x1b[%d;1H%s", row, lineUsed ? "\r\n" : "");
  g.exitPosLen = 0;  // a signal now writes nothing half-made
  std::memcpy(g.exitPos, buf, static_cast<std::size_t>(n));
  g.exitPosLen = n;
}

void TtyTerminal::ReadAvailable(int waitedMs) {
  char buf[4096];
  struct pollfd p {fd_, POLLIN, 0};
  bool got = false;
  while (poll(&p, 1, 0) > 0 && (p.revents & (POLLIN | POLLHUP | POLLERR))) {
    ssize_t n = ::read(fd_, buf, sizeof buf);
    if (n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN)) {
      // The terminal went away: end as a hang-up would.
      Restore();
      raise(SIGHUP);
      throw DosError(dos::kDeviceReadFault, "/dev/tty", "terminal closed");
    }
    if (n < 0) break;
    decoder_.Feed(std::string_view(buf, static_cast<std::size_t>(n)));
    got = true;
    if (n < static_cast<ssize_t>(sizeof buf)) break;
  }
  if (got) escSince_ = MonotonicMs();
  if (!got && decoder_.NeedsTimeout() &&
      (waitedMs >= kEscDelayMs || MonotonicMs() - escSince_ >= kEscDelayMs))
    decoder_.Timeout();
}

void TtyTerminal::Wait(int timeoutMs) { WaitAlso(timeoutMs, nullptr, 0); }

void TtyTerminal::WaitAlso(int timeoutMs, pollfd* fds, int count) {
  HandleWakeups();
  int t = timeoutMs;
  auto limit = [&](int ms) {
    if (ms < 0) ms = 0;
    if (t < 0 || ms < t) t = ms;
  };
  if (decoder_.NeedsTimeout()) {
    long left = kEscDelayMs - static_cast<long>(MonotonicMs() - escSince_);
    limit(static_cast<int>(left));
  }
  // Modifier state by other means needs a wake-up now and then.
  std::uint64_t now = MonotonicMs();
  if (fallbackShown_) limit(static_cast<int>(static_cast<long>(lastKeyAt_ + 1000) - static_cast<long>(now)));
  if (shiftIoctl_ && lastShiftQuery_ != 0) limit(100);  // no event for Shift alone
  constexpr int kMaxExtra = 8;
  if (count > kMaxExtra) count = kMaxExtra;
  struct pollfd p[2 + kMaxExtra] = {{fd_, POLLIN, 0}, {g.wakeRead, POLLIN, 0}};
  for (int i = 0; i < count; ++i) p[2 + i] = {fds[i].fd, fds[i].events, 0};
  std::uint64_t start = MonotonicMs();
  int r = poll(p, static_cast<nfds_t>(2 + count), t);
  int waited = static_cast<int>(MonotonicMs() - start);
  for (int i = 0; i < count; ++i) fds[i].revents = r > 0 ? p[2 + i].revents : 0;
  if (r < 0 && errno != EINTR) return;
  HandleWakeups();
  ReadAvailable(waited);
}

void TtyTerminal::SetSignalKeys(bool on) {
  if (on == signalKeys_) return;
  signalKeys_ = on;
  if (on) g.raw.c_lflag |= ISIG;
  else g.raw.c_lflag &= ~static_cast<tcflag_t>(ISIG);
  if (g.active) tcsetattr(fd_, TCSANOW, &g.raw);
}

std::optional<InputEvent> TtyTerminal::NextEvent() {
  ReadAvailable(0);
  std::uint64_t now = MonotonicMs();
  if (shiftIoctl_ && lastShiftQuery_ != 0) {
    std::uint16_t f = 0;
    if (ConsoleShiftState(fd_, &f) && f != consoleFlags_) {
      consoleFlags_ = f;
      InputEvent e;
      e.kind = InputEvent::Kind::kModifiers;
      e.flags = f;
      return e;
    }
  }
  if (fallbackShown_ && now - lastKeyAt_ >= 1000) {
    fallbackShown_ = false;
    InputEvent e;
    e.kind = InputEvent::Kind::kModifiers;
    e.flags = 0;
    return e;
  }
  while (auto d = decoder_.Next()) {
    switch (d->type) {
      case DecodedEvent::Type::kKittyFlags:
        if (queryPending_ && kittyWanted_ && !kittyActive_) {
          kittyActive_ = true;
          WriteAll("\x1b[>31u");
          BuildRestoreString();
        }
        continue;
      case DecodedEvent::Type::kDeviceAttributes:
        queryPending_ = false;
        g.queryPending = 0;
        continue;
      case DecodedEvent::Type::kCursorPosition:
      case DecodedEvent::Type::kOtherReply:
        continue;
      case DecodedEvent::Type::kInput:
        break;
    }
    if (IsNoCp437(d->input) && !options_.reportNoCp437) continue;
    if (d->input.kind == InputEvent::Kind::kKey && kittyActive_ && signalKeys_ &&
        (d->input.flags & kbflag::kCtrl) && !(d->input.flags & kbflag::kAlt)) {
      // The kitty protocol sends Ctrl-C, Ctrl-Z and Ctrl-\ as keys; they
      // keep their usual meaning.
      if (d->input.key == 3) raise(SIGINT);
      if (d->input.key == 26) { raise(SIGTSTP); continue; }
      if (d->input.key == 28) raise(SIGQUIT);
    }
    // Under the "make the window larger" notice the program cannot be
    // seen: a key would act unseen (move on, mark a user deleted). Only
    // Ctrl-C, a signal, still ends it.
    if (presentedRows_ > 0 && !Renderer::Fits(presentedRows_, cols_, rows_)) continue;
    lastRaw_ = d->raw;
    if (d->input.kind == InputEvent::Kind::kKey) {
      lastKeyFlags_ = d->input.flags;
      lastKeyAt_ = now;
      fallbackShown_ = !kittyActive_ && !shiftIoctl_ && d->input.flags != 0;
    }
    return d->input;
  }
  return std::nullopt;
}

std::uint16_t TtyTerminal::ShiftFlags() {
  std::uint64_t now = MonotonicMs();
  if (shiftIoctl_) {
    lastShiftQuery_ = now;
    std::uint16_t f = 0;
    if (ConsoleShiftState(fd_, &f)) {
      consoleFlags_ = f;
      return f;
    }
  }
  if (kittyActive_ && decoder_.KittyModifiersSeen()) return decoder_.KittyModifiers();
  // Elsewhere the modifiers of the last key stand for a second.
  if (now - lastKeyAt_ < 1000) return lastKeyFlags_;
  return 0;
}

void TtyTerminal::Beep() {
  if (!options_.keyboardOnly) WriteAll("\a");
}

void TtyTerminal::EnableMouse(bool on) {
  if (on == mouseOn_ || options_.keyboardOnly) return;
  mouseOn_ = on;
  WriteAll(on ? "\x1b[?1000h\x1b[?1006h" : "\x1b[?1006l\x1b[?1000l");
  BuildRestoreString();
}

}  // namespace vntx
