// COMPACT: packs the user base.
//
// Removes the users marked deleted (and, on request, those who have not
// called for a number of days or whose security level is too low), closes
// the gaps in USERS.BBS, LASTREAD.BBS and VUSERS.BBS, relinks main and
// extended records by name, deletes the removed users' .inf files and
// rebuilds NAMEIDX.BBS. All changes reach the disk at once, through the
// user-base transaction (records/userbase_txn.h): a run that is killed
// leaves the files as they were, or as the finished run leaves them.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace vntx::packer {

inline constexpr const char* kBanner = "COMPACT v1.0 - Vantorix user base packer";

// Errorlevels.
inline constexpr int kExitOk = 0;
inline constexpr int kExitStopped = 1;  // help, missing file, low space, refusal

// Runs COMPACT with `args` (without the program name) on the user files in
// host directory `dir` (the current directory for the program), writing
// its messages to `out`. Returns the errorlevel; a failed file operation
// that has no message of its own throws DosError.
int RunCompact(const std::vector<std::string>& args, const std::string& dir, std::ostream& out);

}  // namespace vntx::packer
