#include "nlindex/scanner.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <memory>
#include <vector>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#elif defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/doserror.h"

namespace vntx::nl {
namespace {

constexpr char kEndOfText = 0x1A;

bool PrefixNoCase(std::string_view line, std::string_view word) {
  if (line.size() < word.size()) return false;
  for (std::size_t i = 0; i < word.size(); ++i)
    if ((line[i] & ~0x20) != word[i]) return false;
  return true;
}

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

}  // namespace

std::optional<LineKind> ClassifyLine(std::string_view line) {
  if (PrefixNoCase(line, "ZONE")) return LineKind::kZone;
  if (PrefixNoCase(line, "REGION")) return LineKind::kRegion;
  if (PrefixNoCase(line, "HOST")) return LineKind::kHost;
  return std::nullopt;
}

std::int16_t SecondFieldNumber(std::string_view line) {
  auto first = line.find(',');
  if (first == std::string_view::npos) return 0;
  std::string_view field = line.substr(first + 1);
  field = Trim(field.substr(0, field.find(',')));
  bool negative = !field.empty() && field[0] == '-';
  if (!field.empty() && (field[0] == '-' || field[0] == '+')) field.remove_prefix(1);
  if (field.empty() || field.size() > 5) return 0;
  int value = 0;
  for (char c : field) {
    if (c < '0' || c > '9') return 0;
    value = value * 10 + (c - '0');
  }
  if (negative) value = -value;
  if (value < -32768 || value > 32767) return 0;
  return static_cast<std::int16_t>(value);
}

namespace {

bool StartsKindLine(char c) {
  c = static_cast<char>(c & ~0x20);
  return c == 'Z' || c == 'R' || c == 'H';
}

// Looks at one line (without its LF) that starts at `offset`.
bool HandleLine(std::string_view line, std::uint64_t offset, const std::function<bool(const KindLine&)>& onLine) {
  if (line.size() > kMaxLineLength) line = line.substr(0, kMaxLineLength);
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  auto kind = ClassifyLine(line);
  if (!kind) return true;
  return onLine(KindLine{*kind, SecondFieldNumber(line), offset});
}

// Where a block search stopped: a kind line starts at p + j + 1 for each
// bit j of `line`, a Ctrl-Z stands at p + j for each bit j of `stop`.
inline const char* FirstHit(const char* p, std::uint64_t line, std::uint64_t stop) {
  unsigned atLine = line ? static_cast<unsigned>(__builtin_ctzll(line)) + 1 : 99;
  unsigned atStop = stop ? static_cast<unsigned>(__builtin_ctzll(stop)) : 99;
  return p + std::min(atLine, atStop);
}

#if defined(__x86_64__) && defined(__GNUC__)
// 32 bytes at a time where the processor has AVX2.
__attribute__((target("avx2"))) const char* BlockSearchAvx2(const char* p, const char* end) {
  const __m256i lf = _mm256_set1_epi8('\n');
  const __m256i eof = _mm256_set1_epi8(kEndOfText);
  const __m256i caseBit = _mm256_set1_epi8(0x20);
  const __m256i z = _mm256_set1_epi8('z'), r = _mm256_set1_epi8('r'), h = _mm256_set1_epi8('h');
  while (end - p > 32) {
    __m256i here = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    __m256i next = _mm256_or_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 1)), caseBit);
    __m256i letter =
        _mm256_or_si256(_mm256_or_si256(_mm256_cmpeq_epi8(next, z), _mm256_cmpeq_epi8(next, r)), _mm256_cmpeq_epi8(next, h));
    auto line = static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_and_si256(_mm256_cmpeq_epi8(here, lf), letter)));
    auto stop = static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(here, eof)));
    if ((line | stop) != 0) return FirstHit(p, line, stop);
    p += 32;
  }
  return p;
}
#endif

// 16 bytes at a time (every x86-64 has SSE2); returns where it stopped:
// at a hit, or where fewer than 17 bytes are left.
const char* BlockSearchSse2(const char* p, const char* end) {
#ifdef __SSE2__
  const __m128i lf = _mm_set1_epi8('\n');
  const __m128i eof = _mm_set1_epi8(kEndOfText);
  const __m128i caseBit = _mm_set1_epi8(0x20);
  const __m128i z = _mm_set1_epi8('z'), r = _mm_set1_epi8('r'), h = _mm_set1_epi8('h');
  while (end - p > 16) {
    __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    __m128i next = _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 1)), caseBit);
    __m128i letter = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(next, z), _mm_cmpeq_epi8(next, r)), _mm_cmpeq_epi8(next, h));
    auto line = static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(here, lf), letter)));
    auto stop = static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(here, eof)));
    if ((line | stop) != 0) return FirstHit(p, line, stop);
    p += 16;
  }
#else
  (void)end;
#endif
  return p;
}

bool HaveAvx2() {
#if defined(__x86_64__) && defined(__GNUC__)
  static const bool have = __builtin_cpu_supports("avx2");
  return have;
#else
  return false;
#endif
}

// The first line start in [p, end) that follows a LF in [p, end) and
// begins with Z, R or H in either case, or the first Ctrl-Z, whichever
// comes first; nullptr when there is neither. Kind lines are a few in a
// hundred, so the search runs over whole blocks of bytes and stops only
// where a LF is followed by such a letter.
const char* NextCandidate(const char* p, const char* end) {
  // A block search stops at a hit (a Ctrl-Z, or a kind line start whose LF
  // lies at or after p) or where too few bytes are left for a block.
  auto isHit = [&](const char* q) {
    return q < end && (*q == kEndOfText || (q > p && q[-1] == '\n' && StartsKindLine(*q)));
  };
  const char* q = p;
#if defined(__x86_64__) && defined(__GNUC__)
  if (HaveAvx2()) {
    q = BlockSearchAvx2(q, end);
    if (isHit(q)) return q;
  }
#endif
  q = BlockSearchSse2(q, end);
  if (isHit(q)) return q;
  for (; q < end; ++q) {
    if (*q == kEndOfText) return q;
    if (*q == '\n' && q + 1 < end && StartsKindLine(q[1])) return q + 1;
  }
  return nullptr;
}

// The end of the line at p within [p, end): its LF, or a Ctrl-Z before
// it, or nullptr when the line runs on past end.
const char* LineEnd(const char* p, const char* end) {
  const char* nl = static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)));
  const char* stop = nl ? nl : end;
  if (const void* z = std::memchr(p, kEndOfText, static_cast<std::size_t>(stop - p))) return static_cast<const char*>(z);
  return nl;
}

}  // namespace

void ScanNodelist(int fd, const std::string& name, const std::function<bool(const KindLine&)>& onLine) {
#ifdef POSIX_FADV_SEQUENTIAL
  ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
#endif
  std::unique_ptr<char[]> buffer(new char[kReadBufferSize]);
  std::string carry;  // the start of a kind line that runs past the buffer
  bool carrying = false;
  std::uint64_t carryStart = 0;
  bool atLineStart = true;  // the next chunk begins a line
  std::uint64_t base = 0;   // file offset of buffer[0]
  for (;;) {
    ssize_t n = ::read(fd, buffer.get(), kReadBufferSize);
    if (n < 0) {
      if (errno == EINTR) continue;
      ThrowErrno(name);
    }
    if (n == 0) break;
    const char* begin = buffer.get();
    const char* end = begin + n;
    const char* p = begin;
    if (carrying) {
      const char* stop = LineEnd(p, end);
      std::size_t room = kMaxLineLength + 1 - std::min(carry.size(), kMaxLineLength + 1);
      carry.append(p, std::min(room, static_cast<std::size_t>((stop ? stop : end) - p)));
      if (stop == nullptr) {
        base += static_cast<std::uint64_t>(n);
        continue;
      }
      carrying = false;
      if (!HandleLine(carry, carryStart, onLine) || *stop == kEndOfText) return;
      carry.clear();
      p = stop + 1;
      atLineStart = true;
    }
    // At a line start the line itself is looked at; elsewhere the next
    // kind line (or Ctrl-Z) is searched for.
    while (p < end) {
      const char* line = atLineStart && StartsKindLine(*p) ? p : NextCandidate(p, end);
      if (atLineStart && *p == kEndOfText) line = p;
      atLineStart = false;
      if (line == nullptr) break;
      if (*line == kEndOfText) return;
      const char* stop = LineEnd(line, end);
      std::uint64_t offset = base + static_cast<std::uint64_t>(line - begin);
      if (stop == nullptr) {
        carry.assign(line, std::min(kMaxLineLength + 1, static_cast<std::size_t>(end - line)));
        carrying = true;
        carryStart = offset;
        break;
      }
      if (!HandleLine(std::string_view(line, static_cast<std::size_t>(stop - line)), offset, onLine)) return;
      if (*stop == kEndOfText) return;
      p = stop + 1;
      atLineStart = true;
    }
    if (!carrying) atLineStart = end[-1] == '\n';
    base += static_cast<std::uint64_t>(n);
  }
  if (carrying) HandleLine(carry, carryStart, onLine);
}

}  // namespace vntx::nl
