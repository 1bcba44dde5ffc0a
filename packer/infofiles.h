// The per-user info files in UserInfoPath that go with removed users.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace vntx::packer {

struct InfoDir {
  std::optional<std::string> dir;  // host directory, when there is one to clean
  std::string note;                // why not, for the sysop
};

// Where the info files live. `path` is UserInfoPath with one trailing
// backslash removed, a DOS or host path; a relative one counts from
// `baseDir` (COMPACT's current directory). An empty path means the root of
// the current drive: the root of the mapped drive (VNTX_DRIVE_<L>) that
// holds the current directory. When no mapped drive holds it, nothing is
// deleted: the host's own root is never searched for .inf files.
InfoDir ResolveInfoDir(const std::string& path, const std::string& baseDir);

// Host paths of the info files of `names` that exist in `dir`, found
// without regard to letter case.
std::vector<std::string> FindInfoFiles(const std::string& dir, const std::vector<std::string>& names);

}  // namespace vntx::packer
