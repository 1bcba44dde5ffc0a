#include "transfer/terminal.h"

#include <termios.h>
#include <unistd.h>

#include "platform/screen.h"
#include "platform/terminal.h"
#include "platform/ttyterminal.h"

namespace vntx::transfer {
namespace {

// The status window drawn into the program's screen model, which the
// terminal backend shows. Showing is held back to a few times a second
// while blocks fly by; messages show at once.
class ModelConsole final : public LocalConsole, public StatusScreen {
 public:
  ~ModelConsole() override {
    vntx::Present();
    InstallTerminal(nullptr);
  }

  StatusScreen& screen() override { return *this; }
  KeyPoll keys() override {
    return []() -> std::optional<std::uint16_t> {
      if (!KeyPressed()) return std::nullopt;
      return ReadKey();
    };
  }

  void Put(int col, int row, std::uint8_t attr, std::string_view text) override {
    // Only printable characters: nothing a caller sent may steer the terminal.
    std::string clean(text);
    for (char& c : clean)
      if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
    if (col + static_cast<int>(clean.size()) - 1 > Screen::kCols) clean.resize(static_cast<std::size_t>(Screen::kCols - col + 1));
    TheScreen().WriteAt(col, row, attr, clean);
  }

  void ScrollUp(int left, int top, int right, int bottom, std::uint8_t attr) override {
    Screen& s = TheScreen();
    if (bottom > top) s.RestoreArea(left, top, right, bottom - 1, s.SaveArea(left, top + 1, right, bottom));
    s.Fill(left, bottom, right, bottom, ' ', attr);
  }

  void Clear(std::uint8_t attr) override {
    Screen& s = TheScreen();
    s.Window(1, 1, Screen::kCols, s.Rows());
    s.SetTextAttr(attr);
    s.ClrScr();
    vntx::Present();
  }

  void Line(std::string_view text) override {
    Screen& s = TheScreen();
    s.Window(1, 1, Screen::kCols, s.Rows());
    s.GotoXY(1, 22);
    s.SetTextAttr(0x07);
    s.WriteLn(text);
    vntx::Present();
  }

  void Flush() override {
    std::uint64_t now = TimerNowMs();
    if (now - lastShown_ < 100) return;
    lastShown_ = now;
    vntx::Present();
  }

 private:
  std::uint64_t lastShown_ = 0;
};

// True when fd is this process's controlling terminal.
bool IsControllingTerminal(int fd) {
  if (fd < 0 || !isatty(fd)) return false;
  pid_t sid = tcgetsid(fd);
  return sid != -1 && sid == getsid(0);
}

}  // namespace

std::unique_ptr<LocalConsole> OpenLocalConsole(const std::vector<int>& lineFds) {
  for (int lf : lineFds)
    if (IsControllingTerminal(lf)) return nullptr;  // the terminal is the caller's line
  TtyOptions options;
  options.alternateScreen = false;  // the window stays on the screen after the run
  auto tty = TtyTerminal::Open(options);
  if (!tty) return nullptr;
  InstallTerminal(std::move(tty));
  return ConsoleOnInstalledTerminal();
}

std::unique_ptr<LocalConsole> ConsoleOnInstalledTerminal() { return std::make_unique<ModelConsole>(); }

}  // namespace vntx::transfer
