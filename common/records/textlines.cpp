/*
 * Cuts DOS text into views of the caller's buffer, which must outlive the returned lines.
 */
#include "records/textlines.h"

namespace vntx {

std::string_view TextBeforeEof(std::string_view text) {
  auto eof = text.find(kDosEndOfFile);
  return eof == std::string_view::npos ? text : text.substr(0, eof);
}

std::vector<std::string_view> SplitTextLines(std::string_view text) {
  text = TextBeforeEof(text);
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    auto nl = text.find('\n');
    std::string_view line = text.substr(0, nl);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    // Without this break, npos + 1 would wrap to 0, remove nothing and push the last line forever.
    if (nl == std::string_view::npos) break;
    text.remove_prefix(nl + 1);
  }
  return lines;
}

}  // namespace vntx
