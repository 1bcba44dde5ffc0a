// One bulletin run of RKML: reads the configuration and the user base,
// builds the lists asked for and writes the two bulletins.
//
//   Invocation inv{args, CurrentDirectory(), SystemDirectory(), Now()};
//   int rc = RunRankmill(inv, [](std::string_view line) { ... show it ... });
//
// Nothing is replaced until the run is complete: both bulletins are written
// under work names ("<name>.$$$") in the target directory, synced, and only
// then renamed over yesterday's. Any failure before that (a missing input,
// a short file, a read error) leaves the old bulletins as they were and no
// work file behind.
//
// Exit codes: 0 done (also after the usage screen), 2 a needed input is
// missing or too short. Other file failures throw DosError for RunProgram.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/clock.h"

namespace vntx::rankmill {

struct Invocation {
  std::vector<std::string> args;  // after the program name, host text
  std::string currentDir;         // host path ending in "/"
  std::string systemDir;          // host path ending in "/"
  DateTime now;
};

// Receives one console line (CP437) at a time.
using ConsoleLine = std::function<void(std::string_view)>;

int RunRankmill(const Invocation& inv, const ConsoleLine& say);

// The usage screen, line by line.
void ShowUsage(const ConsoleLine& say);

}  // namespace vntx::rankmill
