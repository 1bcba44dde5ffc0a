#include "escape.h"

#include <array>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "wire.h"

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

}  // namespace

// The receiver's hot path: one pass, no call per byte.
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

bool NeedsEscape(bool controls, std::uint8_t b, std::uint8_t last) {
  const std::uint8_t e = (controls ? kEscapeCtl : kEscape)[b];
  return e == 1 || (e == 2 && (last & 0x7F) == 0x40);
}

std::uint8_t* EscapeData(const std::uint8_t* data, std::size_t n, std::uint8_t* dst, bool controls,
                         std::uint8_t& last) {
  const std::uint8_t* p = data;
  const std::uint8_t* const end = data + n;
#if defined(__SSE2__)
  // The destination has room for two bytes per input byte, and 128 input
  // bytes ahead leave room for every store of a block.
  while (end - p >= kBlockAhead) {
    dst = EscapeBlock(p, dst, controls, last);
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
    for (std::size_t b = 0; b < r; b += 64) o = EscapeBlock(in + b, o, controls, last);
    const std::size_t pad = (r + 63) / 64 * 64 - r;
    const auto len = static_cast<std::size_t>(o - out) - pad;
    std::memcpy(dst, out, len);
    dst += len;
    last = out[len - 1];
  }
#else
  while (p < end) {
    std::uint8_t b = *p++;
    if (NeedsEscape(controls, b, last)) {
      *dst++ = kZdle;
      b ^= 0x40;
    }
    *dst++ = b;
    last = b;
  }
#endif
  return dst;
}

}  // namespace vntx::transfer::zmodem
