// The directories of a new system and the files of an empty one.
#pragma once

#include <string>

#include "install/configstep.h"
#include "install/dialogue.h"

namespace vntx::install {

// Makes the text and menu directories (each line with the DOS result code:
// 0 made, anything else shown and passed over) and the message-base, node,
// nodelist and user-info directories of VCONFIG.BBS.
void MakeDirectories(Dialogue& d, const Configuration& config);

// Writes each file of an empty system that is missing (records/newsystem.h)
// and says which ones it wrote.
void MakeEmptySystemFiles(Dialogue& d, const std::string& startDir, const Configuration& config);

}  // namespace vntx::install
