/*
 * Computes the key of a user name: IndexKey folds the text with IndexUpper through one table, then
 * NameKey runs a CRC over the result through another. Both tables are built at compile time.
 */
#include "namekey.h"

#include <array>

namespace vntx {
namespace {

// Bytes not listed map to themselves; a change here changes the keys of names that hold those
// bytes.
constexpr std::array<std::uint8_t, 256> MakeUpperTable() {
  std::array<std::uint8_t, 256> t{};
  for (int i = 0; i < 256; ++i) t[i] = static_cast<std::uint8_t>(i);
  for (int c = 'a'; c <= 'z'; ++c) t[c] = static_cast<std::uint8_t>(c - 0x20);
  t[0x81] = 0x9A;
  t[0x82] = 0x90;
  t[0x83] = t[0x85] = t[0xA0] = t[0xA6] = 'A';
  t[0x84] = 0x8E;
  t[0x86] = 0x8F;
  t[0x87] = 0x80;
  t[0x88] = t[0x89] = t[0x8A] = 'E';
  t[0x8B] = t[0x8C] = t[0x8D] = t[0xA1] = 'I';
  t[0x91] = 0x92;
  t[0x93] = t[0x95] = t[0xA2] = t[0xA7] = 'O';
  t[0x94] = 0x99;
  t[0x96] = t[0x97] = t[0xA3] = 'U';
  t[0x98] = 'Y';
  t[0xA4] = 0xA5;
  return t;
}

constexpr std::array<std::uint32_t, 256> MakeCrcTable() {
  std::array<std::uint32_t, 256> t{};
  for (std::uint32_t i = 0; i < 256; ++i) {
    std::uint32_t c = i;
    // One step per bit: entry 0x80 shifts down to 1 in seven steps and the eighth gives
    // 0xEDB88320.
    for (int k = 0; k < 8; ++k) c = (c & 1) ? (0xEDB88320u ^ (c >> 1)) : (c >> 1);
    t[i] = c;
  }
  return t;
}

constexpr auto kUpper = MakeUpperTable();
constexpr auto kCrc = MakeCrcTable();

}  // namespace

std::uint8_t IndexUpperChar(std::uint8_t c) { return kUpper[c]; }

std::string IndexUpper(std::string_view s) {
  std::string out(s);
  for (auto& ch : out) ch = static_cast<char>(kUpper[static_cast<std::uint8_t>(ch)]);
  return out;
}

// With no final complement, a key can be passed as start to go on: NameKey("BC", NameKey("A"))
// equals NameKey("ABC").
std::uint32_t NameKey(std::string_view s, std::uint32_t start) {
  std::uint32_t crc = start;
  for (char ch : s) crc = kCrc[(crc ^ static_cast<std::uint8_t>(ch)) & 0xFF] ^ (crc >> 8);
  return crc;
}

std::uint32_t IndexKey(std::string_view s) { return NameKey(IndexUpper(s)); }

}  // namespace vntx
