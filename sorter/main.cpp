// LINEUP: sorts the user base, sysops first.
#include <unistd.h>

#include <cstdio>
#include <new>

#include "platform/doserror.h"
#include "platform/env.h"
#include "platform/fileio.h"
#include "sorter/config.h"
#include "sorter/lineup.h"
#include "sorter/plainscreen.h"

using namespace vntx;
using namespace vntx::lineup;

int main(int argc, char** argv) {
  PlainScreen plain(stdout);
  LineupScreen& screen = plain;
  return RunProgram([&] {
    try {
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
      return RunLineup(run, screen);
    } catch (const DosError& e) {
      // The name of the error in words, then the runtime error report.
      screen.End();
      std::printf("%s\n", std::string(DosErrorText(e.code())).c_str());
      throw;
    } catch (const std::bad_alloc&) {
      screen.End();
      std::printf("Heap overflow\n");
      throw DosError(dos::kNotEnoughMemory, "LINEUP");
    }
  });
}
