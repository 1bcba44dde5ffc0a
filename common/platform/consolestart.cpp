#include "consolestart.h"

#include "platform/lineout.h"
#include "platform/terminal.h"
#include "platform/ttyterminal.h"
#include "platform/pipeinput.h"

#include <fcntl.h>
#include <unistd.h>

namespace vntx {
namespace {
// No standard input at all (closed): no keys to read.
bool StdinIsClosed() { return fcntl(0, F_GETFD) < 0; }
}  // namespace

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
  // Keys: from the terminal the sysop sits at, or from what was piped in.
  if (isatty(0)) {
    TtyOptions o;
    o.keyboardOnly = true;
    if (auto tty = TtyTerminal::Open(o)) InstallTerminal(std::move(tty));
  } else if (!StdinIsClosed()) {
    InstallTerminal(std::make_unique<PipeInput>(0));
  }
  return ConsoleMode::kLineMode;
}

void EndConsole() {
  Present();
  InstallTerminal(nullptr);
}

}  // namespace vntx
