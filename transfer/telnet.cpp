#include "transfer/telnet.h"

namespace vntx::transfer {
namespace {

// Binary transmission, echo and suppress-go-ahead are what a transfer
// needs the client to agree to; the BBS has usually settled them already.
bool Acceptable(std::uint8_t option) { return option == 0 || option == 1 || option == 3; }

}  // namespace

int TelnetDecoder::Take(std::uint8_t b) {
  switch (state_) {
    case State::kData:
      if (b == kTelnetIac) {
        state_ = State::kIac;
        return -1;
      }
      return b;
    case State::kIac:
      if (b == kTelnetIac) {
        state_ = State::kData;
        return kTelnetIac;
      }
      if (b == kTelnetWill || b == kTelnetWont || b == kTelnetDo || b == kTelnetDont) {
        verb_ = b;
        state_ = State::kOption;
      } else if (b == kTelnetSb) {
        state_ = State::kSub;
      } else {
        state_ = State::kData;  // a two-byte command (NOP, BRK, AYT, ...)
      }
      return -1;
    case State::kOption:
      state_ = State::kData;
      // Only refusals are answered: agreeing could start a negotiation loop
      // with a client that re-announces what it already has.
      if (verb_ == kTelnetDo && !Acceptable(b)) {
        reply_[0] = kTelnetIac, reply_[1] = kTelnetWont, reply_[2] = b, replyLen_ = 3;
      } else if (verb_ == kTelnetWill && !Acceptable(b)) {
        reply_[0] = kTelnetIac, reply_[1] = kTelnetDont, reply_[2] = b, replyLen_ = 3;
      }
      return -1;
    case State::kSub:
      if (b == kTelnetIac) state_ = State::kSubIac;
      return -1;
    case State::kSubIac:
      state_ = b == kTelnetSe ? State::kData : State::kSub;
      return -1;
  }
  return -1;
}

std::size_t TelnetDecoder::TakeReply(std::uint8_t out[3]) {
  std::size_t n = replyLen_;
  for (std::size_t i = 0; i < n; ++i) out[i] = reply_[i];
  replyLen_ = 0;
  return n;
}

}  // namespace vntx::transfer
