// A terminal for tests: keys come from a script, the screen is the model.
//
//   auto* t = new HeadlessTerminal;
//   InstallTerminal(std::unique_ptr<TerminalBackend>(t));
//   t->Type("abc");                    // CP437 characters
//   t->PushKey(key::kEnter);
//   t->PushIdle();                     // one wake-up without a key
//   t->OnEmpty([&] { ...inspect TheScreen(), push more...; return true; });
//   ... run the code under test ...
//   TheScreen().RowText(3), TheScreen().Get(col,row).attr
//
// When the script runs dry and OnEmpty does not push more, reading a key
// throws HeadlessInputExhausted, so a test never hangs.
#pragma once

#include <deque>
#include <functional>
#include <stdexcept>
#include <string_view>

#include "platform/terminal.h"

namespace vntx {

struct HeadlessInputExhausted : std::runtime_error {
  HeadlessInputExhausted() : std::runtime_error("headless terminal: no more scripted keys") {}
};

class HeadlessTerminal : public TerminalBackend {
 public:
  void PushKey(KeyCode k, std::uint16_t flags = 0);
  void PushKeys(std::initializer_list<KeyCode> keys);
  void Type(std::string_view cp437);
  void PushMouse(int col, int row, int button = 0, bool press = true);
  void PushModifiers(std::uint16_t flags);  // modifier keys pressed/released alone
  void PushIdle();
  void OnEmpty(std::function<bool()> fn) { onEmpty_ = std::move(fn); }
  void SetShiftFlags(std::uint16_t f) { flags_ = f; }

  std::size_t Pending() const { return queue_.size(); }
  int Presents() const { return presents_; }
  int Beeps() const { return beeps_; }

  void Present(const Screen&) override { ++presents_; }
  void Wait(int timeoutMs) override;
  // With scripted input left, returns at once; otherwise asks OnEmpty and
  // then sleeps on the descriptors only (no HeadlessInputExhausted here:
  // the descriptors are what the program waits for).
  void WaitAlso(int timeoutMs, pollfd* fds, int count) override;
  std::optional<InputEvent> NextEvent() override;
  std::uint16_t ShiftFlags() override { return flags_; }
  void Beep() override { ++beeps_; }

 private:
  struct Item {
    bool idle = false;
    InputEvent event;
  };
  std::deque<Item> queue_;
  std::function<bool()> onEmpty_;
  std::uint16_t flags_ = 0;
  int presents_ = 0;
  int beeps_ = 0;
  bool idlePending_ = false;
  long emptyPolls_ = 0;
};

}  // namespace vntx
