// FILES.BBS and DIR.BBS, the text files of a file-area directory.
//
// FILES.BBS lists the area's files: a line that begins with a character
// other than a space names one file (up to the first space) and starts its
// description; a line that begins with a space continues the description
// above. DIR.BBS holds the area's name without a line end.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vntx {

inline constexpr std::size_t kFileListNameWidth = 13;

// The file names a FILES.BBS text lists, as written, in file order.
std::vector<std::string> FileListNames(std::string_view text);

// The file name a FILES.BBS line names, or an empty text for a line that
// continues a description (or is empty).
std::string_view FileListLineName(std::string_view line);

// A new FILES.BBS entry: the name padded with spaces to 13 characters
// (at least one space after a longer name), the description, and CR LF.
std::string FileListEntry(std::string_view name, std::string_view description);

// DIR.BBS: the area name, no line end.
std::string DirBbsText(std::string_view areaName);
// The area name a DIR.BBS holds; a line end or Ctrl-Z after it is dropped.
std::string ParseDirBbs(std::string_view text);

}  // namespace vntx
