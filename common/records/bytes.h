// Fixed-size records kept as their raw bytes.
//
// A record is the bytes as they stand in the file; fields are read and
// written at their offsets, little-endian. Keeping the bytes means that
// reserved and unknown bytes survive every read-modify-write without any
// code having to remember them, and that a layout is exactly its table.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace vntx {

inline std::uint16_t GetU16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }
inline std::uint32_t GetU32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
inline void PutU16(std::uint8_t* p, std::uint16_t v) {
  p[0] = static_cast<std::uint8_t>(v);
  p[1] = static_cast<std::uint8_t>(v >> 8);
}
inline void PutU32(std::uint8_t* p, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// str[N] at p: a length byte and up to N characters. A length byte above N
// reads as N.
inline std::string GetStr(const std::uint8_t* p, std::size_t n) {
  std::size_t len = std::min<std::size_t>(p[0], n);
  return std::string(reinterpret_cast<const char*>(p + 1), len);
}
// Keeps the first N characters; the bytes after the new text stay as they
// were (they have no meaning, and carrying them keeps copies byte-exact).
inline void PutStr(std::uint8_t* p, std::size_t n, std::string_view v) {
  std::size_t len = std::min(v.size(), n);
  p[0] = static_cast<std::uint8_t>(len);
  std::copy_n(v.data(), len, reinterpret_cast<char*>(p + 1));
}

template <std::size_t N>
struct RecordBytes {
  static constexpr std::size_t kSize = N;
  std::array<std::uint8_t, N> raw{};

  std::uint8_t U8(std::size_t o) const { return raw[o]; }
  void SetU8(std::size_t o, std::uint8_t v) { raw[o] = v; }
  bool Bool(std::size_t o) const { return raw[o] != 0; }
  void SetBool(std::size_t o, bool v) { raw[o] = v ? 1 : 0; }
  std::uint16_t U16(std::size_t o) const { return GetU16(&raw[o]); }
  void SetU16(std::size_t o, std::uint16_t v) { PutU16(&raw[o], v); }
  std::int16_t I16(std::size_t o) const { return static_cast<std::int16_t>(U16(o)); }
  void SetI16(std::size_t o, std::int16_t v) { SetU16(o, static_cast<std::uint16_t>(v)); }
  std::uint32_t U32(std::size_t o) const { return GetU32(&raw[o]); }
  void SetU32(std::size_t o, std::uint32_t v) { PutU32(&raw[o], v); }
  std::int32_t I32(std::size_t o) const { return static_cast<std::int32_t>(U32(o)); }
  void SetI32(std::size_t o, std::int32_t v) { SetU32(o, static_cast<std::uint32_t>(v)); }
  std::string Str(std::size_t o, std::size_t n) const { return GetStr(&raw[o], n); }
  void SetStr(std::size_t o, std::size_t n, std::string_view v) { PutStr(&raw[o], n, v); }

  // A record embedded at offset o (an access group, an area entry).
  template <class Sub>
  Sub Part(std::size_t o) const {
    Sub s;
    std::copy_n(&raw[o], Sub::kSize, s.raw.begin());
    return s;
  }
  template <class Sub>
  void SetPart(std::size_t o, const Sub& s) {
    std::copy_n(s.raw.begin(), Sub::kSize, &raw[o]);
  }

  friend bool operator==(const RecordBytes& a, const RecordBytes& b) { return a.raw == b.raw; }
};

// Four flag sets A..D, one byte each; flag k (1..8) of a set is bit k-1.
struct FlagSets {
  std::array<std::uint8_t, 4> sets{};
  bool Get(int set, int flag) const { return (sets[set] >> (flag - 1)) & 1; }
  void Set(int set, int flag, bool on) {
    auto bit = static_cast<std::uint8_t>(1u << (flag - 1));
    sets[set] = static_cast<std::uint8_t>(on ? (sets[set] | bit) : (sets[set] & ~bit));
  }
  // Eight characters for one set, "X" set and "-" clear, flag 1 first.
  std::string Text(int set) const {
    std::string s;
    for (int f = 1; f <= 8; ++f) s += Get(set, f) ? 'X' : '-';
    return s;
  }
  friend bool operator==(const FlagSets&, const FlagSets&) = default;
};

}  // namespace vntx

// Field accessors: Name() reads, SetName(v) writes.
#define VNTX_FIELD_STR(Field, Off, N)                                 \
  std::string Field() const { return Str(Off, N); }                   \
  void Set##Field(std::string_view v) { SetStr(Off, N, v); }
#define VNTX_FIELD_U8(Field, Off)                                     \
  std::uint8_t Field() const { return U8(Off); }                      \
  void Set##Field(std::uint8_t v) { SetU8(Off, v); }
#define VNTX_FIELD_BOOL(Field, Off)                                   \
  bool Field() const { return Bool(Off); }                            \
  void Set##Field(bool v) { SetBool(Off, v); }
#define VNTX_FIELD_U16(Field, Off)                                    \
  std::uint16_t Field() const { return U16(Off); }                    \
  void Set##Field(std::uint16_t v) { SetU16(Off, v); }
#define VNTX_FIELD_I16(Field, Off)                                    \
  std::int16_t Field() const { return I16(Off); }                     \
  void Set##Field(std::int16_t v) { SetI16(Off, v); }
#define VNTX_FIELD_U32(Field, Off)                                    \
  std::uint32_t Field() const { return U32(Off); }                    \
  void Set##Field(std::uint32_t v) { SetU32(Off, v); }
#define VNTX_FIELD_I32(Field, Off)                                    \
  std::int32_t Field() const { return I32(Off); }                     \
  void Set##Field(std::int32_t v) { SetI32(Off, v); }
#define VNTX_FIELD_FLAGS(Field, Off)                                  \
  ::vntx::FlagSets Field() const {                                    \
    ::vntx::FlagSets f;                                               \
    std::copy_n(&raw[Off], 4, f.sets.begin());                        \
    return f;                                                         \
  }                                                                   \
  void Set##Field(const ::vntx::FlagSets& f) { std::copy_n(f.sets.begin(), 4, &raw[Off]); }
