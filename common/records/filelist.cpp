/*
 * Builds and reads the text of a file-area directory's listing; FileListNames passes each line
 * through FileListLineName and keeps the names that are not empty.
 */
#include "records/filelist.h"

#include "records/textlines.h"

namespace vntx {

// The result is a view into line; a line without a space is a name as a whole.
std::string_view FileListLineName(std::string_view line) {
  if (line.empty() || line[0] == ' ') return {};
  return line.substr(0, line.find(' '));
}

std::vector<std::string> FileListNames(std::string_view text) {
  std::vector<std::string> names;
  for (std::string_view line : SplitTextLines(text)) {
    std::string_view name = FileListLineName(line);
    if (!name.empty()) names.emplace_back(name);
  }
  return names;
}

// "README.TXT" has 10 characters and gets 3 spaces; a name of 13 gets 1.
std::string FileListEntry(std::string_view name, std::string_view description) {
  std::string line(name);
  // Host names can pass 12 characters; a space must still end the name.
  line.append(line.size() < kFileListNameWidth ? kFileListNameWidth - line.size() : 1, ' ');
  line.append(description);
  line.append(kDosLineEnd);
  return line;
}

std::string DirBbsText(std::string_view areaName) { return std::string(areaName); }

std::string ParseDirBbs(std::string_view text) {
  auto lines = SplitTextLines(text);
  return lines.empty() ? std::string() : std::string(lines.front());
}

}  // namespace vntx
