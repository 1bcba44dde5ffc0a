// Telnet on the caller's line: FFh is doubled on the wire and option
// commands are mixed into the data. The decoder takes raw bytes and gives
// back the data bytes; it refuses options it is asked to turn on, except
// the binary, echo and go-ahead ones a transfer needs.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vntx::transfer {

constexpr std::uint8_t kTelnetIac = 0xFF;
constexpr std::uint8_t kTelnetBreak = 0xF3;
constexpr std::uint8_t kTelnetSb = 0xFA;
constexpr std::uint8_t kTelnetSe = 0xF0;
constexpr std::uint8_t kTelnetWill = 0xFB;
constexpr std::uint8_t kTelnetWont = 0xFC;
constexpr std::uint8_t kTelnetDo = 0xFD;
constexpr std::uint8_t kTelnetDont = 0xFE;

class TelnetDecoder {
 public:
  // A data byte (0..255), or -1 when the raw byte was part of a command.
  int Take(std::uint8_t raw);
  // An answer the last command calls for (up to 3 bytes); the count, 0 for none.
  std::size_t TakeReply(std::uint8_t out[3]);

 private:
  enum class State { kData, kIac, kOption, kSub, kSubIac };
  State state_ = State::kData;
  std::uint8_t verb_ = 0;
  std::uint8_t reply_[3] = {0, 0, 0};
  std::size_t replyLen_ = 0;
};

}  // namespace vntx::transfer
