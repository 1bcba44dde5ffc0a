// A CRT-style program for the end-to-end tests: banner, lines, a bar drawn
// with direct writes, then "press a key" with a timeout.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "console/screenwriter.h"
#include "platform/consolestart.h"
#include "platform/doserror.h"
#include "platform/terminal.h"

int main(int argc, char** argv) {
  return vntx::RunProgram([&] {
    if (argc > 1 && std::string(argv[1]) == "quick-term") {
      // Ended by a signal right after opening the terminal.
      vntx::StartFullScreen();
      raise(SIGTERM);
    }
    if (argc > 1 && std::string(argv[1]) == "child") {
      // A full-screen program that runs a child on the shell's screen.
      if (!vntx::StartFullScreen()) return 1;
      vntx::WriteAt(1, 1, 0x1F, "PARENT SCREEN");
      vntx::Present();
      vntx::WithTerminalSuspended([] {
        int rc = std::system("echo CHILD RUNNING; read answer; echo \"CHILD GOT $answer\"");
        (void)rc;
      });
      vntx::WriteAt(1, 2, 0x1F, "BACK FROM CHILD");
      vntx::KeyCode k = vntx::ReadKey();
      vntx::EndConsole();
      std::printf("parent key %04X\n", k);
      return 0;
    }
    if (argc > 1 && std::string(argv[1]) == "quick") {
      // Opens the terminal and gives it back at once.
      bool ok = vntx::StartFullScreen();
      vntx::EndConsole();
      return ok ? 0 : 1;
    }
    vntx::ConsoleMode m = vntx::StartCrtOutput();
    vntx::Screen& s = vntx::TheScreen();
    s.SetTextAttr(0x1E);
    s.ClrScr();
    s.WriteLn("CRTPROBE 1.0 \x84");
    s.SetTextAttr(0x07);
    s.WriteLn();
    s.Write("  \xF9 USERS.BBS");
    vntx::WriteAt(20, s.CursorRow(), 0x07, "\xDB\xDB\xB0\xB0 50%");
    s.WriteLn();
    s.WriteLn(m == vntx::ConsoleMode::kCrt ? "mode crt" : "mode lines");
    bool key = vntx::ReadEvent(300).has_value();
    s.WriteLn(key ? "key" : "no key");
    vntx::EndConsole();
    return 0;
  });
}
