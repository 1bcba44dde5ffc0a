// The name dialog of the file items: a one-line field for a path, parts
// the sysop leaves out taken from a default, and optionally the file
// picker on the result.
//
//   std::string p = AskFileName(" Select file to load ", "", menuDir + "*.MNU", true);
//   if (p.empty()) ...Esc...
#pragma once

#include <string>

namespace vntx::menuedit {

struct PathParts {
  std::string dir, name, ext;  // dir ends in a separator, ext starts with "."
};
PathParts SplitPath(const std::string& path);
// Empty parts of `p` filled from `def`.
std::string FillPath(const std::string& path, const std::string& def);

std::string AskFileName(const std::string& title, const std::string& current,
                        const std::string& def, bool browse);

}  // namespace vntx::menuedit
