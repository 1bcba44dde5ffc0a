// Source files of the other packages, written byte by byte at the offsets
// their formats give, for the import tests and the benchmark.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "records/bytes.h"
#include "records/dates.h"

namespace vntx::migrate::fixture {

using Buf = std::vector<std::uint8_t>;

inline void W(Buf& b, std::size_t o, std::uint16_t v) { PutU16(&b[o], v); }
inline void D(Buf& b, std::size_t o, std::uint32_t v) { PutU32(&b[o], v); }
// A length-prefixed text; `len` overrides the length byte.
inline void S(Buf& b, std::size_t o, std::string_view t, int len = -1) {
  b[o] = static_cast<std::uint8_t>(len < 0 ? t.size() : static_cast<std::size_t>(len));
  for (std::size_t i = 0; i < t.size(); ++i) b[o + 1 + i] = static_cast<std::uint8_t>(t[i]);
}
// A zero-ended text (no zero when it fills the field).
inline void Z(Buf& b, std::size_t o, std::string_view t) {
  for (std::size_t i = 0; i < t.size(); ++i) b[o + i] = static_cast<std::uint8_t>(t[i]);
}

// Days since 1 January 1600.
inline std::uint32_t Day(int y, int m, int d) {
  return static_cast<std::uint32_t>(DayNumber(y, m, d) - DayNumber(1600, 1, 1));
}

// Record n of a file of `size`-byte records, growing the file to hold it.
inline std::uint8_t* Rec(Buf& file, std::size_t size, std::size_t n) {
  if (file.size() < (n + 1) * size) file.resize((n + 1) * size, 0);
  return file.data() + n * size;
}

// A 158-byte user record in the layout QuickBBS and Remote Access share
// with this BBS.
struct SourceUser {
  std::string name;
  std::uint16_t security = 10;
  std::uint8_t attr = 0;
  std::string lastDate = "12-01-98";
  std::string lastTime = "10:11";
  std::uint16_t word150 = 0, word152 = 0, word153 = 0;  // package pointers
  std::uint32_t dword154 = 0;
  std::uint8_t byte151 = 0;
  std::uint16_t calls = 0;
};

inline Buf UserBytes(const SourceUser& s, bool qbbs) {
  Buf b(158, 0);
  S(b, 0, s.name);
  S(b, 36, "City of " + s.name.substr(0, 10));
  S(b, 62, "secret");
  S(b, 78, "555-1234");
  S(b, 91, "555-9876");
  S(b, 104, s.lastTime);
  S(b, 110, s.lastDate);
  b[119] = s.attr;
  b[120] = 0x81, b[121] = 0x02, b[122] = 0x40, b[123] = 0xFF;
  W(b, 124, 100);  // credit
  W(b, 128, 7);    // messages posted
  W(b, 132, s.security);
  W(b, 134, s.calls);
  W(b, 148, 24);   // screen length
  if (qbbs) {
    W(b, 150, s.word150);
    W(b, 152, s.word152);
    D(b, 154, s.dword154);
  } else {
    b[151] = s.byte151;
    W(b, 153, s.word153);
  }
  return b;
}

}  // namespace vntx::migrate::fixture
