// The Zmodem wire: frame types, framing characters, headers and data
// subpackets, over the caller's line.
//
// Wire bytes are exactly what the peers expect; only the buffering in front
// of the line is ours, and it is generous (the line is a socket or a tty
// with kernel buffers, so big reads and writes cost least).
#pragma once

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "transfer/line.h"

namespace vntx::transfer::zmodem {

// Frame types.
enum FrameType : int {
  ZRQINIT = 0,
  ZRINIT = 1,
  ZSINIT = 2,
  ZACK = 3,
  ZFILE = 4,
  ZSKIP = 5,
  ZNAK = 6,
  ZABORT = 7,
  ZFIN = 8,
  ZRPOS = 9,
  ZDATA = 10,
  ZEOF = 11,
  ZFERR = 12,
  ZCRC = 13,
  ZCHALLENGE = 14,
  ZCOMPL = 15,
  ZCAN = 16,
};

// Framing characters.
inline constexpr std::uint8_t kZpad = '*';
inline constexpr std::uint8_t kZdle = 0x18;
inline constexpr std::uint8_t kCan = 0x18;
inline constexpr std::uint8_t kZbin = 'A';
inline constexpr std::uint8_t kZhex = 'B';
inline constexpr std::uint8_t kZbin32 = 'C';
inline constexpr std::uint8_t kZcrce = 'h';
inline constexpr std::uint8_t kZcrcg = 'i';
inline constexpr std::uint8_t kZcrcq = 'j';
inline constexpr std::uint8_t kZcrcw = 'k';
inline constexpr std::uint8_t kZrub0 = 'l';
inline constexpr std::uint8_t kZrub1 = 'm';
inline constexpr std::uint8_t kXon = 0x11;
inline constexpr std::uint8_t kXoff = 0x13;

// ZRINIT capability flags (ZF0, the fourth header byte).
inline constexpr std::uint8_t kCanFdx = 0x01;
inline constexpr std::uint8_t kCanOvio = 0x02;
inline constexpr std::uint8_t kCanFc32 = 0x20;
inline constexpr std::uint8_t kEscCtl = 0x40;

// Results of the readers besides bytes (0..255) and frame types.
inline constexpr int kError = -1;
inline constexpr int kTimeout = -2;
inline constexpr int kAborted = -3;  // carrier lost or cancelled at the console
inline constexpr int kGotCan = -4;   // five CAN in a row inside escaped data
// A subpacket end: kGotOr | end character.
inline constexpr int kGotOr = 0x100;
inline constexpr int kGotCrcE = kGotOr | kZcrce;
inline constexpr int kGotCrcG = kGotOr | kZcrcg;
inline constexpr int kGotCrcQ = kGotOr | kZcrcq;
inline constexpr int kGotCrcW = kGotOr | kZcrcw;

// Where the wire reports its messages.
class Messages {
 public:
  virtual ~Messages() = default;
  virtual void Info(std::string_view first, std::string_view second) = 0;
  virtual void Error(std::string_view first, std::string_view second) = 0;
};

// Messages that go nowhere: a wire driven where nobody watches (tests,
// fuzzing).
class NoMessages : public Messages {
 public:
  void Info(std::string_view, std::string_view) override {}
  void Error(std::string_view, std::string_view) override {}
};

// Builds wire bytes. Kept apart from the line so that tests can look at
// the exact bytes; `lastSent` carries the state of the CR rule.
class Encoder {
 public:
  // Appends one escaped byte.
  void Escaped(std::uint8_t b, std::string& out);
  void EscapedBlock(const std::uint8_t* data, std::size_t n, std::string& out);
  void Raw(std::uint8_t b, std::string& out) {
    out.push_back(static_cast<char>(b));
    last_ = b;
  }
  // Whole frames.
  void HexHeader(int type, const std::uint8_t hdr[4], std::string& out);
  void BinHeader(int type, const std::uint8_t hdr[4], bool crc32, std::string& out);
  void Subpacket(const std::uint8_t* data, std::size_t n, std::uint8_t end, bool crc32,
                 std::string& out);
  // Escaped bytes straight into a raw buffer with room for 2 n; returns the
  // end. The hot path of the sender.
  std::uint8_t* EscapeInto(const std::uint8_t* data, std::size_t n, std::uint8_t* dst);
  std::uint8_t lastSent() const { return last_; }
  void Reset() { last_ = 0; }
  // Escape every control character (00h-1Fh, 80h-9Fh) as well.
  bool escapeControls = false;

 private:
  std::uint8_t last_ = 0;
};

void PutPosition(std::uint32_t pos, std::uint8_t hdr[4]);
std::uint32_t GetPosition(const std::uint8_t hdr[4]);

class Wire {
 public:
  Wire(Line& line, Messages& messages);

  Line& line() { return line_; }

  // ---- sending
  void SendHexHeader(int type, std::uint32_t pos);
  void SendHexHeader(int type, const std::uint8_t hdr[4]);
  void SendBinHeader(int type, std::uint32_t pos);
  void SendBinHeader(int type, const std::uint8_t hdr[4]);
  // A data subpacket. A ZCRCG subpacket may stay in the output buffer
  // (streaming); every other end flushes, and ZCRCW adds an XON. True when
  // bytes went to the line.
  bool SendSubpacket(const std::uint8_t* data, std::size_t n, std::uint8_t end);
  void SendRaw(std::string_view bytes);
  void Flush();
  // PortPurgeOutput and our own output buffer.
  void DropOutput();
  bool txCrc32 = false;  // binary headers and subpackets we send
  void SetEscapeControls(bool on) { enc_.escapeControls = on; }

  // ---- receiving
  // The per-byte timeout of the current phase, in tenths (base + 4.0 s).
  void SetBaseTenths(unsigned base) { byteTenths_ = base + 40; }
  void SetByteTenths(unsigned tenths) { byteTenths_ = tenths; }
  unsigned byteTenths() const { return byteTenths_; }
  int ReadPlain() { return ipos_ < iend_ ? ibuf_[ipos_++] : Fill(byteTenths_); }
  int ReadPlain(unsigned tenths) { return ipos_ < iend_ ? ibuf_[ipos_++] : Fill(tenths); }
  int Read7();
  int ReadEscaped();
  // A header: its type, ZCAN, or kError / kTimeout / kAborted.
  int ReceiveHeader();
  // A subpacket of at most `max` bytes: the end (kGotCrcE..W), ZCAN, or
  // kError / kTimeout / kAborted.
  int ReceiveSubpacket(std::uint8_t* buf, std::size_t max, std::size_t* len);
  // The next byte already waiting (buffered or at the line), or -1.
  int NextWaiting();
  // Waits up to `tenths` for any input: true when some came.
  bool WaitInput(unsigned tenths);
  // True when input is waiting; nothing is taken.
  bool InputWaiting();
  // Our input buffer and PortPurgeInput.
  void ClearInput();
  // Throws input away until the line has been quiet for 0.2 s (at most
  // 3 s). A receiver that lost our stream asks again for every stretch of
  // garbage it reads, and on a line with deep buffers (a socket) that is a
  // burst of requests for one position: they all went out before our
  // answer arrived and must not each restart the stream.
  void DrainUntilQuiet();
  // Only our input buffer.
  void ClearInputBuffer() { ipos_ = iend_ = 0; }
  bool rxCrc32 = false;        // the last binary header's CRC kind
  bool sawCrc32 = false;       // any header with a 32-bit CRC came
  std::uint8_t hdr[4] = {};    // data bytes of the last header
  std::uint32_t rxPos = 0;     // the same as a position
  // The position header messages name: the last received position unless
  // the sender sets its send position here.
  const std::uint32_t* reportPos = &rxPos;

  // ---- session
  void CancelSequence();
  // Sends an attention string (up to its first 00h).
  void SendAttention(const std::uint8_t* attn, std::size_t n);
  // Flow control F2h then FAh.
  void FlowNormal();
  // Reads all pending keys; an ESC shows the cancel message once and sets
  // the mark. True while the mark is set.
  bool ConsoleCancelled();
  // Same, at most every 50 ms (inner loops).
  bool ConsoleCancelledCheap();
  void ClearCancelMark() {
    cancelMark_ = false;
    cancelSent_ = false;
  }
  bool carrierLost() const { return carrierLost_; }
  // The cancel sequence went out since the last Clear; not sent twice.
  bool cancelSent() const { return cancelSent_; }
  // Carrier was lost while the output buffer was written.
  bool writeAborted() const { return writeAborted_; }
  bool Carrier();
  // Same, looked at no more than every 50 ms (inner loops; a lost carrier
  // also shows as a failed write).
  bool CarrierCheap();

  Messages& messages() { return messages_; }

 private:
  int Fill(unsigned tenths);
  int ReadHexByte();
  int ReceiveBinHeader(bool crc32);
  int ReceiveHexHeader();
  void Reserve(std::size_t n);
  void PutByte(std::uint8_t b) { obuf_[olen_++] = b; }

  Line& line_;
  Messages& messages_;
  Encoder enc_;
  unsigned byteTenths_ = 140;

  static constexpr std::size_t kInSize = 1 << 16;
  static constexpr std::size_t kOutSize = 1 << 16;
  // ZCRCG subpackets collect until this much waits, then go out.
  static constexpr std::size_t kStreamFlush = 1 << 14;
  std::array<std::uint8_t, kInSize> ibuf_{};
  std::size_t ipos_ = 0;
  std::size_t iend_ = 0;
  std::array<std::uint8_t, kOutSize> obuf_{};
  std::size_t olen_ = 0;

  // Input pacing: true while the data of a subpacket come in (no answer
  // is due before its end), and the size of the last read.
  bool inData_ = false;
  std::size_t lastFill_ = 0;
  // A read at least this large says the line is fast (a serial line hands
  // over a few bytes per read).
  static constexpr std::size_t kGulpMin = 512;
  // How long a dry buffer waits for more before it polls: at 100 MB/s
  // about 10 KB arrive meanwhile.
  static constexpr std::chrono::microseconds kGulpPause{100};

  bool cancelMark_ = false;
  bool carrierLost_ = false;
  bool writeAborted_ = false;
  bool cancelSent_ = false;
  std::uint64_t nextConsoleMs_ = 0;
  std::uint64_t nextCarrierMs_ = 0;
  bool flushed_ = false;
};

}  // namespace vntx::transfer::zmodem
