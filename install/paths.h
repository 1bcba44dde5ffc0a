// Directories as the installer stores them for the DOS nodes.
//
// A directory field holds what the nodes will read. A sysop may answer
// "TEXT", "C:\BBS\TEXT" or "/srv/bbs/TEXT"; each is expanded to a full
// path against the start directory and then stored
//   - in DOS form ("C:\BBS\TEXT") when a drive mapped by VNTX_DRIVE_<L>
//     holds it, because that is the only form the nodes can open, or
//   - as the host path otherwise, with a warning that DOS nodes cannot use
//     it (tools on this host still can).
// A stored form longer than its field is refused, never cut: a cut path
// names some other directory. An empty answer is refused too: it would
// name the root of the drive.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace vntx::install {

enum class DirProblem { kNone, kEmpty, kTooLong, kNoDrive };

struct ResolvedDir {
  std::string host;     // absolute host path, no trailing "/"
  std::string stored;   // DOS form or the host path, no trailing separator
  bool dosForm = false;
  DirProblem problem = DirProblem::kNone;
  std::string detail;   // for kNoDrive: which variable is missing
};

// Expands `text` (relative to the current directory) and chooses its
// stored form; `maxLen` is the field's length (with `trailingSep` counted
// when the field keeps a separator at the end).
ResolvedDir ResolveDir(std::string_view text, std::size_t maxLen, bool trailingSep = false);

// The stored form with its trailing separator ("C:\BBS\TEXT\", "/srv/x/").
std::string WithTrailingSeparator(const ResolvedDir& d);

// One line that says what is wrong with a refused directory.
std::string ProblemText(const ResolvedDir& d, std::string_view what);

// The warning for a host path ("... DOS nodes cannot use it ...").
std::string HostPathWarning(const ResolvedDir& d);

}  // namespace vntx::install
