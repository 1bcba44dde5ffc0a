/*
 * Turns Zmodem headers and data subpackets into escaped, CRC-protected bytes on a Line, and parses
 * them back. On the way out, Encoder produces the bytes, they collect in obuf_, and Flush hands
 * them to the line. On the way in, the readers take bytes from ibuf_, and Fill reloads it when it
 * runs dry, flushing pending output first so that both ends never wait for each other.
 * ReceiveHeader must run before ReceiveSubpacket, because the header's format sets rxCrc32 and
 * with it the CRC length of the data that follow. Lost carrier and console cancel are kept as
 * flags and reach callers as kAborted.
 */
#include "wire.h"

#include <algorithm>
#include <cstring>
#include <thread>
#include <utility>

#include "crc.h"
#include "escape.h"
#include "platform/clock.h"

namespace vntx::transfer::zmodem {
namespace {

constexpr char kHexDigits[] = "0123456789abcdef";

void PutHex(std::uint8_t b, std::string& out) {
  out.push_back(kHexDigits[b >> 4]);
  out.push_back(kHexDigits[b & 0x0F]);
}

}  // namespace

// Low byte first: position 0x00012345 is stored as 45 23 01 00, whatever the byte order of the
// machine.
void PutPosition(std::uint32_t pos, std::uint8_t hdr[4]) {
  for (int i = 0; i < 4; ++i) hdr[i] = static_cast<std::uint8_t>(pos >> (8 * i));
}

std::uint32_t GetPosition(const std::uint8_t hdr[4]) {
  return static_cast<std::uint32_t>(hdr[0]) | static_cast<std::uint32_t>(hdr[1]) << 8 |
         static_cast<std::uint32_t>(hdr[2]) << 16 | static_cast<std::uint32_t>(hdr[3]) << 24;
}

// ---- Encoder -----------------------------------------------------------------

void Encoder::Escaped(std::uint8_t b, std::string& out) {
  if (NeedsEscape(escapeControls, b, last_)) {
    out.push_back(static_cast<char>(kZdle));
    // Flipping bit 6 moves the byte out of the control range: 0x18 goes out as 0x18 0x58, and
    // ReadEscaped flips it back. last_ then holds the byte as sent, not the original, because the
    // next escape decision depends on what is really on the wire.
    b ^= 0x40;
  }
  out.push_back(static_cast<char>(b));
  last_ = b;
}

void Encoder::EscapedBlock(const std::uint8_t* data, std::size_t n, std::string& out) {
  const std::size_t old = out.size();
  // Escaping at most doubles the data, so the string grows to the worst case first and is cut back
  // to the real end afterwards.
  out.resize(old + 2 * n);
  auto* base = reinterpret_cast<std::uint8_t*>(out.data());
  std::uint8_t* end = EscapeInto(data, n, base + old);
  out.resize(static_cast<std::size_t>(end - base));
}

std::uint8_t* Encoder::EscapeInto(const std::uint8_t* data, std::size_t n, std::uint8_t* dst) {
  return EscapeData(data, n, dst, escapeControls, last_);
}

void Encoder::HexHeader(int type, const std::uint8_t hdr[4], std::string& out) {
  out += "**";
  out.push_back(static_cast<char>(kZdle));
  out.push_back(static_cast<char>(kZhex));
  const auto t = static_cast<std::uint8_t>(type);
  // The CRC covers the five raw bytes, not their hex digits, and goes out high byte first. That
  // order lets the receiver run the CRC over all seven bytes and simply expect 0.
  std::uint16_t crc = Crc16Byte(0, t);
  PutHex(t, out);
  for (int i = 0; i < 4; ++i) {
    crc = Crc16Byte(crc, hdr[i]);
    PutHex(hdr[i], out);
  }
  PutHex(static_cast<std::uint8_t>(crc >> 8), out);
  PutHex(static_cast<std::uint8_t>(crc), out);
  out += "\r\n";
  // The bytes above were appended without Raw, so the last byte sent has to be recorded by hand
  // for the next escape decision.
  last_ = '\n';
  if (type != ZACK && type != ZFIN) Raw(kXon, out);
}

void Encoder::BinHeader(int type, const std::uint8_t hdr[4], bool crc32, std::string& out) {
  Raw(kZpad, out);
  Raw(kZdle, out);
  Raw(crc32 ? kZbin32 : kZbin, out);
  std::uint8_t bytes[5] = {static_cast<std::uint8_t>(type), hdr[0], hdr[1], hdr[2], hdr[3]};
  for (std::uint8_t b : bytes) Escaped(b, out);
  if (crc32) {
    // The 32-bit CRC is complemented and sent low byte first, the reverse of the 16-bit order
    // below. The receiver's residue check depends on both.
    std::uint32_t crc = ~Crc32Update(kCrc32Start, bytes, 5);
    for (int i = 0; i < 4; ++i) Escaped(static_cast<std::uint8_t>(crc >> (8 * i)), out);
  } else {
    std::uint16_t crc = Crc16Update(0, bytes, 5);
    Escaped(static_cast<std::uint8_t>(crc >> 8), out);
    Escaped(static_cast<std::uint8_t>(crc), out);
  }
}

void Encoder::Subpacket(const std::uint8_t* data, std::size_t n, std::uint8_t end, bool crc32,
                        std::string& out) {
  EscapedBlock(data, n, out);
  Raw(kZdle, out);
  Raw(end, out);
  if (crc32) {
    // The end character counts into the CRC after the data, but the ZDLE in front of it does not.
    // Data are counted before escaping.
    std::uint32_t crc = ~Crc32Byte(Crc32Update(kCrc32Start, data, n), end);
    for (int i = 0; i < 4; ++i) Escaped(static_cast<std::uint8_t>(crc >> (8 * i)), out);
  } else {
    std::uint16_t crc = Crc16Byte(Crc16Update(0, data, n), end);
    Escaped(static_cast<std::uint8_t>(crc >> 8), out);
    Escaped(static_cast<std::uint8_t>(crc), out);
  }
}

// ---- Wire: sending -----------------------------------------------------------

Wire::Wire(Line& line, Messages& messages) : line_(line), messages_(messages) {}

// Makes room only by flushing everything, so n must not exceed kOutSize.
void Wire::Reserve(std::size_t n) {
  if (olen_ + n > kOutSize) Flush();
}

void Wire::SendRaw(std::string_view bytes) {
  std::size_t i = 0;
  while (i < bytes.size()) {
    // Flushes only when the buffer is completely full, so at least one byte fits on every pass and
    // input larger than the buffer still goes through in pieces.
    Reserve(1);
    const std::size_t n = std::min(bytes.size() - i, kOutSize - olen_);
    std::memcpy(obuf_.data() + olen_, bytes.data() + i, n);
    olen_ += n;
    i += n;
  }
}

void Wire::Flush() {
  if (olen_ == 0) return;
  flushed_ = true;
  const std::size_t n = olen_;
  // Emptied before the write, so a short write cannot leave the same bytes queued for a second
  // try.
  olen_ = 0;
  if (line_.PortWriteBlock(obuf_.data(), n) < n) {
    // Carrier went while writing: what is left is dropped.
    writeAborted_ = true;
    carrierLost_ = true;
  }
}

void Wire::DropOutput() {
  olen_ = 0;
  line_.PortPurgeOutput();
}

void Wire::SendHexHeader(int type, std::uint32_t pos) {
  std::uint8_t h[4];
  PutPosition(pos, h);
  SendHexHeader(type, h);
}

void Wire::SendHexHeader(int type, const std::uint8_t h[4]) {
  std::string out;
  enc_.HexHeader(type, h, out);
  SendRaw(out);
  // A header goes out at once, since the peer may be waiting for it before it sends anything.
  Flush();
}

void Wire::SendBinHeader(int type, std::uint32_t pos) {
  std::uint8_t h[4];
  PutPosition(pos, h);
  SendBinHeader(type, h);
}

void Wire::SendBinHeader(int type, const std::uint8_t h[4]) {
  std::string out;
  enc_.BinHeader(type, h, txCrc32, out);
  SendRaw(out);
  Flush();
}

bool Wire::SendSubpacket(const std::uint8_t* data, std::size_t n, std::uint8_t end) {
  // Flush sets this again, so the return value also covers a flush made by Reserve in the middle
  // of the data.
  flushed_ = false;
  // The data escape straight into the output buffer in pieces that fit.
  std::size_t done = 0;
  while (done < n) {
    // With 64 bytes free, room is at least 32 and the loop always advances. Half the free space is
    // taken because each byte may become two: with 65000 bytes queued, 536 are free and at most
    // 268 data bytes go in. The encoder keeps last_ between pieces, so where the data are split
    // does not change the bytes sent.
    Reserve(64);
    const std::size_t room = (kOutSize - olen_) / 2;
    const std::size_t take = std::min(n - done, room);
    std::uint8_t* e = enc_.EscapeInto(data + done, take, obuf_.data() + olen_);
    olen_ = static_cast<std::size_t>(e - obuf_.data());
    done += take;
  }
  std::string tail;
  enc_.Raw(kZdle, tail);
  enc_.Raw(end, tail);
  if (txCrc32) {
    std::uint32_t crc = ~Crc32Byte(Crc32Update(kCrc32Start, data, n), end);
    for (int i = 0; i < 4; ++i) enc_.Escaped(static_cast<std::uint8_t>(crc >> (8 * i)), tail);
  } else {
    std::uint16_t crc = Crc16Byte(Crc16Update(0, data, n), end);
    enc_.Escaped(static_cast<std::uint8_t>(crc >> 8), tail);
    enc_.Escaped(static_cast<std::uint8_t>(crc), tail);
  }
  if (end == kZcrcw) enc_.Raw(kXon, tail);
  SendRaw(tail);
  // Streaming packets gather until 16384 bytes wait. From an empty buffer, 1024-byte packets with
  // a 32-bit CRC and nothing to escape take 1030 bytes each, so the sixteenth one triggers the
  // write.
  if (end != kZcrcg || olen_ >= kStreamFlush) Flush();
  return flushed_;
}

// ---- Wire: receiving -----------------------------------------------------------

bool Wire::Carrier() {
  // The loss is latched: nothing in this class clears it, so a carrier that comes back does not
  // revive the session.
  if (!line_.Carrier()) carrierLost_ = true;
  return !carrierLost_;
}

bool Wire::CarrierCheap() {
  if (carrierLost_) return false;
  const std::uint64_t now = MonotonicMs();
  // The answer may be up to 50 ms old. The limit starts at 0, so the first call really looks.
  if (now < nextCarrierMs_) return true;
  nextCarrierMs_ = now + 50;
  return Carrier();
}

bool Wire::ConsoleCancelled() {
  // The console is checked before the mark, so pending keys are still read after a cancel, while
  // the message appears only once.
  if (line_.ConsoleCheckAll() && !cancelMark_) {
    cancelMark_ = true;
    messages_.Info("Transfer cancelled from console", "");
  }
  return cancelMark_;
}

bool Wire::ConsoleCancelledCheap() {
  const std::uint64_t now = MonotonicMs();
  if (now < nextConsoleMs_) return cancelMark_;
  nextConsoleMs_ = now + 50;
  return ConsoleCancelled();
}

// Reloads ibuf_ from its start, so it may only be called when the buffer is used up. It returns
// the first new byte and leaves the rest for later reads, or gives kTimeout or kAborted.
int Wire::Fill(unsigned tenths) {
  // Nothing may wait in our output while we wait for an answer to it.
  Flush();
  const Deadline deadline = Deadline::In(tenths);
  // In the middle of a subpacket that streams in fast, the sender is still
  // writing: a short pause lets its writes collect into one large read
  // instead of a wake-up for each of them. A slow line (small reads) and
  // every place where an answer is due wait as before.
  bool pause = inData_ && lastFill_ >= kGulpMin;
  for (;;) {
    const std::size_t n = line_.PortReadAvailable(ibuf_.data(), kInSize);
    if (n > 0) {
      ipos_ = 1;
      iend_ = n;
      lastFill_ = n;
      return ibuf_[0];
    }
    // The exchange allows one pause per call; after it the line is read again before anything else
    // is checked.
    if (std::exchange(pause, false)) {
      std::this_thread::sleep_for(kGulpPause);
      continue;
    }
    // Console and carrier are looked at every 50 ms: a fast line empties
    // the buffer many thousand times a second.
    if (ConsoleCancelledCheap() || !CarrierCheap()) {
      CancelSequence();
      return kAborted;
    }
    // Checked after the read, so even a zero timeout picks up input that is already there.
    if (deadline.Expired()) return kTimeout;
    // Wake at least twice a second to look at the console and the carrier.
    line_.PortWaitInput(Deadline::Earlier(deadline, Deadline::AtMs(TimerNowMs() + 500)));
  }
}

int Wire::NextWaiting() {
  if (ipos_ < iend_) return ibuf_[ipos_++];
  const std::size_t n = line_.PortReadAvailable(ibuf_.data(), kInSize);
  if (n == 0) return -1;
  ipos_ = 1;
  iend_ = n;
  return ibuf_[0];
}

// Unlike Fill, this leaves the new bytes unread and sends no cancel sequence. False can mean
// timeout, cancel or lost carrier; the caller has to look at the flags to tell them apart.
bool Wire::WaitInput(unsigned tenths) {
  if (ipos_ < iend_) return true;
  Flush();
  const Deadline deadline = Deadline::In(tenths);
  for (;;) {
    const std::size_t n = line_.PortReadAvailable(ibuf_.data(), kInSize);
    if (n > 0) {
      ipos_ = 0;
      iend_ = n;
      return true;
    }
    if (!CarrierCheap() || ConsoleCancelledCheap() || deadline.Expired()) return false;
    line_.PortWaitInput(Deadline::Earlier(deadline, Deadline::AtMs(TimerNowMs() + 500)));
  }
}

bool Wire::InputWaiting() {
  if (ipos_ < iend_) return true;
  const std::size_t n = line_.PortReadAvailable(ibuf_.data(), kInSize);
  // Bytes are moved into our buffer but none is consumed; with n = 0 the buffer is simply empty.
  ipos_ = 0;
  iend_ = n;
  return n > 0;
}

void Wire::DrainUntilQuiet() {
  ClearInput();
  const Deadline limit = Deadline::In(30);
  while (!limit.Expired() && WaitInput(2)) ClearInput();
}

void Wire::ClearInput() {
  ipos_ = iend_ = 0;
  line_.PortPurgeInput();
}

int Wire::Read7() {
  for (;;) {
    int c = ReadPlain();
    // Negative results must leave before the mask, which would turn kTimeout (-2) into the
    // character 0x7E.
    if (c < 0) return c;
    c &= 0x7F;
    if (c != kXon && c != kXoff) return c;
  }
}

// Returns a data byte as 0..255, a subpacket end as kGotOr plus its character (0x168 for 'h'), or
// a negative result. Callers tell data from ends by the value 0xFF.
int Wire::ReadEscaped() {
  int c;
  // Flow-control bytes are always sent escaped; a plain one is the line's
  // XON after a header, not data.
  do c = ReadPlain();
  while (c >= 0 && IsFlowControl(static_cast<std::uint8_t>(c)));
  if (c != kZdle) return c;
  c = ReadPlain();
  // ZDLE and CAN are both 0x18, so two of the five have been read by now and three more complete
  // the run.
  if (c == kCan) {
    for (int i = 0; i < 3; ++i) {
      c = ReadPlain();
      if (c != kCan) return c;
    }
    return kGotCan;
  }
  if (c < 0) return c;
  switch (c) {
    // These two have their own codes because 'l' and 'm' lie outside the range that the bit 6 rule
    // accepts.
    case kZrub0: return 0x7F;
    case kZrub1: return 0xFF;
    case kZcrce:
    case kZcrcg:
    case kZcrcq:
    case kZcrcw: return kGotOr | c;
    default: break;
  }
  // Accepts 0x40-0x5F and 0xC0-0xDF only, so 0x58 gives 0x18 and 0xD1 gives 0x91. Anything else
  // after ZDLE is a damaged escape.
  if ((c & 0x60) == 0x40) return c ^ 0x40;
  return kError;
}

// Hunts for a header in three steps: kStart looks for a pad, kSplat skips further pads and expects
// ZDLE and a format letter, and kAfterCan counts CANs that may be a cancel.
int Wire::ReceiveHeader() {
  // A hostile or noisy line gets as many bytes of garbage as the connect
  // speed, then the reader gives up.
  int garbage = static_cast<int>(std::max(1u, line_.ConnectSpeed()));
  int cans = 5;
  enum class Step { kStart, kAfterCan, kSplat };
  Step step = Step::kStart;
  int c = 0;
  for (;;) {
    bool countGarbage = false;
    bool resetCans = false;
    switch (step) {
      case Step::kStart:
        c = Read7();
        if (c == kZpad) {
          step = Step::kSplat;
          continue;
        }
        if (c == kTimeout || c == kAborted) return c;
        if (c == kCan) {
          step = Step::kAfterCan;
          continue;
        }
        countGarbage = true;
        break;
      case Step::kAfterCan:
        // The count survives the return to kStart, so CANs are counted by both steps in turn: 4,
        // 3, 2, 1, and the fifth brings it to 0 and yields ZCAN.
        if (--cans <= 0) return ZCAN;
        c = ReadPlain(21);
        if (c == kTimeout) {
          // After 2.1 s of silence behind a CAN, another 20 s are allowed for input before giving
          // up. Only cancel or lost carrier sends the cancel sequence here; a plain timeout does
          // not.
          if (!WaitInput(200)) {
            if (!carrierLost_ && !cancelMark_) return kTimeout;
            CancelSequence();
            return kAborted;
          }
          step = Step::kStart;
          continue;
        }
        // 0x18 followed by 'k' is the end of a ZCRCW subpacket, after which the sender waits for
        // an answer. Returning now lets the caller respond instead of hunting on.
        if (c == kZcrcw) return kError;
        if (c == kAborted) return c;
        if (c == kCan) {
          if (--cans <= 0) return ZCAN;
          countGarbage = true;
          break;
        }
        step = Step::kSplat;
        continue;
      case Step::kSplat: {
        cans = 5;
        do c = Read7();
        while (c == kZpad);
        if (c == kTimeout || c == kAborted) return c;
        if (c != kZdle) {
          countGarbage = true;
          resetCans = true;
          break;
        }
        c = Read7();
        int r;
        if (c == kZbin32) {
          rxCrc32 = sawCrc32 = true;
          r = ReceiveBinHeader(true);
        } else if (c == kZbin) {
          rxCrc32 = false;
          r = ReceiveBinHeader(false);
        } else if (c == kZhex) {
          // Data after a hex header (a ZSINIT from a sender that escapes
          // everything, say) carries a 16-bit CRC.
          rxCrc32 = false;
          r = ReceiveHexHeader();
        } else if (c == kCan) {
          step = Step::kAfterCan;
          continue;
        } else if (c == kTimeout || c == kAborted) {
          return c;
        } else {
          countGarbage = true;
          resetCans = true;
          break;
        }
        // The upper bound matters because ReceiveBinHeader can pass on a subpacket end (0x100 and
        // above) met inside a header. Such results and errors leave rxPos as it was.
        if (r >= 0 && r < kGotOr) rxPos = GetPosition(hdr);
        return r;
      }
    }
    if (countGarbage) {
      // Starting from a connect speed of 9600, the 9600th piece of garbage ends the search.
      if (--garbage <= 0) return kError;
      if (resetCans && c != kCan) cans = 5;
      step = Step::kStart;
    }
  }
}

int Wire::ReceiveBinHeader(bool crc32) {
  std::uint8_t bytes[5];
  for (auto& b : bytes) {
    const int c = ReadEscaped();
    if (c < 0 || c > 0xFF) return c == kGotCan ? ZCAN : c;
    b = static_cast<std::uint8_t>(c);
  }
  bool good;
  if (crc32) {
    std::uint32_t crc = Crc32Update(kCrc32Start, bytes, 5);
    for (int i = 0; i < 4; ++i) {
      const int c = ReadEscaped();
      if (c < 0 || c > 0xFF) return c == kGotCan ? ZCAN : c;
      crc = Crc32Byte(crc, static_cast<std::uint8_t>(c));
    }
    // Running the CRC over the received CRC bytes as well leaves a fixed residue when all is
    // intact, so the sent value need not be assembled. The 16-bit form ends at 0.
    good = crc == kCrc32Residue;
  } else {
    std::uint16_t crc = Crc16Update(0, bytes, 5);
    for (int i = 0; i < 2; ++i) {
      const int c = ReadEscaped();
      if (c < 0 || c > 0xFF) return c == kGotCan ? ZCAN : c;
      crc = Crc16Byte(crc, static_cast<std::uint8_t>(c));
    }
    good = crc == 0;
  }
  if (!good) {
    messages_.Error("Header CRC error", std::to_string(*reportPos));
    return kError;
  }
  // hdr is overwritten only after the CRC matched; a bad header leaves the previous one in place.
  std::memcpy(hdr, bytes + 1, 4);
  return bytes[0];
}

// Two digits, high one first: "3f" gives 3 * 16 + 15 = 63. Only lower-case letters count; other
// characters give kError.
int Wire::ReadHexByte() {
  int v = 0;
  for (int i = 0; i < 2; ++i) {
    const int c = Read7();
    if (c < 0) return c;
    int d;
    if (c >= '0' && c <= '9') d = c - '0';
    else if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
    else return kError;
    v = v << 4 | d;
  }
  return v;
}

int Wire::ReceiveHexHeader() {
  std::uint8_t bytes[7];
  for (int i = 0; i < 7; ++i) {
    const int c = ReadHexByte();
    if (c < 0) {
      if (i > 0) messages_.Error("Header data timeout", "");
      return c;
    }
    bytes[i] = static_cast<std::uint8_t>(c);
  }
  if (Crc16Update(0, bytes, 7) != 0) return kError;
  // The CR LF after a hex header; old senders send only CR, some nothing.
  if (ReadPlain(21) == '\r') ReadPlain(21);
  std::memcpy(hdr, bytes + 1, 4);
  return bytes[0];
}

// On success *len is set and the end code returned. On every failure *len stays 0, though buf may
// already hold part of the data.
int Wire::ReceiveSubpacket(std::uint8_t* buf, std::size_t max, std::size_t* len) {
  std::size_t n = 0;
  *len = 0;
  int c;
  inData_ = true;
  for (;;) {
    // Plain bytes and simple escapes are decoded in one pass; the rest
    // (frame ends, flow control, a buffer boundary) take the byte reader.
    if (ipos_ < iend_) {
      const std::uint8_t* p = ibuf_.data() + ipos_;
      std::uint8_t* o = buf + n;
      DecodePlain(&p, ibuf_.data() + iend_, &o, buf + max);
      const auto took = static_cast<std::size_t>(p - (ibuf_.data() + ipos_));
      ipos_ += took;
      n = static_cast<std::size_t>(o - buf);
      // Another fast pass is worthwhile only after progress and with input and room left.
      // Otherwise ReadEscaped takes one step, which may also refill the buffer.
      if (took > 0 && ipos_ < iend_ && n < max) continue;
    }
    c = ReadEscaped();
    if (c >= 0 && c <= 0xFF) {
      // Checked only when a further data byte arrives, so a packet of exactly max bytes followed
      // by its end is accepted.
      if (n >= max) {
        inData_ = false;
        messages_.Error("Long data packet", "");
        return kError;
      }
      buf[n++] = static_cast<std::uint8_t>(c);
      continue;
    }
    break;
  }
  // Switched off before the CRC is read, because an answer may be due right after it and Fill
  // should no longer pause to collect bytes.
  inData_ = false;
  if (c > 0xFF) {
    const auto end = static_cast<std::uint8_t>(c & 0xFF);
    const int crcBytes = rxCrc32 ? 4 : 2;
    std::uint8_t crcIn[4];
    for (int i = 0; i < crcBytes; ++i) {
      const int b = ReadEscaped();
      if (b < 0 || b > 0xFF) {
        // A subpacket end inside the CRC is damage and becomes kError; negative results pass
        // through unchanged.
        c = b > 0xFF ? kError : b;
        goto failed;
      }
      crcIn[i] = static_cast<std::uint8_t>(b);
    }
    bool good;
    if (rxCrc32) {
      std::uint32_t crc = Crc32Byte(Crc32Update(kCrc32Start, buf, n), end);
      good = Crc32Update(crc, crcIn, 4) == kCrc32Residue;
    } else {
      std::uint16_t crc = Crc16Byte(Crc16Update(0, buf, n), end);
      good = Crc16Update(crc, crcIn, 2) == 0;
    }
    if (!good) {
      messages_.Error("Data CRC error", std::to_string(*reportPos));
      return kError;
    }
    *len = n;
    return c;
  }
failed:
  if (c == kGotCan) return ZCAN;
  if (c == kTimeout || c == kAborted) return c;
  // After a broken escape or end, the rest of the waiting input is thrown away. Timeouts and
  // aborts return before this, as does a plain CRC mismatch above.
  ClearInput();
  return c;
}

// ---- Wire: session -------------------------------------------------------------

void Wire::FlowNormal() {
  line_.PortFlowControl(kFlowRtsCts);
  line_.PortFlowControl(kFlowRtsCtsXonRecv);
}

void Wire::CancelSequence() {
  cancelSent_ = true;
  // Queued data go first, so the cancel is not stuck behind them. The bytes below bypass the
  // encoder and obuf_, since an escaped CAN would not count as a cancel.
  DropOutput();
  line_.PortFlowControl(kFlowRtsCts);
  // Each round sends ten CANs, twice the five that ReceiveHeader needs, then ten backspaces. The
  // second round is skipped once the carrier is gone.
  for (int round = 0; round < 2 && Carrier(); ++round) {
    if (round == 1) Delay(5);
    for (std::uint8_t sent : {kCan, std::uint8_t{0x08}}) {
      for (int i = 0; i < 10; ++i) {
        line_.PortSendByte(sent);
        Delay(1);
      }
    }
  }
  ClearInput();
  line_.PortFlowControl(kFlowRtsCtsXonSend);
}

void Wire::SendAttention(const std::uint8_t* attn, std::size_t n) {
  // Direct port writes would otherwise overtake bytes still waiting in obuf_.
  Flush();
  for (std::size_t i = 0; i < n && attn[i] != 0; ++i) {
    // 0xDE and 0xDD are commands, not data: the first pauses up to 2 s but ends early when input
    // arrives, the second sends a break.
    if (attn[i] == 0xDE) {
      WaitInput(20);
    } else if (attn[i] == 0xDD) {
      line_.PortBreak();
    } else {
      line_.PortSendByte(attn[i]);
    }
  }
  FlowNormal();
}

}  // namespace vntx::transfer::zmodem
