// VNTXUTIL: small maintenance commands run in the system directory.
//
//   FLSEARCH       FLSEARCH.BBS to FLSEARCH.CTL
//   LIMITS         LIMITS.BBS to LIMITS.CTL
//   NODESTATUS     take a node down or set it waiting for calls
//   INITFILEAREAS  make the directories and list files of the file areas
//   FILEDATE       give each FILES.BBS the date of its area's newest file
//
// Every run ends with exit code 0, also after an error message.
#pragma once

#include <string>
#include <vector>

#include "utils/screen.h"

namespace vntx::util {

inline constexpr const char* kBanner = "VNTXUTIL 1.0 - Vantorix general utilities";

// The whole program; args are the parameters after the program name.
int RunVntxUtil(const std::vector<std::string>& args, UtilScreen& screen);

void ConvertFileAreas(UtilScreen& screen);
void ConvertLimits(UtilScreen& screen);
void SetNodeStatus(const std::string& node, const std::string& status, UtilScreen& screen);
struct InitOptions {
  bool makeLists = false;    // -F
  bool makeDirNames = false; // -D
  bool addFiles = false;     // -A
};
void InitFileAreas(const InitOptions& opts, UtilScreen& screen);
void FixFileDates(UtilScreen& screen);

// "dir\name" for a DOS directory, "dir/name" for a host one.
std::string DosJoin(const std::string& dir, const std::string& name);

}  // namespace vntx::util
