// The settings a new system starts with, where the import copies nothing
// from the other package.
#pragma once

#include "records/config.h"

namespace vntx::migrate {

// Stand-in until the shared new-system defaults of records/ are here:
// applies the constant entries both import paths share to fresh records.
// The paths then set their own fields over them.
void ApplyNewSystemDefaults(MainConfig& cfg, ExtConfig& ext);

}  // namespace vntx::migrate
