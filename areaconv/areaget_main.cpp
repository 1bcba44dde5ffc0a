#include <unistd.h>

#include <iostream>

#include "areaconv/areaconv.h"
#include "areaconv/screenstream.h"
#include "platform/consolestart.h"
#include "platform/doserror.h"
#include "platform/terminal.h"

namespace {

// On a terminal: one key, without Enter; an extended key counts as "any
// other key".
int ReadTerminalKey() {
  vntx::KeyCode k = vntx::ReadKey();
  return (k & 0xFF00) ? 0 : (k & 0xFF);
}

// Without a terminal: one byte of standard input; none means no answer.
int ReadInputByte() {
  unsigned char c = 0;
  return ::read(STDIN_FILENO, &c, 1) == 1 ? c : -1;
}

}  // namespace

int main() {
  return vntx::RunProgram([] {
    int rc = 0;
    if (vntx::StartCrtOutput() == vntx::ConsoleMode::kCrt) {
      vntx::areaconv::ScreenStreamBuf buf(vntx::TheScreen());
      std::ostream out(&buf);
      rc = vntx::areaconv::RunAreaGet(out, ReadTerminalKey);
      out.flush();
    } else {
      rc = vntx::areaconv::RunAreaGet(std::cout, ReadInputByte);
    }
    vntx::EndConsole();
    return rc;
  });
}
