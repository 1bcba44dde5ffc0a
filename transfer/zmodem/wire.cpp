#include "wire.h"

#include <algorithm>
#include <cstring>
#include <thread>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "crc.h"
#include "platform/clock.h"

namespace vntx::transfer::zmodem {
namespace {

// 1: always escaped; 2: escaped after 40h or C0h (the "@ CR" of old modems).
constexpr std::array<std::uint8_t, 256> MakeEscapeTable() {
  std::array<std::uint8_t, 256> t{};
  for (int b : {0x10, 0x11, 0x13, 0x18, 0x90, 0x91, 0x93}) t[static_cast<std::size_t>(b)] = 1;
  t[0x0D] = 2;
  t[0x8D] = 2;
  return t;
}
constexpr auto kEscape = MakeEscapeTable();

// The same for a peer that asks for every control character escaped.
constexpr std::array<std::uint8_t, 256> MakeControlEscapeTable() {
  std::array<std::uint8_t, 256> t = MakeEscapeTable();
  for (std::size_t b = 0; b < 256; ++b)
    if ((b & 0x60) == 0) t[b] = 1;
  return t;
}
constexpr auto kEscapeCtl = MakeControlEscapeTable();

// What the data reader must look at: 1 for ZDLE, 2 for XON and XOFF.
constexpr std::array<std::uint8_t, 256> MakeSpecialTable() {
  std::array<std::uint8_t, 256> t{};
  t[0x18] = 1;
  for (int b : {0x11, 0x13, 0x91, 0x93}) t[static_cast<std::size_t>(b)] = 2;
  return t;
}
constexpr auto kSpecial = MakeSpecialTable();

constexpr char kHexDigits[] = "0123456789abcdef";

#if defined(__SSE2__)
// Block helpers: 64 input bytes at a time, one bit per byte. The callers
// keep 128 bytes of input (and of output room) ahead, so that the copies,
// which always move 64 bytes whatever the length of the run, stay inside
// the buffers; a fixed copy costs less than a branch that guesses wrong.
constexpr std::ptrdiff_t kBlockAhead = 128;

inline __m128i Load16(const std::uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }

// Copies a run of at most 64 bytes (and whatever follows it, up to 64).
inline void CopyRun(const std::uint8_t* from, std::uint8_t* to) {
  const __m128i a = Load16(from), b = Load16(from + 16), c = Load16(from + 32), d = Load16(from + 48);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(to), a);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(to + 16), b);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(to + 32), c);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(to + 48), d);
}

inline std::uint64_t Movemask64(const __m128i v[4]) {
  std::uint64_t m = 0;
#pragma GCC unroll 4
  for (int j = 0; j < 4; ++j) m |= static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(v[j]))) << (16 * j);
  return m;
}

// The bytes of the block that go out escaped, given the byte sent before
// it. Without the control table: the seven always-escaped bytes, and CR
// (either parity) right after "@" (either parity); "@" itself is never
// escaped then, so the byte before is the input byte before.
inline std::uint64_t EscapeMask64(const std::uint8_t* p, bool controls, std::uint8_t last) {
  __m128i always[4];
  __m128i cr[4];
  __m128i at[4];
#pragma GCC unroll 4
  for (int j = 0; j < 4; ++j) {
    const __m128i w = Load16(p + 16 * j);
    if (controls) {
      always[j] = _mm_cmpeq_epi8(_mm_and_si128(w, _mm_set1_epi8(0x60)), _mm_setzero_si128());
      continue;
    }
    const __m128i low = _mm_and_si128(w, _mm_set1_epi8(0x7F));
    always[j] = _mm_or_si128(
        _mm_or_si128(_mm_cmpeq_epi8(low, _mm_set1_epi8(0x10)), _mm_cmpeq_epi8(low, _mm_set1_epi8(0x11))),
        _mm_or_si128(_mm_cmpeq_epi8(low, _mm_set1_epi8(0x13)), _mm_cmpeq_epi8(w, _mm_set1_epi8(0x18))));
    cr[j] = _mm_cmpeq_epi8(low, _mm_set1_epi8(0x0D));
    at[j] = _mm_cmpeq_epi8(low, _mm_set1_epi8(0x40));
  }
  if (controls) return Movemask64(always);
  const std::uint64_t afterAt = Movemask64(at) << 1 | ((last & 0x7F) == 0x40 ? 1u : 0u);
  return Movemask64(always) | (Movemask64(cr) & afterAt);
}

// Escapes one block: the runs between escaped bytes go out sixteen at a
// time. p has 128 bytes readable, dst 192 bytes of room; `last` is the byte
// sent before the block and after it.
inline std::uint8_t* EscapeBlock(const std::uint8_t* p, std::uint8_t* dst, bool controls, std::uint8_t& last) {
  const std::uint64_t hits = EscapeMask64(p, controls, last);
  std::uint64_t m = hits;
  std::size_t start = 0;
  while (m != 0) {
    const auto k = static_cast<std::size_t>(__builtin_ctzll(m));
    m &= m - 1;
    CopyRun(p + start, dst);
    dst += k - start;
    *dst++ = kZdle;
    *dst++ = static_cast<std::uint8_t>(p[k] ^ 0x40);
    start = k + 1;
  }
  CopyRun(p + start, dst);
  dst += 64 - start;
  last = (hits >> 63) != 0 ? static_cast<std::uint8_t>(p[63] ^ 0x40) : p[63];
  return dst;
}

// The bytes of the block the data reader must look at: ZDLE, XON, XOFF.
inline std::uint64_t SpecialMask64(const std::uint8_t* p) {
  __m128i hit[4];
#pragma GCC unroll 4
  for (int j = 0; j < 4; ++j) {
    const __m128i w = Load16(p + 16 * j);
    const __m128i low = _mm_and_si128(w, _mm_set1_epi8(0x7F));
    hit[j] = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(low, _mm_set1_epi8(0x11)), _mm_cmpeq_epi8(low, _mm_set1_epi8(0x13))),
                          _mm_cmpeq_epi8(w, _mm_set1_epi8(0x18)));
  }
  return Movemask64(hit);
}

// Decodes whole blocks while they hold only plain bytes and simple escapes;
// stops at the first other special byte, near the end of the input or of
// the output room.
void DecodeBlocks(const std::uint8_t** in, const std::uint8_t* end, std::uint8_t** out, std::uint8_t* outEnd) {
  const std::uint8_t* p = *in;
  std::uint8_t* o = *out;
  while (end - p >= kBlockAhead && outEnd - o >= kBlockAhead) {
    std::uint64_t m = SpecialMask64(p);
    std::size_t start = 0;
    bool stop = false;
    while (m != 0) {
      const auto k = static_cast<std::size_t>(__builtin_ctzll(m));
      m &= m - 1;
      if (k < start) continue;
      CopyRun(p + start, o);
      o += k - start;
      if (p[k] != kZdle || (p[k + 1] & 0x60) != 0x40) {
        p += k;
        stop = true;
        break;
      }
      *o++ = static_cast<std::uint8_t>(p[k + 1] ^ 0x40);
      start = k + 2;
    }
    if (stop) break;
    if (start < 64) {
      CopyRun(p + start, o);
      o += 64 - start;
      start = 64;
    }
    p += start;
  }
  *in = p;
  *out = o;
}
#endif

// Decodes data from [*in, end) into [*out, outEnd) while the bytes are plain
// or simple escapes (ZDLE and a byte 40h-5Fh or C0h-DFh, the way every
// escaped data byte travels); stops before anything else (a frame end, a
// flow-control byte, a ZDLE whose partner has not arrived yet) and when the
// output is full. The receiver's hot path: one pass, no call per byte.
void DecodePlain(const std::uint8_t** in, const std::uint8_t* end, std::uint8_t** out, std::uint8_t* outEnd) {
#if defined(__SSE2__)
  DecodeBlocks(in, end, out, outEnd);
#endif
  const std::uint8_t* p = *in;
  std::uint8_t* o = *out;
  while (p < end && o < outEnd) {
#if defined(__SSE2__)
    if (end - p >= 16 && outEnd - o >= 16) {
      // Sixteen at a time: with the high bits cleared, a byte needs a look
      // when it is 11h, 13h or 18h.
      const __m128i w = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
      const __m128i low = _mm_and_si128(w, _mm_set1_epi8(0x7F));
      const __m128i hit = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(low, _mm_set1_epi8(0x11)),
                                                    _mm_cmpeq_epi8(low, _mm_set1_epi8(0x13))),
                                       _mm_cmpeq_epi8(low, _mm_set1_epi8(0x18)));
      const unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(hit));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(o), w);
      if (mask == 0) {
        p += 16;
        o += 16;
        continue;
      }
      const int k = __builtin_ctz(mask);
      p += k;
      o += k;
    }
#endif
    const std::uint8_t b = *p;
    if (kSpecial[b] == 0) {
      *o++ = b;
      ++p;
      continue;
    }
    if (b != kZdle || end - p < 2 || (p[1] & 0x60) != 0x40) break;
    *o++ = static_cast<std::uint8_t>(p[1] ^ 0x40);
    p += 2;
  }
  *in = p;
  *out = o;
}


bool NeedsEscape(const std::array<std::uint8_t, 256>& table, std::uint8_t b, std::uint8_t last) {
  const std::uint8_t e = table[b];
  return e == 1 || (e == 2 && (last & 0x7F) == 0x40);
}

void PutHex(std::uint8_t b, std::string& out) {
  out.push_back(kHexDigits[b >> 4]);
  out.push_back(kHexDigits[b & 0x0F]);
}

}  // namespace

void PutPosition(std::uint32_t pos, std::uint8_t hdr[4]) {
  for (int i = 0; i < 4; ++i) hdr[i] = static_cast<std::uint8_t>(pos >> (8 * i));
}

std::uint32_t GetPosition(const std::uint8_t hdr[4]) {
  return static_cast<std::uint32_t>(hdr[0]) | static_cast<std::uint32_t>(hdr[1]) << 8 |
         static_cast<std::uint32_t>(hdr[2]) << 16 | static_cast<std::uint32_t>(hdr[3]) << 24;
}

// ---- Encoder -----------------------------------------------------------------

void Encoder::Escaped(std::uint8_t b, std::string& out) {
  if (NeedsEscape(escapeControls ? kEscapeCtl : kEscape, b, last_)) {
    out.push_back(static_cast<char>(kZdle));
    b ^= 0x40;
  }
  out.push_back(static_cast<char>(b));
  last_ = b;
}

void Encoder::EscapedBlock(const std::uint8_t* data, std::size_t n, std::string& out) {
  const std::size_t old = out.size();
  out.resize(old + 2 * n);
  auto* base = reinterpret_cast<std::uint8_t*>(out.data());
  std::uint8_t* end = EscapeInto(data, n, base + old);
  out.resize(static_cast<std::size_t>(end - base));
}

std::uint8_t* Encoder::EscapeInto(const std::uint8_t* data, std::size_t n, std::uint8_t* dst) {
  std::uint8_t last = last_;
  const std::uint8_t* p = data;
  const std::uint8_t* const end = data + n;
#if defined(__SSE2__)
  // The destination has room for two bytes per input byte, and 128 input
  // bytes ahead leave room for every store of a block.
  while (end - p >= kBlockAhead) {
    dst = EscapeBlock(p, dst, escapeControls, last);
    p += 64;
  }
  if (p < end) {
    // The last bytes go through the same blocks from a copy padded with
    // "A", which is never escaped nor changes the rule for the byte after
    // it; what the padding became is cut off.
    std::uint8_t in[2 * kBlockAhead];
    std::uint8_t out[4 * kBlockAhead];
    const auto r = static_cast<std::size_t>(end - p);
    std::memcpy(in, p, r);
    std::memset(in + r, 'A', sizeof in - r);
    std::uint8_t* o = out;
    for (std::size_t b = 0; b < r; b += 64) o = EscapeBlock(in + b, o, escapeControls, last);
    const std::size_t pad = (r + 63) / 64 * 64 - r;
    const auto len = static_cast<std::size_t>(o - out) - pad;
    std::memcpy(dst, out, len);
    dst += len;
    last = out[len - 1];
  }
#else
  const auto& table = escapeControls ? kEscapeCtl : kEscape;
  while (p < end) {
    std::uint8_t b = *p++;
    if (table[b] != 0 && NeedsEscape(table, b, last)) {
      *dst++ = kZdle;
      b ^= 0x40;
    }
    *dst++ = b;
    last = b;
  }
#endif
  last_ = last;
  return dst;
}

void Encoder::HexHeader(int type, const std::uint8_t hdr[4], std::string& out) {
  out += "**";
  out.push_back(static_cast<char>(kZdle));
  out.push_back(static_cast<char>(kZhex));
  const auto t = static_cast<std::uint8_t>(type);
  std::uint16_t crc = Crc16Byte(0, t);
  PutHex(t, out);
  for (int i = 0; i < 4; ++i) {
    crc = Crc16Byte(crc, hdr[i]);
    PutHex(hdr[i], out);
  }
  PutHex(static_cast<std::uint8_t>(crc >> 8), out);
  PutHex(static_cast<std::uint8_t>(crc), out);
  out += "\r\n";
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

void Wire::Reserve(std::size_t n) {
  if (olen_ + n > kOutSize) Flush();
}

void Wire::SendRaw(std::string_view bytes) {
  std::size_t i = 0;
  while (i < bytes.size()) {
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
  flushed_ = false;
  // The data escape straight into the output buffer in pieces that fit.
  std::size_t done = 0;
  while (done < n) {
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
  if (end != kZcrcg || olen_ >= kStreamFlush) Flush();
  return flushed_;
}

// ---- Wire: receiving -----------------------------------------------------------

bool Wire::Carrier() {
  if (!line_.Carrier()) carrierLost_ = true;
  return !carrierLost_;
}

bool Wire::CarrierCheap() {
  if (carrierLost_) return false;
  const std::uint64_t now = MonotonicMs();
  if (now < nextCarrierMs_) return true;
  nextCarrierMs_ = now + 50;
  return Carrier();
}

bool Wire::ConsoleCancelled() {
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
    if (c < 0) return c;
    c &= 0x7F;
    if (c != kXon && c != kXoff) return c;
  }
}

int Wire::ReadEscaped() {
  int c;
  // Flow-control bytes are always sent escaped; a plain one is the line's
  // XON after a header, not data.
  do c = ReadPlain();
  while (c >= 0 && kSpecial[c] == 2);
  if (c != kZdle) return c;
  c = ReadPlain();
  if (c == kCan) {
    for (int i = 0; i < 3; ++i) {
      c = ReadPlain();
      if (c != kCan) return c;
    }
    return kGotCan;
  }
  if (c < 0) return c;
  switch (c) {
    case kZrub0: return 0x7F;
    case kZrub1: return 0xFF;
    case kZcrce:
    case kZcrcg:
    case kZcrcq:
    case kZcrcw: return kGotOr | c;
    default: break;
  }
  if ((c & 0x60) == 0x40) return c ^ 0x40;
  return kError;
}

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
        if (--cans <= 0) return ZCAN;
        c = ReadPlain(21);
        if (c == kTimeout) {
          if (!WaitInput(200)) {
            if (!carrierLost_ && !cancelMark_) return kTimeout;
            CancelSequence();
            return kAborted;
          }
          step = Step::kStart;
          continue;
        }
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
        if (r >= 0 && r < kGotOr) rxPos = GetPosition(hdr);
        return r;
      }
    }
    if (countGarbage) {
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
  std::memcpy(hdr, bytes + 1, 4);
  return bytes[0];
}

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
      if (took > 0 && ipos_ < iend_ && n < max) continue;
    }
    c = ReadEscaped();
    if (c >= 0 && c <= 0xFF) {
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
  inData_ = false;
  if (c > 0xFF) {
    const auto end = static_cast<std::uint8_t>(c & 0xFF);
    const int crcBytes = rxCrc32 ? 4 : 2;
    std::uint8_t crcIn[4];
    for (int i = 0; i < crcBytes; ++i) {
      const int b = ReadEscaped();
      if (b < 0 || b > 0xFF) {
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
  DropOutput();
  line_.PortFlowControl(kFlowRtsCts);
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
  Flush();
  for (std::size_t i = 0; i < n && attn[i] != 0; ++i) {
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
