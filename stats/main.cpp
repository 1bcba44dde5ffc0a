// RKML output_name list... | RKML -C: writes the ranking bulletins, or
// edits their colours.
#include <iostream>
#include <string>
#include <vector>

#include "platform/consolestart.h"
#include "platform/doserror.h"
#include "platform/env.h"
#include "platform/screen.h"
#include "platform/terminal.h"
#include "stats/bulletin.h"
#include "stats/coloredit.h"
#include "stats/params.h"
#include "stats/rankmill.h"

using namespace vntx;
using namespace vntx::rankmill;

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (!args.empty() && IsColourEditorSwitch(args[0]))
    return RunProgram([&] { return RunColourEditor(CurrentDirectory()); });

  // A terminal shows the banner and the progress lines in rows 3 to 23; a
  // pipe or a cron log gets the same as plain lines.
  StartCrtOutput();
  Screen& s = TheScreen();
  s.ClrScr();
  s.WriteLn(CreditLine());
  s.WriteLn(std::string(79, '\xC4'));
  s.Window(1, 3, 80, 23);
  int rc = RunProgram([&] {
    Invocation inv{args, CurrentDirectory(), SystemDirectory(), Now()};
    return RunRankmill(inv, [](std::string_view line) {
      TheScreen().WriteLn(line);
      Present();
    });
  });
  EndConsole();
  return rc;
}
