// LINEUP's screen on the console: the CRT-style text window of the screen
// model, which a terminal shows or which line mode turns into plain lines.
#pragma once

#include <cstdint>

#include "sorter/screen.h"

namespace vntx::lineup {

class ConsoleScreen : public LineupScreen {
 public:
  // `terminal`: a terminal is installed that shows the screen and delivers
  // keys, drawing on the normal screen; End() gives it back with the run's
  // lines left on it.
  // Otherwise the caller has put the screen in line mode.
  explicit ConsoleScreen(bool terminal) : terminal_(terminal) {}
  ~ConsoleScreen() override { End(); }
  bool IsTerminal() const override { return terminal_ || forceTerminal; }
  void Begin() override;
  void End() override;
  void Write(std::string_view text, std::uint8_t attr) override;
  void EndLine() override;
  void FreshLine() override;
  void WriteAtColumn(int column, std::string_view text, std::uint8_t attr) override;
  void ClearLine() override;
  std::optional<int> WaitKey(int ms) override;

 // Whether the screen counts as a terminal (tests switch it on a headless
  // console without giving that away at End()).
  bool forceTerminal = false;

 private:
  bool terminal_;
  bool begun_ = false;
  std::uint16_t savedShape_ = 0;
};

}  // namespace vntx::lineup
