// The screen channel's messages as they arrive, alternately a state and a
// screen, drawn into the local screen model once both are checked.
//
//   NodeScreenFeed feed;
//   if (!feed.Take(message, TheScreen())) ...bad data: end the take-over...
//   if (feed.Drawn()) ...a whole screen went up...
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/screen.h"
#include "remotewire.h"

namespace vntx::nodemgr {

class NodeScreenFeed {
 public:
  // False for a message that does not fit; the screen is then untouched.
  bool Take(std::string_view message, Screen& screen);
  // Whether the last message taken completed a screen.
  bool Drawn() const { return drawn_; }
  // The node's lock-key bits (Scroll, Num, Caps, Insert) of the last state.
  std::uint16_t NodeLockBits() const { return state_.keyboardFlags & 0xF0; }
  // A new session starts with a state message again.
  void Restart() { expectState_ = true; }

 private:
  void Draw(std::string_view screenBytes, Screen& screen) const;
  NodeState state_;
  bool expectState_ = true;
  bool drawn_ = false;
};

}  // namespace vntx::nodemgr
