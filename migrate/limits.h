// LIMITS.CTL, the limits text every package keeps, into LIMITS.BBS.
#pragma once

#include <string>
#include <string_view>

#include "migrate/plan.h"

namespace vntx::migrate {

// Converts the text of LIMITS.CTL into the contents of LIMITS.BBS: one
// record per line that names a level, in the order of the lines. Lines
// with a number above 65535 are skipped with a note.
ByteBuffer ConvertLimits(std::string_view text, Plan& plan);

}  // namespace vntx::migrate

namespace vntx::migrate {

// The LIMITS.CTL step of a run: reads LIMITS.CTL of the input directory
// and adds LIMITS.BBS to the plan. A LIMITS.CTL that cannot be read is a
// Refusal with the sysop's message for it.
void ConvertLimitsStep(const std::string& inputDir, Plan& plan, Progress& progress);

}  // namespace vntx::migrate
