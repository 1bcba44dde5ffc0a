// NLMAKE: indexes the newest nodelist (and any further lists named on the
// command line) of the nodelist directory for the BBS.
#pragma once

#include <ctime>
#include <ostream>
#include <string>
#include <vector>

namespace vntx::nl {

struct VersionCandidate {
  std::string extension;
  int year;  // of the file's last change
};

// The newest of a base name's numbered versions: the latest year wins,
// within a year the highest number. Extensions that are not numbers
// (archives such as .Z21) are no versions. "0" when there is none.
std::string NewestExtension(const std::vector<VersionCandidate>& candidates);

// The newest version of `base` in host directory `dir` ("dir/BASE.nnn").
std::string NewestVersionPath(const std::string& dir, const std::string& base);

// The whole NLMAKE run in the current directory; args are the parameters.
int RunNlMake(const std::vector<std::string>& args, std::ostream& out);

}  // namespace vntx::nl
