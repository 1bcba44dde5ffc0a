// LIMITS.CTL and FLSEARCH.CTL, the text forms of LIMITS.BBS and
// FLSEARCH.BBS that other packages' utilities read.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "records/areas.h"
#include "records/sysfiles.h"

namespace vntx {

// "level limit0 limit1 ... limit7" and CR LF.
std::string LimitsCtlLine(const LimitsRecord& rec);

// One LIMITS.CTL line into a record (reserved bytes zero). Everything from
// a ";" on is a comment. Empty and comment-only lines give nothing without
// an error; a line that is not nine numbers of 0..65535 gives nothing and a
// reason in *error.
std::optional<LimitsRecord> ParseLimitsCtlLine(std::string_view line, std::string* error = nullptr);

struct LimitsCtlProblem {
  int lineNumber;  // 1-based
  std::string reason;
};
// All records of a LIMITS.CTL text, in line order; bad lines are left out
// and reported in *problems.
std::vector<LimitsRecord> ParseLimitsCtl(std::string_view text, std::vector<LimitsCtlProblem>* problems = nullptr);

// "AreaPath level Area_Name" and CR LF: the path exactly as stored, the
// name with its spaces turned into underscores.
std::string FileAreasCtlLine(const FileAreaRecord& rec);

struct FileAreaCtlEntry {
  std::string path;
  std::uint16_t security = 0;
  std::string name;  // underscores turned back into spaces
};
// One FLSEARCH.CTL line; nothing for a line that is not path, level, name.
std::optional<FileAreaCtlEntry> ParseFileAreasCtlLine(std::string_view line);

}  // namespace vntx
