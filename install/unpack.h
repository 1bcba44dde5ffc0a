// Unpacking the example archives (TEXT.EXE, MENU.EXE) into a directory.
//
// The archives are self-extracting ZIP files: a DOS program with the ZIP
// data behind it. libarchive finds the ZIP data behind such a stub, so
// nothing of the stub is run. Unpacking is careful with what the archive
// says:
//   - only regular files are written; directories are made as the files
//     need them; links, devices and the like are refused;
//   - each name must pass MemberPathComponents (membername.h);
//   - every level is opened relative to the one above without following a
//     symbolic link, so nothing is written outside the target directory
//     even when a link sits in it; an existing name is matched in any
//     letter case, as the DOS nodes would see it;
//   - a file that is there already with the same bytes is left as it is;
//     one with other bytes is replaced only when `askReplace` says yes,
//     which is asked once, at the first such file, and the answer holds
//     for the rest of the archive. A replacement is written under a work
//     name and renamed over the old file.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace vntx::install {

struct UnpackResult {
  bool readable = false;  // the file is an archive libarchive can read
  std::string error;      // why it could not be read, or where it stopped
  int written = 0;        // new or replaced files
  int unchanged = 0;      // already there with the same bytes
  int kept = 0;           // already there, not replaced
  std::vector<std::string> refused;  // "NAME: why", one per refused member
};

using ReplaceQuestion = std::function<bool(const std::string& firstChangedFile)>;

UnpackResult UnpackArchive(const std::string& archivePath, const std::string& targetDir,
                           const ReplaceQuestion& askReplace);

}  // namespace vntx::install
