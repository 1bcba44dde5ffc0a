// Bytes and block sizes on the wire of the Xmodem and Ymodem families.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace vntx::transfer {

constexpr std::uint8_t kSoh = 0x01;
constexpr std::uint8_t kStx = 0x02;
constexpr std::uint8_t kEot = 0x04;
constexpr std::uint8_t kAck = 0x06;
constexpr std::uint8_t kNak = 0x15;
constexpr std::uint8_t kCan = 0x18;

constexpr std::size_t kBlock128 = 128;
constexpr std::size_t kBlock1K = 1024;
constexpr std::size_t kHeaderDataSize = 128;

// Low 8 bits of the sum of the data bytes.
inline int Checksum(const std::uint8_t* data, std::size_t n) {
  unsigned sum = 0;
  for (std::size_t i = 0; i < n; ++i) sum += data[i];
  return static_cast<int>(sum & 0xFF);
}

// What a received Ymodem header block announces.
struct HeaderInfo {
  std::string name;                      // empty: end of batch
  std::int64_t size = 0;
  std::optional<std::uint32_t> dosTime;  // stamp for the received file
};

// Reads the 128 data bytes of a received header block.
HeaderInfo ParseHeaderBlock(const std::uint8_t* data);

}  // namespace vntx::transfer
