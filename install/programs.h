// Finding and starting the programs the installer hands over to: the
// BBS's configuration program, the example archives when they are to be
// run, and CHIMESET.
//
// The BBS package's programs are DOS programs. When VNTX_DOSRUN names the
// command that runs the nodes' DOS programs ("dosemu -dumb", a wrapper
// script), a program is run as that command's words followed by the
// program's host path; a host executable (an ELF file or a "#!" script
// with execute permission) runs directly. Nothing goes through a shell:
// VNTX_DOSRUN is split at blanks and run as it stands. The child's exit
// code is not looked at, only whether it could be started.
#pragma once

#include <string>
#include <string_view>

namespace vntx::install {

// `name` in `dir` in any letter case, as a host path, when it is a regular
// file (or a link to one); empty otherwise.
std::string FindProgram(const std::string& dir, std::string_view name);

enum class RunWay { kDirect, kDosRun, kNone };

// How `path` would be started: directly, through VNTX_DOSRUN, or not at all.
RunWay HowToRun(const std::string& path);

struct RunResult {
  bool started = false;
  int dosError = 0;  // when not started
};

// Runs `path` with an empty command line in `workDir` and waits for it.
// With `quietInput` the child reads its standard input from /dev/null
// (answers piped to the installer are not the child's). The caller hands
// the terminal over around this call.
RunResult RunProgram(const std::string& path, const std::string& workDir, bool quietInput);

}  // namespace vntx::install
