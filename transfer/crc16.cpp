/*
 * Works out the CRC a byte at a time through a table built at compile time; an earlier result
 * passed back in as crc carries on over data split between calls.
 */
#include "transfer/crc16.h"

#include <array>

namespace vntx::transfer {
namespace {

constexpr std::array<std::uint16_t, 256> MakeTable() {
  std::array<std::uint16_t, 256> t{};
  for (unsigned i = 0; i < 256; ++i) {
    // Entry 1 shifts up to 8000h, and the eighth step then leaves 1021h after the cut to 16 bits.
    unsigned crc = i << 8;
    for (int b = 0; b < 8; ++b) crc = (crc & 0x8000) ? ((crc << 1) ^ 0x1021) : (crc << 1);
    t[i] = static_cast<std::uint16_t>(crc);
  }
  return t;
}

constexpr auto kTable = MakeTable();

}  // namespace

std::uint16_t Crc16Update(std::uint16_t crc, std::uint8_t byte) {
  return static_cast<std::uint16_t>((crc << 8) ^ kTable[((crc >> 8) ^ byte) & 0xFF]);
}

std::uint16_t Crc16(const std::uint8_t* data, std::size_t n, std::uint16_t crc) {
  for (std::size_t i = 0; i < n; ++i) crc = Crc16Update(crc, data[i]);
  return crc;
}

}  // namespace vntx::transfer
