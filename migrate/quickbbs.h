// The QuickBBS 2.75 path: QUICKCFG.DAT, EVENTCFG.DAT, MSGCFG.DAT,
// FILECFG.DAT, the user files and LIMITS.CTL into this BBS's files.
#pragma once

#include <string>

#include "migrate/common_steps.h"
#include "migrate/plan.h"

namespace vntx::migrate {

// The message base directory QUICKCFG.DAT names (where the user files may
// be); throws DosError when the file cannot be read.
std::string QuickBbsMsgBasePath(const std::string& inputDir);

// Builds every output of the QuickBBS path. Throws DosError for a source
// that cannot be read (naming it) and Refusal for one that cannot be
// converted.
void ConvertQuickBbs(const ImportDirs& dirs, Plan& plan, Progress& progress);

}  // namespace vntx::migrate
