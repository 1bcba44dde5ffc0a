// CRC-16 of the Xmodem-CRC kind (polynomial 1021h, start 0, not reflected).
#pragma once

#include <cstddef>
#include <cstdint>

namespace vntx::transfer {

std::uint16_t Crc16Update(std::uint16_t crc, std::uint8_t byte);
std::uint16_t Crc16(const std::uint8_t* data, std::size_t n, std::uint16_t crc = 0);

}  // namespace vntx::transfer
