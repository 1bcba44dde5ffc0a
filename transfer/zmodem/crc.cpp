#include "crc.h"

#include <array>
#include <cstring>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define VNTX_CRC32_CLMUL 1
#include <emmintrin.h>
#include <wmmintrin.h>
#endif

namespace vntx::transfer::zmodem {
namespace {

// Eight tables: table k advances a byte that still has k bytes to travel,
// so eight input bytes cost eight look-ups and no loop-carried shifts.
using Crc32Tables = std::array<std::array<std::uint32_t, 256>, 8>;
constexpr Crc32Tables MakeCrc32Tables() {
  Crc32Tables t{};
  for (std::uint32_t i = 0; i < 256; ++i) {
    std::uint32_t c = i;
    for (int k = 0; k < 8; ++k) c = (c & 1) ? (0xEDB88320u ^ (c >> 1)) : (c >> 1);
    t[0][i] = c;
  }
  for (std::uint32_t i = 0; i < 256; ++i)
    for (int k = 1; k < 8; ++k) t[k][i] = (t[k - 1][i] >> 8) ^ t[0][t[k - 1][i] & 0xFF];
  return t;
}

constexpr Crc32Tables kCrc32 = MakeCrc32Tables();

std::uint32_t Crc32Tables8(std::uint32_t crc, const std::uint8_t* data, std::size_t len) {
  while (len >= 8) {
    std::uint32_t lo;
    std::uint32_t hi;
    std::memcpy(&lo, data, 4);
    std::memcpy(&hi, data + 4, 4);
#if __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
    lo = __builtin_bswap32(lo);
    hi = __builtin_bswap32(hi);
#endif
    lo ^= crc;
    crc = kCrc32[7][lo & 0xFF] ^ kCrc32[6][(lo >> 8) & 0xFF] ^ kCrc32[5][(lo >> 16) & 0xFF] ^
          kCrc32[4][lo >> 24] ^ kCrc32[3][hi & 0xFF] ^ kCrc32[2][(hi >> 8) & 0xFF] ^
          kCrc32[1][(hi >> 16) & 0xFF] ^ kCrc32[0][hi >> 24];
    data += 8;
    len -= 8;
  }
  while (len--) crc = kCrc32[0][(crc ^ *data++) & 0xFF] ^ (crc >> 8);
  return crc;
}

#if defined(VNTX_CRC32_CLMUL)
// Carry-less multiplication folds 64 bytes at a time into four 128-bit
// remainders, then one, then 32 bits (Barrett reduction). The register and
// the data are bit-reflected, so every constant is the reflected remainder
// of a power of x modulo the generator, shifted left once (the product of
// two reflected numbers comes out one place short).
constexpr std::uint64_t kGenerator = 0x104C11DB7u;  // x^32 + ... + 1, not reflected

// x^n mod the generator.
constexpr std::uint32_t PowerMod(unsigned n) {
  std::uint64_t r = 1;
  for (unsigned i = 0; i < n; ++i) {
    r <<= 1;
    if (r & (std::uint64_t{1} << 32)) r ^= kGenerator;
  }
  return static_cast<std::uint32_t>(r);
}

// floor(x^64 / generator), a 33-bit quotient: long division of a 1 followed
// by 64 zeros, one dividend bit at a time.
constexpr std::uint64_t QuotientOfX64() {
  std::uint64_t q = 0;
  std::uint64_t r = 0;
  for (int i = 64; i >= 0; --i) {
    r = r << 1 | (i == 64 ? 1 : 0);
    if (r & (std::uint64_t{1} << 32)) {
      r ^= kGenerator;
      q |= std::uint64_t{1} << (i);
    }
  }
  return q;
}

constexpr std::uint64_t Reflect(std::uint64_t v, int bits) {
  std::uint64_t r = 0;
  for (int i = 0; i < bits; ++i)
    if ((v >> i) & 1) r |= std::uint64_t{1} << (bits - 1 - i);
  return r;
}

constexpr std::uint64_t FoldConstant(unsigned n) { return Reflect(PowerMod(n), 32) << 1; }

// Distances in bits: four blocks ahead (512), one block ahead (128), the
// last 64 bits; each pair multiplies the low and the high half of a block.
constexpr std::uint64_t kFold4Lo = FoldConstant(4 * 128 + 32);
constexpr std::uint64_t kFold4Hi = FoldConstant(4 * 128 - 32);
constexpr std::uint64_t kFold1Lo = FoldConstant(128 + 32);
constexpr std::uint64_t kFold1Hi = FoldConstant(128 - 32);
constexpr std::uint64_t kFold64 = FoldConstant(64);
constexpr std::uint64_t kMu = Reflect(QuotientOfX64(), 33);
constexpr std::uint64_t kGeneratorReflected = Reflect(kGenerator, 33);

static_assert(kGeneratorReflected == 0x1DB710641u, "reflected generator");

// Below this the tables are as quick as setting up the folding.
constexpr std::size_t kClmulMin = 64;

inline __m128i Load(const std::uint8_t* q) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(q)); }

// One block moved on by the distance k stands for, added to the next.
__attribute__((target("pclmul,sse2"), always_inline)) inline __m128i Fold(__m128i x, __m128i k, __m128i next) {
  const __m128i lo = _mm_clmulepi64_si128(x, k, 0x00);
  const __m128i hi = _mm_clmulepi64_si128(x, k, 0x11);
  return _mm_xor_si128(_mm_xor_si128(lo, hi), next);
}

__attribute__((target("pclmul,sse2"))) std::uint32_t Crc32Clmul(std::uint32_t crc, const std::uint8_t* p,
                                                                 std::size_t len) {
  // len >= 64; whole 16-byte blocks only, the caller does the tail.
  __m128i x1 = _mm_xor_si128(Load(p), _mm_cvtsi32_si128(static_cast<int>(crc)));
  __m128i x2 = Load(p + 16);
  __m128i x3 = Load(p + 32);
  __m128i x4 = Load(p + 48);
  p += 64;
  len -= 64;
  const __m128i k4 = _mm_set_epi64x(static_cast<long long>(kFold4Hi), static_cast<long long>(kFold4Lo));
  while (len >= 64) {
    x1 = Fold(x1, k4, Load(p));
    x2 = Fold(x2, k4, Load(p + 16));
    x3 = Fold(x3, k4, Load(p + 32));
    x4 = Fold(x4, k4, Load(p + 48));
    p += 64;
    len -= 64;
  }
  const __m128i k1 = _mm_set_epi64x(static_cast<long long>(kFold1Hi), static_cast<long long>(kFold1Lo));
  x1 = Fold(x1, k1, x2);
  x1 = Fold(x1, k1, x3);
  x1 = Fold(x1, k1, x4);
  while (len >= 16) {
    x1 = Fold(x1, k1, Load(p));
    p += 16;
    len -= 16;
  }
  // 128 bits to 64: the low half moves 64 bits on and joins the high half.
  const __m128i mask32 = _mm_set_epi32(0, -1, 0, -1);
  __m128i t = _mm_clmulepi64_si128(x1, k1, 0x10);
  x1 = _mm_xor_si128(_mm_srli_si128(x1, 8), t);
  // 64 bits to 32 more: the low 32 bits move 64 bits on.
  const __m128i k64 = _mm_set_epi64x(0, static_cast<long long>(kFold64));
  t = _mm_srli_si128(x1, 4);
  x1 = _mm_clmulepi64_si128(_mm_and_si128(x1, mask32), k64, 0x00);
  x1 = _mm_xor_si128(x1, t);
  // Barrett: quotient by mu, times the generator, subtracted.
  const __m128i pm = _mm_set_epi64x(static_cast<long long>(kMu), static_cast<long long>(kGeneratorReflected));
  t = _mm_clmulepi64_si128(_mm_and_si128(x1, mask32), pm, 0x10);
  t = _mm_clmulepi64_si128(_mm_and_si128(t, mask32), pm, 0x00);
  x1 = _mm_xor_si128(x1, t);
  return static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_srli_si128(x1, 4)));
}

bool HaveClmul() {
  static const bool have = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("sse2");
  }();
  return have;
}
#endif

}  // namespace

std::uint32_t Crc32Byte(std::uint32_t crc, std::uint8_t b) {
  return kCrc32[0][(crc ^ b) & 0xFF] ^ (crc >> 8);
}

std::uint32_t Crc32Update(std::uint32_t crc, const std::uint8_t* data, std::size_t len) {
#if defined(VNTX_CRC32_CLMUL)
  if (len >= kClmulMin && HaveClmul()) {
    const std::size_t whole = len & ~std::size_t{15};
    crc = Crc32Clmul(crc, data, whole);
    data += whole;
    len -= whole;
  }
#endif
  return Crc32Tables8(crc, data, len);
}

std::uint32_t Crc32UpdateTables(std::uint32_t crc, const std::uint8_t* data, std::size_t len) {
  return Crc32Tables8(crc, data, len);
}

}  // namespace vntx::transfer::zmodem
