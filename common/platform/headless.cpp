/*
 * Plays a scripted input queue in place of a keyboard. The Push methods append items, NextEvent
 * takes them from the front, and Wait either lets the caller go on or throws when the script has
 * run out. An idle item takes two steps: NextEvent answers it with no event and sets idlePending_,
 * which the following Wait or NextEvent uses up.
 */
#include "headless.h"

#include <poll.h>

namespace vntx {

void HeadlessTerminal::PushKey(KeyCode k, std::uint16_t flags) {
  queue_.push_back({false, InputEvent::Key(k, flags)});
}

void HeadlessTerminal::PushKeys(std::initializer_list<KeyCode> keys) {
  for (KeyCode k : keys) PushKey(k);
}

void HeadlessTerminal::Type(std::string_view cp437) {
  // The cast keeps characters above 127 in range: where char is signed, 0x84 would otherwise
  // become key 0xFF84.
  for (char c : cp437) PushKey(static_cast<std::uint8_t>(c));
}

void HeadlessTerminal::PushMouse(int col, int row, int button, bool press) {
  InputEvent e;
  e.kind = InputEvent::Kind::kMouse;
  e.mouse = {col, row, button, press};
  queue_.push_back({false, e});
}

void HeadlessTerminal::PushModifiers(std::uint16_t flags) {
  InputEvent e;
  e.kind = InputEvent::Kind::kModifiers;
  e.flags = flags;
  queue_.push_back({false, e});
}

void HeadlessTerminal::PushIdle() { queue_.push_back({true, {}}); }

std::optional<InputEvent> HeadlessTerminal::NextEvent() {
  if (idlePending_) {  // one empty look for the marker, then on
    idlePending_ = false;
    return std::nullopt;
  }
  if (queue_.empty()) {
    // A program polling KeyPressed() in a loop must not spin for ever on
    // an exhausted script.
    if (++emptyPolls_ > 100000) {
      emptyPolls_ = 0;
      if (!(onEmpty_ && onEmpty_() && !queue_.empty())) throw HeadlessInputExhausted();
    }
    return std::nullopt;
  }
  emptyPolls_ = 0;
  Item it = queue_.front();
  queue_.pop_front();
  if (it.idle) {
    idlePending_ = true;
    return std::nullopt;
  }
  // ShiftFlags() follows the script as it is read, not as it is pushed; a mouse event leaves the
  // flags alone.
  if (it.event.kind == InputEvent::Kind::kModifiers) flags_ = it.event.flags;
  else if (it.event.kind == InputEvent::Kind::kKey) flags_ = it.event.flags;
  return it.event;
}

void HeadlessTerminal::Wait(int) {
  if (idlePending_) {
    idlePending_ = false;
    return;
  }
  if (!queue_.empty()) return;
  // The callback's true is not enough: it must also have pushed something.
  if (onEmpty_ && onEmpty_() && !queue_.empty()) return;
  throw HeadlessInputExhausted();
}

}  // namespace vntx

namespace vntx {

void HeadlessTerminal::WaitAlso(int timeoutMs, pollfd* fds, int count) {
  for (int i = 0; i < count; ++i) fds[i].revents = 0;
  bool scripted = idlePending_ || !queue_.empty() || (onEmpty_ && onEmpty_() && !queue_.empty());
  if (count > 0) poll(fds, static_cast<nfds_t>(count), scripted ? 0 : timeoutMs);
}

}  // namespace vntx
