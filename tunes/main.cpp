// CHIMESET [CHANGE]: chooses the tune the BBS plays when a caller pages the
// sysop (VNTXYELL.CTL in the current directory); CHANGE saves the next one
// unattended.
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "platform/consolestart.h"
#include "platform/doserror.h"
#include "platform/env.h"
#include "platform/sound.h"
#include "tunes/chimeset.h"

namespace {
bool IsChange(const std::string& arg) {
  if (arg.size() != 6) return false;
  for (std::size_t i = 0; i < 6; ++i)
    if (std::toupper(static_cast<unsigned char>(arg[i])) != "CHANGE"[i]) return false;
  return true;
}
}  // namespace

int main(int argc, char** argv) {
  std::cout.setf(std::ios::unitbuf);  // messages stay in order with an error report
  std::vector<std::string> args(argv + 1, argv + argc);
  return vntx::RunProgram([&] {
    std::string dir = vntx::CurrentDirectory();
    if (!args.empty() && IsChange(args[0])) return vntx::tunes::RunChange(dir, std::cout);
    if (!vntx::StartFullScreen()) {
      std::fputs("CHIMESET needs a terminal; from cron or a batch file run CHIMESET CHANGE\n", stderr);
      return 1;
    }
    vntx::tunes::ChimesetOptions o;
    o.dir = dir;
    o.mouse = vntx::GetEnv("VNTX_MOUSE") != "0";
    o.sound = &vntx::TheSound();
    std::string saved;
    o.savedTitle = &saved;
    int rc = vntx::tunes::RunChimeset(o);
    vntx::EndConsole();
    // The full screen is gone; the shell (or INSTALL's log) keeps a word.
    if (!saved.empty()) std::cout << saved << " saved to vntxyell.ctl.\n";
    return rc;
  });
}
