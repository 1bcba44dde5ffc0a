// LINEUP: sorts the user base, sysops first.
#include <cstdlib>

#include "platform/doserror.h"
#include "platform/env.h"
#include "platform/fileio.h"
#include "platform/consolestart.h"
#include "sorter/config.h"
#include "sorter/consolescreen.h"
#include "sorter/lineup.h"

using namespace vntx;
using namespace vntx::lineup;

int main(int argc, char** argv) {
  // A terminal shows the screen and gives the countdown its keys; anything
  // else gets plain lines. For the run, attribute bit 7 means a bright
  // background, not blinking; the terminal is the sysop's own again when
  // LINEUP gives it back.
  setenv("VNTX_BLINK", "0", 1);
  bool terminal = StartCrtOutput() == ConsoleMode::kCrt;
  ConsoleScreen screen(terminal);
  return RunProgram([&] {
    RunSettings run;
    for (int i = 1; i < argc; ++i) run.args.push_back(HostTextToCp437(argv[i]));
    run.systemDir = GetEnv("VNTX").empty() ? CurrentDirectory() : SystemDirectory();
    if (auto cfg = FindConfigFile()) {
      try {
        auto bytes = ReadWholeFile(*cfg);
        run.configText = HostTextToCp437(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
      } catch (const DosError&) {
        // A configuration that cannot be read counts as none.
      }
    }
    return RunLineupReportingErrors(run, screen);
  });
}
