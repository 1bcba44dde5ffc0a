/*
 * Carries messages over a TCP connection as length-prefixed packets. Call connects, sends the
 * encoded name pair and waits for a positive response; after that Send frames outgoing messages,
 * while incoming bytes go through ReadAvailable into the session's FrameParser and come out of
 * TakeMessage. The socket is non-blocking, so socket waits happen in poll, against a deadline on
 * the monotonic clock. A failure that ends the session closes the socket and empties the parser,
 * so buffered messages have to be taken before the next read.
 */
#include "netbios.h"

#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/clock.h"

namespace vntx::netbios {
namespace {

constexpr std::size_t kHeaderSize = 4;
// Eight reads of 16384 bytes give 131072, which is 3 short of the largest message with its header
// (131071 + 4), hence the ninth.
constexpr int kReadRounds = 9;  // 144 KB: one message of the largest size and its header

// Stops at 0 once the deadline has passed: poll takes a negative timeout as "wait forever", while
// 0 still checks the socket once.
int Remaining(std::uint64_t deadline) {
  std::uint64_t now = MonotonicMs();
  return now >= deadline ? 0 : static_cast<int>(deadline - now);
}

// True also when poll reports an error or a hang-up, so it does not promise success; the socket
// call that follows finds out which it was.
bool WaitFd(int fd, short events, int timeoutMs) {
  pollfd p{fd, events, 0};
  for (;;) {
    int r = poll(&p, 1, timeoutMs);
    if (r > 0) return true;
    if (r == 0) return false;
    if (errno != EINTR) return false;
  }
}

// Tries the resolved addresses in turn under one shared deadline and returns the first socket that
// connects, which the caller then owns. On -1, *why is kTimeout if any attempt ran out of time,
// otherwise kNoAnswer.
int ConnectTo(const std::string& host, int port, int timeoutMs, Result* why) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* list = nullptr;
  std::string service = std::to_string(port);
  if (getaddrinfo(host.c_str(), service.c_str(), &hints, &list) != 0) {
    *why = Result::kNoAnswer;
    return -1;
  }
  std::uint64_t deadline = MonotonicMs() + static_cast<std::uint64_t>(timeoutMs);
  int fd = -1;
  *why = Result::kNoAnswer;
  for (addrinfo* a = list; a && fd < 0; a = a->ai_next) {
    // Send and ReadAvailable rely on the non-blocking mode: they expect EAGAIN rather than a
    // stall.
    int s = socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
    if (s < 0) continue;
    int r = connect(s, a->ai_addr, a->ai_addrlen);
    if (r < 0 && errno == EINPROGRESS) {
      if (!WaitFd(s, POLLOUT, Remaining(deadline))) {
        *why = Result::kTimeout;
        close(s);
        continue;
      }
      // Writable only means that the connection attempt has ended; SO_ERROR tells whether it
      // succeeded.
      int err = 0;
      socklen_t len = sizeof err;
      getsockopt(s, SOL_SOCKET, SO_ERROR, &err, &len);
      r = err == 0 ? 0 : -1;
    }
    if (r == 0) {
      fd = s;
    } else {
      close(s);
    }
  }
  freeaddrinfo(list);
  if (fd >= 0) {
    int one = 1;  // keystrokes go out at once
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  }
  return fd;
}

}  // namespace

std::string_view ResultText(Result r) {
  switch (r) {
    case Result::kOk: return "ok";
    case Result::kTimeout: return "timed out";
    case Result::kClosed: return "session closed";
    case Result::kMessageTooLong: return "message too long";
    case Result::kNoAnswer: return "nobody answers";
    case Result::kRefused: return "session refused";
    case Result::kAbnormalEnd: return "session ended abnormally";
    case Result::kNoSession: return "no session";
  }
  return "?";
}

std::string PadName(std::string_view name) {
  std::string s(name.substr(0, kNameLength));
  s.resize(kNameLength, ' ');
  return s;
}

// Each byte becomes two letters, high nibble first: 'S' (0x53) gives "FD" and a padding blank
// (0x20) gives "CA". With the length byte and the closing zero that makes 34 bytes.
std::string EncodeName(std::string_view name16) {
  std::string n = PadName(name16);
  std::string out;
  out.reserve(34);
  out += static_cast<char>(32);
  for (unsigned char c : n) {
    out += static_cast<char>('A' + (c >> 4));
    out += static_cast<char>('A' + (c & 0x0F));
  }
  out += '\0';
  return out;
}

// Bytes after the first 34 are ignored, so that two names can be decoded one after the other.
// *used is set only on success.
std::optional<std::string> DecodeName(std::string_view data, std::size_t* used) {
  if (data.size() < 34 || static_cast<unsigned char>(data[0]) != 32 || data[33] != '\0')
    return std::nullopt;
  std::string name;
  for (std::size_t i = 0; i < kNameLength; ++i) {
    int hi = data[1 + 2 * i] - 'A', lo = data[2 + 2 * i] - 'A';
    if (hi < 0 || hi > 15 || lo < 0 || lo > 15) return std::nullopt;
    name += static_cast<char>(hi << 4 | lo);
  }
  if (used) *used = 34;
  return name;
}

// The length is split over three bytes: 0x1FFFF gives 01 FF FF. Higher bits are dropped, so the
// caller has to keep to kMaxMessage, as Send does.
std::string PacketHeader(std::uint8_t type, std::size_t length) {
  std::string h(kHeaderSize, '\0');
  h[0] = static_cast<char>(type);
  h[1] = static_cast<char>((length >> 16) & 1);
  h[2] = static_cast<char>((length >> 8) & 0xFF);
  h[3] = static_cast<char>(length & 0xFF);
  return h;
}

std::string SessionRequest(std::string_view called, std::string_view calling) {
  std::string body = EncodeName(called) + EncodeName(calling);
  return PacketHeader(packet::kRequest, body.size()) + body;
}

std::optional<RequestNames> ParseSessionRequest(std::string_view payload) {
  std::size_t used = 0;
  auto called = DecodeName(payload, &used);
  if (!called) return std::nullopt;
  auto calling = DecodeName(payload.substr(used), nullptr);
  // Two encoded names of 34 bytes each, with nothing after them.
  if (!calling || payload.size() != 68) return std::nullopt;
  return RequestNames{*called, *calling};
}

bool FrameParser::HasFrame() const {
  if (bad_ || buf_.size() < kHeaderSize) return false;
  std::size_t len = (static_cast<std::size_t>(static_cast<unsigned char>(buf_[1]) & 1) << 16) |
                    (static_cast<std::size_t>(static_cast<unsigned char>(buf_[2])) << 8) |
                    static_cast<unsigned char>(buf_[3]);
  // A faulty header counts as a frame, because only Next can set bad_; otherwise a reader would go
  // on waiting for bytes that cannot help.
  return (static_cast<unsigned char>(buf_[1]) & 0xFE) != 0 || len > max_ || buf_.size() >= kHeaderSize + len;
}

// Consumes nothing until the whole frame is buffered, so it can be called again after each Feed.
// The limit is checked from the header alone, before the payload has arrived.
std::optional<Frame> FrameParser::Next() {
  if (bad_ || buf_.size() < kHeaderSize) return std::nullopt;
  auto flags = static_cast<unsigned char>(buf_[1]);
  if (flags & 0xFE) {
    bad_ = true;
    return std::nullopt;
  }
  std::size_t len = (static_cast<std::size_t>(flags & 1) << 16) |
                    (static_cast<std::size_t>(static_cast<unsigned char>(buf_[2])) << 8) |
                    static_cast<unsigned char>(buf_[3]);
  if (len > max_) {
    bad_ = true;
    return std::nullopt;
  }
  if (buf_.size() < kHeaderSize + len) return std::nullopt;
  Frame f;
  f.type = static_cast<std::uint8_t>(buf_[0]);
  f.payload = buf_.substr(kHeaderSize, len);
  buf_.erase(0, kHeaderSize + len);
  return f;
}

Session::Session(Session&& o) noexcept
    : fd_(o.fd_), timeoutMs_(o.timeoutMs_), parser_(std::move(o.parser_)) {
  // Leaves the source without a descriptor, so that its destructor does not close the one just
  // taken over.
  o.fd_ = -1;
}

Session& Session::operator=(Session&& o) noexcept {
  if (this != &o) {
    HangUp();
    fd_ = o.fd_;
    timeoutMs_ = o.timeoutMs_;
    parser_ = std::move(o.parser_);
    o.fd_ = -1;
  }
  return *this;
}

// May be called repeatedly. The fresh parser drops unread messages and the bad mark, and sets the
// payload limit back to kMaxMessage.
void Session::HangUp() {
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
  parser_ = FrameParser();
}

Result Session::Fail(Result r) {
  HangUp();
  return r;
}

Result Session::Call(const std::string& host, int port, std::string_view called,
                     std::string_view calling, int timeoutMs) {
  HangUp();
  timeoutMs_ = timeoutMs;
  Result why = Result::kNoAnswer;
  fd_ = ConnectTo(host, port, timeoutMs, &why);
  if (fd_ < 0) return why;
  Result r = [&] {
    std::string req = SessionRequest(called, calling);
    // The time starts anew after the connect; sending the request and waiting for the answer share
    // this deadline.
    std::uint64_t deadline = MonotonicMs() + static_cast<std::uint64_t>(timeoutMs);
    std::size_t sent = 0;
    while (sent < req.size()) {
      ssize_t n = send(fd_, req.data() + sent, req.size() - sent, MSG_NOSIGNAL);
      if (n > 0) { sent += static_cast<std::size_t>(n); continue; }
      if (n < 0 && errno != EAGAIN && errno != EINTR) return Result::kNoAnswer;
      if (!WaitFd(fd_, POLLOUT, Remaining(deadline))) return Result::kTimeout;
    }
    // The answer is a small frame; anything large is not a session service.
    parser_.SetMaxPayload(64);
    for (;;) {
      if (auto f = parser_.Next()) {
        if (f->type == packet::kKeepAlive) continue;
        if (f->type == packet::kPositive && f->payload.empty()) return Result::kOk;
        if (f->type == packet::kNegative) return Result::kRefused;
        return Result::kNoAnswer;  // a retarget or anything else: not served here
      }
      if (parser_.Bad()) return Result::kNoAnswer;
      if (!WaitFd(fd_, POLLIN, Remaining(deadline))) return Result::kTimeout;
      Result rr = ReadAvailable();
      // ReadAvailable has already hung up here. A peer that closes before answering counts as
      // nobody answering, not as a closed session.
      if (rr != Result::kOk) return rr == Result::kClosed ? Result::kNoAnswer : rr;
    }
  }();
  if (r != Result::kOk) return Fail(r);
  // Messages that came in together with the answer are still buffered, and are measured against
  // this limit when they are taken.
  parser_.SetMaxPayload(kMaxMessage);
  return Result::kOk;
}

// Header and text go out from one buffer, so a partial send simply resumes at the count sent. A
// timeout before the first byte leaves the session open and the message can be tried again.
Result Session::Send(std::string_view message) {
  if (fd_ < 0) return Result::kNoSession;
  if (message.size() > kMaxMessage) return Result::kMessageTooLong;
  std::string out = PacketHeader(packet::kMessage, message.size());
  out.append(message);
  std::uint64_t deadline = MonotonicMs() + static_cast<std::uint64_t>(timeoutMs_);
  std::size_t sent = 0;
  while (sent < out.size()) {
    ssize_t n = send(fd_, out.data() + sent, out.size() - sent, MSG_NOSIGNAL);
    if (n > 0) {
      sent += static_cast<std::size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno != EAGAIN) return Fail(Result::kClosed);
    if (!WaitFd(fd_, POLLOUT, Remaining(deadline))) {
      // Half a message is on the wire: the session cannot go on.
      return sent == 0 ? Result::kTimeout : Fail(Result::kTimeout);
    }
  }
  return Result::kOk;
}

Result Session::ReadAvailable() {
  if (fd_ < 0) return Result::kNoSession;
  // The parser turns bad in Next, so a framing fault is reported by the read after the one that
  // brought it in.
  if (parser_.Bad()) return Fail(Result::kAbnormalEnd);
  char buf[16384];
  // A peer that sends without pause must not keep us here or fill memory:
  // take a few buffers at most, and stop once a whole frame is in.
  for (int round = 0; round < kReadRounds; ++round) {
    ssize_t n = recv(fd_, buf, sizeof buf, 0);
    if (n > 0) {
      parser_.Feed(std::string_view(buf, static_cast<std::size_t>(n)));
      // A read that does not fill the buffer has most likely emptied the socket, which saves a
      // further recv just to see EAGAIN.
      if (static_cast<std::size_t>(n) < sizeof buf || parser_.HasFrame()) return Result::kOk;
      continue;
    }
    if (n == 0) return Fail(Result::kClosed);
    if (errno == EINTR) continue;
    if (errno == EAGAIN || errno == EWOULDBLOCK) return Result::kOk;
    return Fail(Result::kAbnormalEnd);
  }
  return Result::kOk;
}

// Nothing can mean an incomplete frame or a broken stream; Receive asks Bad to tell them apart.
std::optional<std::string> Session::TakeMessage() {
  while (auto f = parser_.Next()) {
    if (f->type == packet::kMessage) return std::move(f->payload);
    // Keep-alives are skipped; any other packet has no place in an open
    // session and is skipped as well.
  }
  return std::nullopt;
}

// Looks at the buffer before it waits, so a message that is already in is returned even with a
// timeout of 0. *out is written only on kOk.
Result Session::Receive(std::string* out, int timeoutMs, std::size_t maxLen) {
  if (fd_ < 0) return Result::kNoSession;
  std::uint64_t deadline = MonotonicMs() + static_cast<std::uint64_t>(timeoutMs);
  for (;;) {
    if (auto m = TakeMessage()) {
      if (m->size() > maxLen) return Fail(Result::kMessageTooLong);
      *out = std::move(*m);
      return Result::kOk;
    }
    if (parser_.Bad()) return Fail(Result::kAbnormalEnd);
    if (!WaitFd(fd_, POLLIN, Remaining(deadline))) return Result::kTimeout;
    Result r = ReadAvailable();
    if (r != Result::kOk) return r;
  }
}

bool Session::WaitForClose(int timeoutMs) {
  if (fd_ < 0) return true;
  std::uint64_t deadline = MonotonicMs() + static_cast<std::uint64_t>(timeoutMs);
  for (;;) {
    if (!WaitFd(fd_, POLLIN, Remaining(deadline))) return false;
    Result r = ReadAvailable();
    // Any failed read has hung up the session, so a reset or bad framing counts as closed too.
    if (r != Result::kOk) return true;
    // Emptying the parser each round keeps dropped messages from piling up until the close.
    while (TakeMessage()) {}
  }
}

}  // namespace vntx::netbios
