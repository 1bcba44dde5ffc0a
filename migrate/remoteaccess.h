// The Remote Access 1.10/1.11 path: CONFIG.RA, EVENTS.RA, MESSAGES.RA,
// FILES.RA, the user files, LIMITS.CTL and PROTOCOL.RA into this BBS's
// files.
#pragma once

#include <string>

#include "migrate/common_steps.h"
#include "migrate/plan.h"

namespace vntx::migrate {

// The message base directory CONFIG.RA names (where the user files may
// be); throws DosError when the file cannot be read.
std::string RemoteAccessMsgBasePath(const std::string& inputDir);

// Builds every output of the Remote Access path. Throws DosError for a
// source that cannot be read (naming it) and Refusal for one that cannot
// be converted.
void ConvertRemoteAccess(const ImportDirs& dirs, Plan& plan, Progress& progress);

}  // namespace vntx::migrate
