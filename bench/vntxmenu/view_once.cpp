// Shows a display file into the screen model and ends: the program side
// of the view benchmark. With --tty it shows the file on the terminal and
// waits for a key, as VNTXMENU's "View text" does.
#include <cstdio>
#include <cstring>
#include <string>

#include "console/getkey.h"
#include "fileview.h"
#include "platform/consolestart.h"
#include "platform/terminal.h"

int main(int argc, char** argv) {
  bool tty = argc > 2 && std::strcmp(argv[1], "--tty") == 0;
  std::string file = argv[argc - 1];
  if (argc < 2) return 2;
  if (tty && !vntx::StartFullScreen()) return 1;
  vntx::Screen& s = vntx::TheScreen();
  bool ok = vntx::menuedit::ShowDisplayFile(file, s, [] {});
  if (tty) {
    vntx::GetKey();
    vntx::EndConsole();
  } else {
    // Something of the screen, so that the work cannot be skipped.
    std::printf("%d\n", s.Get(1, 1).ch);
  }
  return ok ? 0 : 1;
}
