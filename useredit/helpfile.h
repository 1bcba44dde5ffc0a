// VNTXUSER.HLP: the editor's context help.
//
// A plain text file in code page 437 that a sysop may edit:
//
//   VNTXUSER HELP 1                  first line, always
//   ; a comment line                 (anywhere outside a topic text)
//   @topic 14 Name                   topic 14, titled "Name" in the index
//   text lines of the topic ...
//   @topic 15 Alias
//   ...
//   @end                             last line; a file without it was cut short
//
// Topic numbers are the help contexts of the editor (helpcontext.h).
#pragma once

#include <map>
#include <string>
#include <vector>

namespace vntx::useredit {

inline constexpr const char* kHelpFileName = "VNTXUSER.HLP";

struct HelpTopic {
  int number = 0;
  std::string title;
  std::vector<std::string> lines;
};

struct HelpFile {
  std::map<int, HelpTopic> topics;
};

// Codes of a failed load, the ones the start-up message names: 2 file not
// found, 100 unexpected end of file, 106 invalid format, 203 out of memory.
struct HelpLoadResult {
  int error = 0;
  HelpFile help;
};

HelpLoadResult ParseHelpText(const std::string& text);
HelpLoadResult LoadHelpFile(const std::string& path);

// The start-up message line for a load error.
std::string HelpErrorText(int error);

}  // namespace vntx::useredit
