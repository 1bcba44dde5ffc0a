// The two checksums of the Zmodem wire: the 16-bit CRC of Xmodem-CRC
// (polynomial 1021h, start 0, high byte first on the wire) and the standard
// 32-bit CRC (reflected EDB88320h, start FFFFFFFFh, sent complemented, low
// byte first). Both run over whole blocks so that the data path stays cheap.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vntx::transfer::zmodem {

std::uint16_t Crc16Update(std::uint16_t crc, const std::uint8_t* data, std::size_t len);
std::uint16_t Crc16Byte(std::uint16_t crc, std::uint8_t b);

// The register, not complemented: start with kCrc32Start, send ~crc.
inline constexpr std::uint32_t kCrc32Start = 0xFFFFFFFFu;
// The register after data, end character and the four received CRC bytes.
inline constexpr std::uint32_t kCrc32Residue = 0xDEBB20E3u;
std::uint32_t Crc32Update(std::uint32_t crc, const std::uint8_t* data, std::size_t len);
std::uint32_t Crc32Byte(std::uint32_t crc, std::uint8_t b);

}  // namespace vntx::transfer::zmodem
