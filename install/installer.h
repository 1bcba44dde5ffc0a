// INSTALL: makes the current directory a new Vantorix system.
//
// The steps, in order: the two opening questions; the configuration (the
// BBS's CONFIG.EXE when there is one that can run, else questions that
// write CONFIG.BBS and VCONFIG.BBS, never over existing ones); the
// language files; the directories the configuration names; the files of
// an empty system that are missing; the example text and menu files; the
// page tune (CHIMESET); a closing screen.
//
// Exit code 0 after completion and when the sysop declines, 1 after an
// error message. A missing example archive or CHIMESET is said and the
// run goes on: neither is needed for a working system.
#pragma once

#include <string>

namespace vntx::install {

struct InstallOptions {
  std::string startDir;    // the new system directory, a host path
  std::string programDir;  // where INSTALL itself lies (CHIMESET beside it)
};

int RunInstall(const InstallOptions& opts);

}  // namespace vntx::install
