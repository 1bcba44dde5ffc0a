#include "consolestart.h"

#include "platform/lineout.h"
#include "platform/terminal.h"
#include "platform/ttyterminal.h"

namespace vntx {

bool StartFullScreen() {
  auto tty = TtyTerminal::Open();
  if (!tty) return false;
  InstallTerminal(std::move(tty));
  return true;
}

ConsoleMode StartCrtOutput() {
  if (StdoutIsTerminal()) {
    TtyOptions o;
    o.alternateScreen = false;
    if (auto tty = TtyTerminal::Open(o)) {
      InstallTerminal(std::move(tty));
      return ConsoleMode::kCrt;
    }
  }
  UseLineMode(TheScreen());
  return ConsoleMode::kLineMode;
}

void EndConsole() {
  Present();
  InstallTerminal(nullptr);
}

}  // namespace vntx
