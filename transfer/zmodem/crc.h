// The checksums of the Zmodem wire: the 16-bit CRC of Xmodem-CRC (the
// transfer library's, high byte first on the wire) and the standard 32-bit
// CRC (reflected EDB88320h, start FFFFFFFFh, sent complemented, low byte
// first), which runs over whole blocks eight bytes at a time.
#pragma once

#include <cstddef>
#include <cstdint>

#include "transfer/crc16.h"

namespace vntx::transfer::zmodem {

inline std::uint16_t Crc16Update(std::uint16_t crc, const std::uint8_t* data, std::size_t len) {
  return transfer::Crc16(data, len, crc);
}
inline std::uint16_t Crc16Byte(std::uint16_t crc, std::uint8_t b) { return transfer::Crc16Update(crc, b); }

// The register, not complemented: start with kCrc32Start, send ~crc.
inline constexpr std::uint32_t kCrc32Start = 0xFFFFFFFFu;
// The register after data, end character and the four received CRC bytes.
inline constexpr std::uint32_t kCrc32Residue = 0xDEBB20E3u;
// Long blocks use carry-less multiplication where the processor has it.
std::uint32_t Crc32Update(std::uint32_t crc, const std::uint8_t* data, std::size_t len);
// The same through the tables only (the fallback; tests compare the two).
std::uint32_t Crc32UpdateTables(std::uint32_t crc, const std::uint8_t* data, std::size_t len);
std::uint32_t Crc32Byte(std::uint32_t crc, std::uint8_t b);

}  // namespace vntx::transfer::zmodem
