// The example text and menu files (TEXT.EXE, MENU.EXE) and the page tune
// configurator (CHIMESET).
#pragma once

#include <string>

#include "install/configstep.h"
#include "install/dialogue.h"

namespace vntx::install {

// Unpacks TEXT.EXE into the text directory and MENU.EXE into the menu
// directory. An archive the unpacker cannot read is run as a program in
// its directory when it can run (programs.h). A missing or unusable
// archive is said and the installation goes on. Returns kGoOn, or kFailed
// when a target directory does not exist.
int UnpackExamples(Dialogue& d, const std::string& startDir, const Configuration& config);

// The suite's own CHIMESET beside INSTALL, else CHIMESET.EXE or CHIMESET
// in the start directory (any letter case); empty when there is none.
std::string FindChimeset(const std::string& startDir, const std::string& programDir);

}  // namespace vntx::install
