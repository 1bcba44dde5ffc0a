// LINEUP: sorts the user base, sysops first.
#include "platform/doserror.h"
#include "platform/env.h"
#include "platform/fileio.h"
#include "platform/lineout.h"
#include "platform/terminal.h"
#include "sorter/config.h"
#include "sorter/consolescreen.h"
#include "sorter/lineup.h"

using namespace vntx;
using namespace vntx::lineup;

int main(int argc, char** argv) {
  // A terminal shows the screen; anything else gets plain lines.
  bool terminal = StdoutIsTerminal() && CurrentTerminal() != nullptr;
  if (!terminal) UseLineMode(TheScreen());
  ConsoleScreen screen(terminal);
  SetRuntimeErrorHook([&] { screen.End(); });
  return RunProgram([&] {
    RunSettings run;
    for (int i = 1; i < argc; ++i) run.args.emplace_back(argv[i]);
    run.systemDir = GetEnv("VNTX").empty() ? CurrentDirectory() : SystemDirectory();
    if (auto cfg = FindConfigFile()) {
      try {
        auto bytes = ReadWholeFile(*cfg);
        run.configText = std::string(bytes.begin(), bytes.end());
      } catch (const DosError&) {
        // A configuration that cannot be read counts as none.
      }
    }
    return RunLineupReportingErrors(run, screen);
  });
}
