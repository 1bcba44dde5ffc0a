// Lines of the DOS text files the nodes share.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vntx {

inline constexpr std::string_view kDosLineEnd = "\r\n";
inline constexpr char kDosEndOfFile = '\x1A';

// Splits a DOS text into its lines. A line ends at LF, a CR in front of the
// LF belongs to the line end; a Ctrl-Z ends the text (DOS editors still put
// one there). A last line without a line end is a line; an empty text has
// no lines.
std::vector<std::string_view> SplitTextLines(std::string_view text);

// The text up to a Ctrl-Z, if any.
std::string_view TextBeforeEof(std::string_view text);

}  // namespace vntx
