// Making a directory and the levels above it that are missing.
//
// Directory fields of the configuration may name levels that do not exist
// yet (C:\BBS\FILES\NEW on a fresh drive). MakeDirectoryLevels walks the
// path from its start and makes each level in turn, so that a missing
// parent never stops the one asked for. Every level is mapped like any
// other DOS path (dospath.h): a drive letter through VNTX_DRIVE_<L>, an
// existing level found in any letter case, a new one made as written.
//
//   int rc = MakeDirectoryLevels("C:\\BBS\\TEXT");
//   // 0: made; dos::kAccessDenied (5): it was there already, as DOS has it
//
// A relative path is made below the current directory; a host path
// ("/srv/bbs/TEXT") is made as it is. A drive without its variable throws
// DosError(15) from the mapping, before anything is made.
#pragma once

#include <string_view>

namespace vntx {

// Makes every missing level of `dosPath`; returns the DOS result of making
// the last level (0 made, otherwise the error number, 5 for one that
// exists). Levels in between that exist already are no error.
int MakeDirectoryLevels(std::string_view dosPath);

}  // namespace vntx
