// The caller's line, the timer and the console-cancel check that the
// transfer protocols drive.
//
// The BBS opens and sets up the line before FERRIX starts; FERRIX never
// changes its speed. The line is one of: a serial device, the connection on
// standard input and output, or a TCP socket (inherited or connected), any
// of the last two optionally speaking telnet. All of them look alike here:
//
//   PortStatus       status bits, carrier included
//   PortReadByte     one byte within a deadline (tenths of a second), or -1
//   PortSendByte     one byte, waiting up to 1 s for room, else dropped
//   PortReadBlock    n bytes; stops early on carrier loss or the block deadline
//   PortWriteBlock   n bytes; stops early only on carrier loss
//   PortReadAvailable  what is waiting, up to n bytes, without waiting
//   PortWaitInput    waits for input, carrier loss or a deadline
//   PortPurgeInput / PortPurgeOutput / PortFlowControl / PortBreak /
//   PortLowerDtr / DrainInput / PortWaitOutputEmpty
//
// Keep this header stable: add to it, do not rename.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vntx::transfer {

// ---- Timer -----------------------------------------------------------------

// A point in time on the monotonic clock, set some tenths of a second ahead.
// The monotonic clock never jumps, so deadlines hold across midnight.
class Deadline {
 public:
  Deadline() = default;
  // Now plus `tenths` tenths of a second (scaled for tests, see TimeScale).
  static Deadline In(unsigned tenths);
  static Deadline AtMs(std::uint64_t monotonicMs) { Deadline d; d.ms_ = monotonicMs; return d; }
  bool Expired() const;
  // Milliseconds until expiry, 0 once expired.
  std::uint64_t RemainingMs() const;
  std::uint64_t ms() const { return ms_; }
  // The earlier of two deadlines.
  static Deadline Earlier(const Deadline& a, const Deadline& b) { return a.ms_ <= b.ms_ ? a : b; }

 private:
  std::uint64_t ms_ = 0;
};

// Waits until a deadline of `tenths` has passed.
void Delay(unsigned tenths);

// Monotonic milliseconds as the timer sees them. Tests may replace the source.
std::uint64_t TimerNowMs();
void SetTimerSourceForTests(std::function<std::uint64_t()> source);  // empty = real clock

// Every protocol timeout is multiplied by percent/100. Only tests use it
// (environment FERRIX_TIME_PERCENT, read once); 100 is the real timing.
unsigned TimeScalePercent();
void SetTimeScalePercentForTests(unsigned percent);

// ---- Console ---------------------------------------------------------------

// Key codes as 16-bit values: the character for ordinary keys, the scan code
// times 256 for extended keys (Alt-H = 0x2300).
constexpr std::uint16_t kKeyEsc = 27;
constexpr std::uint16_t kKeyAltH = 0x2300;

// Where pending keystrokes come from; nothing when no key is waiting.
using KeyPoll = std::function<std::optional<std::uint16_t>()>;

// ---- Line ------------------------------------------------------------------

struct PortStatusBits {
  bool dataWaiting = false;   // a byte is waiting
  bool outputRoom = false;    // the output buffer has room
  bool outputEmpty = false;   // the output buffer is empty
  bool carrier = false;       // carrier detect
};

// Flow-control modes as the protocols ask for them.
constexpr std::uint8_t kFlowNone = 0x00;
constexpr std::uint8_t kFlowRtsCts = 0xF2;         // hardware only
constexpr std::uint8_t kFlowRtsCtsXonRecv = 0xFA;  // hardware, we send XON/XOFF
constexpr std::uint8_t kFlowRtsCtsXonSend = 0xF3;  // hardware, we obey XON/XOFF

class Line {
 public:
  virtual ~Line() = default;

  // Status bits of the port.
  virtual PortStatusBits PortStatus() = 0;
  bool Carrier() { return PortStatus().carrier; }

  // A byte waiting is returned at once; otherwise waits up to `tenths`.
  // Returns 0..255, or -1 when the deadline passed (or carrier is gone and
  // nothing is waiting).
  int PortReadByte(unsigned tenths);
  // Same with an explicit deadline.
  virtual int ReadByteUntil(const Deadline& deadline) = 0;
  // Waits up to 1.0 s for room, then hands the byte over. False: dropped.
  virtual bool PortSendByte(std::uint8_t b) = 0;
  // Reads until n bytes arrived, carrier is lost or the block deadline
  // (60 s at 300 bit/s, 32 s otherwise) passed; returns the count read.
  virtual std::size_t PortReadBlock(std::uint8_t* buf, std::size_t n) = 0;
  // Writes all n bytes unless carrier is lost; returns the count taken.
  virtual std::size_t PortWriteBlock(const std::uint8_t* buf, std::size_t n) = 0;
  // Reads what is waiting, up to n bytes, without waiting; returns the count.
  virtual std::size_t PortReadAvailable(std::uint8_t* buf, std::size_t n) = 0;
  // Waits until a byte is waiting (true), or carrier is lost / the deadline
  // passed (false).
  virtual bool PortWaitInput(const Deadline& deadline) = 0;
  // Waits until everything written has left (true) or carrier is lost or
  // the deadline passed (false).
  virtual bool PortWaitOutputEmpty(const Deadline& deadline) = 0;
  virtual void PortPurgeInput() = 0;
  virtual void PortPurgeOutput() = 0;
  virtual void PortFlowControl(std::uint8_t mode) = 0;
  // Break on, 0.4 s, break off.
  virtual void PortBreak() = 0;
  // Hangs up; carrier reads as lost from then on. DTR is not raised again.
  virtual void PortLowerDtr() = 0;
  // PortReadByte(1) until it gives -1.
  void DrainInput();

  // The connect speed from the request: sets the block-read deadline.
  void SetConnectSpeed(unsigned bps) { speed_ = bps; }
  unsigned ConnectSpeed() const { return speed_; }
  // Tenths the block read waits for the rest of a block.
  unsigned BlockReadTenths() const { return speed_ == 300 ? 600 : 320; }

  // Console check: reads one pending keystroke. ESC returns true (a request
  // to cancel); Alt-H lowers DTR at once and returns false; other keys are
  // read and ignored. A cancelling signal (see signals.h) reads as ESC.
  bool ConsoleCheck();
  // Reads every pending keystroke; true when one of them was ESC.
  bool ConsoleCheckAll();
  void SetKeyPoll(KeyPoll poll) { keys_ = std::move(poll); }

  // The descriptors the line runs over (to tell the line from the console).
  virtual std::vector<int> Descriptors() const { return {}; }

 protected:
  unsigned speed_ = 0;

 private:
  bool HandleKey(std::uint16_t key);
  KeyPoll keys_;
};

// ---- Line kinds ------------------------------------------------------------

enum class LineKind { kSerial, kStdio, kSocket, kTcpConnect };

// How port n of the request reaches the caller (see README, VNTX_PORT_<n>).
struct LineSetting {
  LineKind kind = LineKind::kSerial;
  std::string device;     // serial: device path
  int fd = -1;            // socket: inherited descriptor
  std::string host;       // tcp connect
  std::string service;    // tcp connect: port
  bool telnet = false;    // telnet byte handling on the line
  bool local = false;     // serial: ignore modem control (carrier always on)
};

// Parses a setting text ("stdio,telnet", "/dev/ttyUSB0,local", "fd:3",
// "tcp:host:port,telnet", "serial:/dev/ttyS1"). Nothing on bad text.
std::optional<LineSetting> ParseLineSetting(const std::string& text);
// The setting for 1-based port n: VNTX_PORT_<n> when set, else /dev/ttyS<n-1>.
// Nothing when the variable holds bad text.
std::optional<LineSetting> LineSettingForPort(int port);

// Opens the line a setting names; throws DosError when it cannot.
std::unique_ptr<Line> OpenLine(const LineSetting& setting);

// A line over a pair of descriptors (in may equal out). `serial` enables the
// terminal operations (modem lines, break, flush, flow control);
// `local` ignores DCD. The descriptors are not closed unless `owns`.
struct FdLineOptions {
  bool serial = false;
  bool local = false;
  bool telnet = false;
  bool owns = false;
};
std::unique_ptr<Line> MakeFdLine(int inFd, int outFd, FdLineOptions options);

}  // namespace vntx::transfer
