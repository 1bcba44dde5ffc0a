// LINEUP.CFG: sysop names and levels, the default sort keys, STOPIFERROR.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sorter/ordering.h"

namespace vntx::lineup {

inline constexpr std::size_t kMaxSysops = 10;
inline constexpr std::size_t kMaxSysopName = 35;

struct LineupConfig {
  SysopRule sysops;
  // The words of the last SORTBY line, as written (not upper-cased).
  std::vector<std::string> sortBy;
  bool stopIfError = false;
};

// Text from the host (arguments, a configuration edited on Linux) in CP437,
// the character set of the user names: UTF-8 is converted, anything else
// is taken as CP437 already.
std::string HostTextToCp437(std::string_view text);

// Parses the text of LINEUP.CFG (CP437).
LineupConfig ParseConfig(std::string_view text);

// Where LINEUP.CFG is read from: the current directory, the program's
// directory, the VNTX directory, then each PATH directory; the first file
// found wins. Nothing when there is none.
std::optional<std::string> FindConfigFile(const std::string& currentDir, const std::string& programDir,
                                          const std::string& vntxDir, std::string_view path);

// The same search in this process's own directories and environment.
std::optional<std::string> FindConfigFile();

}  // namespace vntx::lineup
