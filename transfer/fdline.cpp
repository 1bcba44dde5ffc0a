// Lines over file descriptors: a serial device, standard input and output,
// or a socket. Input goes through a buffer of our own (the driver's receive
// buffer); output goes to the kernel, whose queue is the transmit buffer.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "platform/doserror.h"
#include "transfer/line.h"
#include "transfer/telnet.h"

namespace vntx::transfer {
namespace {

constexpr std::size_t kInBufSize = 1 << 16;
// A caller that asks for at least this much reads straight from the
// descriptor when our buffer is empty.
constexpr std::size_t kDirectReadMin = 4096;
// How often a wait looks at the modem lines when the descriptor is quiet.
constexpr int kCarrierPollMs = 100;

bool IsSocket(int fd) {
  struct stat st {};
  return fstat(fd, &st) == 0 && S_ISSOCK(st.st_mode);
}

// One class serves each kind of line, with opt_ choosing the serial and telnet behaviour. Input
// passes through Fill into buf_, is telnet-decoded there if need be, and is taken from head_ by
// the read methods; output goes out through WriteRaw. Both descriptors are non-blocking, so
// waiting is done with poll in short slices, and CarrierNow is asked again between slices. Nothing
// here locks, so one thread at a time may use a line.
class FdLine final : public Line {
 public:
  FdLine(int in, int out, FdLineOptions o) : in_(in), out_(out), opt_(o) {
    // Writing to a pipe with no reader then fails with EPIPE, which the write methods treat as a
    // closed line, instead of killing the process. The setting holds for the whole process.
    signal(SIGPIPE, SIG_IGN);
    inFlags_ = fcntl(in_, F_GETFL);
    if (inFlags_ >= 0) fcntl(in_, F_SETFL, inFlags_ | O_NONBLOCK);
    if (out_ != in_) {
      outFlags_ = fcntl(out_, F_GETFL);
      if (outFlags_ >= 0) fcntl(out_, F_SETFL, outFlags_ | O_NONBLOCK);
    }
    outSocket_ = IsSocket(out_);
    inSocket_ = IsSocket(in_);
    if (outSocket_) {
      int one = 1;
      setsockopt(out_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);  // fails harmlessly off TCP
    }
    buf_.resize(kInBufSize);
  }

  // The flags belong to the open file description, which other processes may share, as with
  // standard input. They are put back even when the descriptors are not ours to close, or the next
  // user would find them non-blocking.
  ~FdLine() override {
    if (inFlags_ >= 0) fcntl(in_, F_SETFL, inFlags_);
    if (out_ != in_ && outFlags_ >= 0) fcntl(out_, F_SETFL, outFlags_);
    if (opt_.owns) {
      close(in_);
      if (out_ != in_) close(out_);
    }
  }

  std::vector<int> Descriptors() const override { return {in_, out_}; }

  PortStatusBits PortStatus() override {
    PortStatusBits s;
    // A poll with no wait, so that dataWaiting also covers bytes still in the kernel.
    if (head_ == tail_) Fill(0);
    s.dataWaiting = head_ != tail_;
    std::size_t queued = OutQueued();
    s.outputEmpty = queued == 0;
    pollfd p{out_, POLLOUT, 0};
    s.outputRoom = poll(&p, 1, 0) > 0 && (p.revents & POLLOUT) != 0;
    s.carrier = CarrierNow();
    return s;
  }

  int ReadByteUntil(const Deadline& deadline) override {
    for (;;) {
      // Buffered bytes are handed out before carrier is checked, so what arrived before a hang-up
      // is not lost.
      if (head_ != tail_) return buf_[head_++];
      if (!CarrierNow()) return -1;
      std::uint64_t left = deadline.RemainingMs();
      // One last read without waiting, so a deadline that has already passed still picks up a byte
      // that is there.
      if (left == 0) {
        Fill(0);
        if (head_ != tail_) return buf_[head_++];
        return -1;
      }
      Fill(WaitSlice(left));
    }
  }

  bool PortSendByte(std::uint8_t b) override {
    std::uint8_t enc[2] = {b, b};
    // In telnet a data byte FFh must go out twice, or the other side takes it for the start of a
    // command.
    std::size_t len = (opt_.telnet && b == kTelnetIac) ? 2 : 1;
    Deadline room = Deadline::In(10);
    std::size_t done = 0;
    while (done < len) {
      if (!CarrierNow()) return false;
      ssize_t w = WriteRaw(enc + done, len - done);
      if (w > 0) {
        done += static_cast<std::size_t>(w);
        continue;
      }
      if (w < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
        closed_ = true;
        return false;
      }
      if (room.Expired()) return done > 0;
      WaitWritable(room.RemainingMs());
    }
    return true;
  }

  std::size_t PortReadBlock(std::uint8_t* out, std::size_t n) override {
    Deadline deadline = Deadline::In(BlockReadTenths());
    std::size_t got = 0;
    for (;;) {
      // Copies what is buffered before looking at carrier or time. A short count means that
      // carrier went or the deadline passed with nothing more waiting.
      std::size_t take = std::min(n - got, tail_ - head_);
      std::memcpy(out + got, buf_.data() + head_, take);
      head_ += take;
      got += take;
      if (got == n) return got;
      if (!CarrierNow()) return got;
      std::uint64_t left = deadline.RemainingMs();
      if (left == 0) {
        Fill(0);
        if (head_ == tail_) return got;
        continue;
      }
      Fill(WaitSlice(left));
    }
  }

  std::size_t PortWriteBlock(const std::uint8_t* data, std::size_t n) override {
    if (!opt_.telnet) return WriteAll(data, n);
    // Double every FFh; report how many of the caller's bytes went out.
    std::vector<std::uint8_t> enc;
    enc.reserve(n + n / 64 + 2);
    for (std::size_t i = 0; i < n; ++i) {
      enc.push_back(data[i]);
      if (data[i] == kTelnetIac) enc.push_back(kTelnetIac);
    }
    std::size_t sent = WriteAll(enc.data(), enc.size());
    if (sent == enc.size()) return n;
    // Walks the caller's bytes again to turn the encoded count back into theirs. For 41h FFh 42h
    // the encoded form has 4 bytes; if 2 went out, 41h ends at 1 and counts, while FFh would end
    // at 3 and does not, so 1 is returned.
    std::size_t taken = 0, pos = 0;
    while (pos < sent && taken < n) {
      pos += data[taken] == kTelnetIac ? 2 : 1;
      if (pos <= sent) ++taken;
    }
    return taken;
  }

  std::size_t PortReadAvailable(std::uint8_t* out, std::size_t n) override {
    // Reading past the buffer is allowed only when it is empty, or bytes would arrive out of
    // order, and only without telnet, whose commands must be decoded first.
    if (head_ == tail_ && n >= kDirectReadMin && !opt_.telnet) {
      // Nothing of ours is waiting: the kernel copies straight into the
      // caller's buffer, not into ours and then again into theirs.
      if (closed_) return 0;
      const ssize_t r = ReadRaw(out, n);
      return r > 0 ? static_cast<std::size_t>(r) : 0;
    }
    if (head_ == tail_) Fill(0);
    std::size_t take = std::min(n, tail_ - head_);
    std::memcpy(out, buf_.data() + head_, take);
    head_ += take;
    return take;
  }

  bool PortWaitInput(const Deadline& deadline) override {
    for (;;) {
      if (head_ != tail_) return true;
      if (!CarrierNow()) return false;
      std::uint64_t left = deadline.RemainingMs();
      if (left == 0) {
        Fill(0);
        return head_ != tail_;
      }
      // Telnet commands can wake this wait without leaving any data, so the loop tests the buffer
      // again rather than trusting the wake-up.
      Fill(WaitSlice(left));
    }
  }

  bool PortWaitOutputEmpty(const Deadline& deadline) override {
    for (;;) {
      // An answer from the other side means it has taken what we sent.
      if (head_ != tail_) return true;
      if (OutQueued() == 0) return true;
      if (!CarrierNow()) return false;
      std::uint64_t left = deadline.RemainingMs();
      if (left == 0) return false;
      pollfd p{in_, POLLIN, 0};
      // poll cannot report that the output queue has drained, so it is looked at again after at
      // most 1 ms; arriving input ends the wait sooner.
      poll(&p, 1, static_cast<int>(std::min<std::uint64_t>(left, 1)));
      if (p.revents != 0) Fill(0);
    }
  }

  void PortPurgeInput() override {
    if (opt_.serial) tcflush(in_, TCIFLUSH);
    head_ = tail_ = 0;
    // Discard what has already arrived, but do not chase a sender that keeps
    // streaming: one pass over what is there now.
    for (int pass = 0; pass < 16; ++pass) {
      ssize_t r = ReadRaw(buf_.data(), buf_.size());
      if (r <= 0) break;
    }
    head_ = tail_ = 0;
  }

  void PortPurgeOutput() override {
    if (opt_.serial) tcflush(out_, TCOFLUSH);
  }

  void PortFlowControl(std::uint8_t mode) override {
    if (!opt_.serial) return;
    termios t {};
    if (tcgetattr(out_, &t) != 0) return;
    // The old flow control bits are cleared first, so mode replaces the setting rather than adding
    // to it; mode 0 turns flow control off.
    t.c_cflag &= ~static_cast<tcflag_t>(CRTSCTS);
    t.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY);
    if (mode & 0x02) t.c_cflag |= CRTSCTS;
    if (mode & 0x01) t.c_iflag |= IXON;   // obey XON/XOFF from the modem
    if (mode & 0x08) t.c_iflag |= IXOFF;  // send XON/XOFF to the modem
    tcsetattr(out_, TCSANOW, &t);
  }

  void PortBreak() override {
    if (opt_.serial) {
      // The break condition lasts from this call until TIOCCBRK, with the delay setting its
      // length.
      ioctl(out_, TIOCSBRK);
      Delay(4);
      ioctl(out_, TIOCCBRK);
      return;
    }
    if (opt_.telnet) {
      const std::uint8_t brk[2] = {kTelnetIac, kTelnetBreak};
      WriteAll(brk, 2);
    }
    Delay(4);
  }

  void PortLowerDtr() override {
    if (opt_.serial) {
      int bits = TIOCM_DTR;
      ioctl(out_, TIOCMBIC, &bits);
    }
    if (outSocket_) shutdown(out_, SHUT_RDWR);
    if (inSocket_ && in_ != out_) shutdown(in_, SHUT_RDWR);
    // Nothing sets this back: from here CarrierNow answers false, so waits and writes give up.
    hungUp_ = true;
  }

 private:
  // A hang-up of our own comes first, then the carrier bit of a serial line not marked local.
  // Where the modem bits cannot be read, as on a device without them, the answer falls back on
  // whether a read or write has found the line closed.
  bool CarrierNow() {
    if (hungUp_) return false;
    if (opt_.serial && !opt_.local) {
      int bits = 0;
      if (ioctl(in_, TIOCMGET, &bits) == 0) return (bits & TIOCM_CD) != 0;
    }
    return !closed_;
  }

  // How long one wait may block before carrier is looked at again.
  int WaitSlice(std::uint64_t left) const {
    // A lost carrier bit does not wake poll, so serial lines are checked ten times a second; other
    // lines get a second at most. The cap also keeps the value within an int.
    std::uint64_t cap = opt_.serial ? kCarrierPollMs : 1000;
    return static_cast<int>(std::min(left, cap));
  }

  // Waits up to ms for input, then reads what came into the buffer.
  void Fill(int ms) {
    if (closed_) return;
    if (head_ == tail_) head_ = tail_ = 0;
    // Room is made only once the tail reaches the end. There must be some before reading: a read
    // of 0 bytes returns 0, which ReadRaw would take for the end of the line.
    if (tail_ == buf_.size()) {
      if (head_ == 0) return;  // full
      std::memmove(buf_.data(), buf_.data() + head_, tail_ - head_);
      tail_ -= head_;
      head_ = 0;
    }
    if (ms > 0) {
      pollfd p{in_, POLLIN, 0};
      int r = poll(&p, 1, ms);
      if (r <= 0) return;
    }
    std::size_t room = buf_.size() - tail_;
    if (!opt_.telnet) {
      ssize_t r = ReadRaw(buf_.data() + tail_, room);
      if (r > 0) tail_ += static_cast<std::size_t>(r);
      return;
    }
    std::uint8_t raw[4096];
    // Each raw byte decodes to at most one data byte, so limiting the read to room keeps the loop
    // below inside buf_.
    ssize_t r = ReadRaw(raw, std::min(room, sizeof raw));
    if (r <= 0) return;
    for (ssize_t i = 0; i < r; ++i) {
      int b = telnet_.Take(raw[i]);
      if (b >= 0) buf_[tail_++] = static_cast<std::uint8_t>(b);
      std::uint8_t reply[3];
      std::size_t n = telnet_.TakeReply(reply);
      // Answers to telnet commands go out at once, from within a read, so a read can wait here
      // while the output is full.
      if (n > 0) WriteAll(reply, n);
    }
  }

  // A result of 0 means end of input and marks the line closed, so n must not be 0. EAGAIN and
  // EINTR only mean nothing was read this time, and the line stays open.
  ssize_t ReadRaw(std::uint8_t* p, std::size_t n) {
    ssize_t r = read(in_, p, n);
    if (r == 0) {
      closed_ = true;
    } else if (r < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
      closed_ = true;  // a pty whose other side went away reads EIO
    }
    return r;
  }

  ssize_t WriteRaw(const std::uint8_t* p, std::size_t n) {
    if (outSocket_) return send(out_, p, n, MSG_NOSIGNAL);
    return write(out_, p, n);
  }

  void WaitWritable(std::uint64_t ms) {
    pollfd p{out_, POLLOUT, 0};
    poll(&p, 1, static_cast<int>(std::min<std::uint64_t>(ms, 1000)));
    if (p.revents & (POLLERR | POLLHUP)) closed_ = true;
  }

  // Has no deadline: it keeps trying while the other side is slow. A count below n therefore means
  // that carrier was lost or the line closed.
  std::size_t WriteAll(const std::uint8_t* p, std::size_t n) {
    std::size_t done = 0;
    while (done < n) {
      if (!CarrierNow()) return done;
      ssize_t w = WriteRaw(p + done, n - done);
      if (w > 0) {
        done += static_cast<std::size_t>(w);
        continue;
      }
      if (w < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
        closed_ = true;
        return done;
      }
      WaitWritable(kCarrierPollMs);
    }
    return done;
  }

  // TIOCOUTQ answers for terminals and TCP sockets. FIONREAD is the second try, which on a pipe
  // gives the bytes not yet read. If neither works the queue counts as empty, so waiting for it
  // ends at once.
  std::size_t OutQueued() const {
    int n = 0;
    if (ioctl(out_, TIOCOUTQ, &n) == 0) return static_cast<std::size_t>(std::max(n, 0));
    if (ioctl(out_, FIONREAD, &n) == 0) return static_cast<std::size_t>(std::max(n, 0));
    return 0;
  }

  int in_, out_;
  FdLineOptions opt_;
  // -1 means the flags could not be read, and the destructor then leaves them alone.
  int inFlags_ = -1, outFlags_ = -1;
  bool inSocket_ = false, outSocket_ = false;
  bool closed_ = false;
  bool hungUp_ = false;
  std::vector<std::uint8_t> buf_;
  // Unread bytes are buf_[head_] up to but not including buf_[tail_]; equal values mean empty.
  std::size_t head_ = 0, tail_ = 0;
  TelnetDecoder telnet_;
};

int OpenSerial(const LineSetting& s) {
  // O_NONBLOCK keeps open from waiting for carrier, and O_NOCTTY keeps the device from becoming
  // our controlling terminal.
  int fd = open(s.device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) ThrowErrno(s.device);
  termios t {};
  if (tcgetattr(fd, &t) == 0) {
    speed_t in = cfgetispeed(&t), out = cfgetospeed(&t);
    cfmakeraw(&t);
    // The speeds found on the device are written back, so the line keeps the rate it was already
    // set to.
    cfsetispeed(&t, in);
    cfsetospeed(&t, out);
    t.c_cflag |= CREAD;
    // Closing our descriptor must not hang up the caller: the BBS carries on.
    t.c_cflag &= ~static_cast<tcflag_t>(HUPCL);
    if (s.local) t.c_cflag |= CLOCAL;
    else t.c_cflag &= ~static_cast<tcflag_t>(CLOCAL);
    t.c_cc[VMIN] = 1;
    t.c_cc[VTIME] = 0;
    tcsetattr(fd, TCSANOW, &t);
  }
  return fd;
}

int ConnectTcp(const LineSetting& s) {
  addrinfo hints {};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* res = nullptr;
  if (getaddrinfo(s.host.c_str(), s.service.c_str(), &hints, &res) != 0 || res == nullptr) {
    throw DosError(dos::kFileNotFound, s.host + ":" + s.service, "host not found");
  }
  int fd = -1;
  // Reported when no socket could be made for any address, so that no connect left an error of its
  // own.
  int err = ECONNREFUSED;
  for (addrinfo* a = res; a != nullptr; a = a->ai_next) {
    fd = socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC, a->ai_protocol);
    if (fd < 0) continue;
    if (connect(fd, a->ai_addr, a->ai_addrlen) == 0) break;
    // Saved before close, which may change errno. With several addresses the last failed connect
    // is the one reported.
    err = errno;
    close(fd);
    fd = -1;
  }
  freeaddrinfo(res);
  if (fd < 0) {
    errno = err;
    ThrowErrno(s.host + ":" + s.service);
  }
  return fd;
}

}  // namespace

std::unique_ptr<Line> MakeFdLine(int inFd, int outFd, FdLineOptions options) {
  return std::make_unique<FdLine>(inFd, outFd, options);
}

// Lines opened here, serial and TCP, are closed with the Line; standard input and output and a
// descriptor handed to us stay open for whoever else uses them.
std::unique_ptr<Line> OpenLine(const LineSetting& s) {
  FdLineOptions o;
  o.telnet = s.telnet;
  switch (s.kind) {
    case LineKind::kSerial:
      o.serial = true;
      o.local = s.local;
      o.owns = true;
      {
        int fd = OpenSerial(s);
        return MakeFdLine(fd, fd, o);
      }
    case LineKind::kStdio:
      return MakeFdLine(0, 1, o);
    case LineKind::kSocket:
      // Asking for the descriptor flags fails on a number that is not open, so a wrong setting is
      // reported here and not as a dead line later.
      if (fcntl(s.fd, F_GETFD) < 0) throw DosError(dos::kInvalidHandle, "fd:" + std::to_string(s.fd), "no such descriptor");
      return MakeFdLine(s.fd, s.fd, o);
    case LineKind::kTcpConnect: {
      o.owns = true;
      int fd = ConnectTcp(s);
      return MakeFdLine(fd, fd, o);
    }
  }
  return nullptr;
}

}  // namespace vntx::transfer
