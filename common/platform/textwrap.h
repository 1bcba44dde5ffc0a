// Breaking text into lines for a narrow space.
#pragma once

#include <string>
#include <vector>

namespace vntx {

// Breaks text at blanks into lines of at most `width` characters; a word
// longer than the width is cut where it must be. The blanks at a break go.
std::vector<std::string> WrapAtBlanks(const std::string& text, std::size_t width);

}  // namespace vntx
