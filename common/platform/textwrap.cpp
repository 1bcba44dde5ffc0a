/*
 * Fills lines greedily from the left, dropping blanks at each break.
 */
#include "textwrap.h"

namespace vntx {

std::vector<std::string> WrapAtBlanks(const std::string& text, std::size_t width) {
  std::vector<std::string> out;
  if (width == 0) return out;
  std::size_t pos = 0;
  while (pos < text.size()) {
    if (text.size() - pos <= width) {
      out.push_back(text.substr(pos));
      break;
    }
    // Starting at pos + width admits a blank just past a full line: "ab cd" at width 2 cuts at 2.
    std::size_t cut = text.rfind(' ', pos + width);
    // A blank at pos would give an empty line, an earlier one would move pos backwards.
    if (cut == std::string::npos || cut <= pos) cut = pos + width;
    out.push_back(text.substr(pos, cut - pos));
    pos = cut;
    while (pos < text.size() && text[pos] == ' ') ++pos;
  }
  return out;
}

}  // namespace vntx
