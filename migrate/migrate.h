// MIGRATE: builds a new system's files from the files of QuickBBS 2.75,
// Remote Access 1.10/1.11 or the Maximus 1.02/2.00 user file.
//
// An interactive run: the package, where its files are, where ours go,
// the output check, then the conversion. Everything is built in memory
// first and switched into the output directory at once at the end
// (migrate/output.h); the other package's files are only ever read.
#pragma once

#include "migrate/console.h"

namespace vntx::migrate {

// Errorlevels.
inline constexpr int kExitOk = 0;      // converted, or "User abort!"
inline constexpr int kExitError = 1;   // any error or refusal

// Runs the whole dialogue on `con`. Returns the errorlevel.
int RunMigrate(Console& con);

}  // namespace vntx::migrate
