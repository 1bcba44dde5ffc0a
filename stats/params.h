// The command line of RKML: an output name, then one parameter per list.
//
//   RKML TOP20 u20 d20 i     -> output "TOP20", lists U 20, D 20, I
//   "c:\bbs\txt\top.txt"     -> directory "c:\bbs\txt\", base name "top"
//   "u1000"                  -> U 100 (at most three characters count)
//   "u", "u-5", "u2x"        -> U 0;  "u999" -> U 200
//   "x5"                     -> not a list: reported and skipped
#pragma once

#include <string>
#include <string_view>

namespace vntx::rankmill {

inline constexpr int kMaxListLength = 200;

struct OutputName {
  std::string dir;   // as written, with its final separator; empty: none given
  std::string base;  // the name without its extension
};

OutputName SplitOutputName(std::string_view arg);

struct ListParam {
  char letter = 0;  // D U S R M C T B I, or 0 for anything else
  int n = 0;
};

ListParam ParseListParam(std::string_view param);

// The number after the letter: at most three characters, above 200 is 200,
// missing, invalid or negative is 0.
int ListLength(std::string_view digits);

// "-C" in any letter case.
bool IsColourEditorSwitch(std::string_view arg);

}  // namespace vntx::rankmill
