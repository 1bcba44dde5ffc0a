// The configuration step: CONFIG.EXE when it can run, else the questions
// that write CONFIG.BBS and VCONFIG.BBS; then the directories the
// installation works with, checked against the path rules (paths.h).
#pragma once

#include <optional>
#include <string>

#include "install/dialogue.h"
#include "install/paths.h"

namespace vntx::install {

struct Configuration {
  ResolvedDir text;   // TextPath, as the language files store it
  ResolvedDir menu;   // MenuPath
  bool haveExt = false;  // VCONFIG.BBS could be read
  // Directories of VCONFIG.BBS; a field that is empty or refused is left out.
  std::optional<ResolvedDir> msgBase, nodes, nodelist, userInfo;
  int nodeCount = 0;
};

// Returns kGoOn with `config` filled, or the exit code.
int Configure(Dialogue& d, const std::string& startDir, Configuration& config);

}  // namespace vntx::install
