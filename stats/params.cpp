/*
 * Takes the parameters apart without reporting errors: a parameter that is no list comes back with
 * letter 0, an unusable number as length 0. ParseListParam reads the first character as the letter
 * and leaves the rest to ListLength.
 */
#include "stats/params.h"

#include <string_view>

namespace vntx::rankmill {
namespace {

char UpperAscii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

constexpr std::string_view kListLetters = "DUSRMCTBI";

}  // namespace

OutputName SplitOutputName(std::string_view arg) {
  OutputName out;
  std::size_t cut = arg.find_last_of("\\/:");
  std::string_view name = arg;
  if (cut != std::string_view::npos) {
    out.dir = std::string(arg.substr(0, cut + 1));
    name = arg.substr(cut + 1);
  }
  // The dot is looked for only after the directory is cut off, so "a.b/top" still gives the base
  // name "top".
  std::size_t dot = name.find_last_of('.');
  out.base = std::string(dot == std::string_view::npos ? name : name.substr(0, dot));
  return out;
}

int ListLength(std::string_view digits) {
  // A sign counts as one of the three characters: "+150" is cut to "+15" and gives 15.
  digits = digits.substr(0, 3);
  std::size_t i = 0;
  bool negative = false;
  if (i < digits.size() && (digits[i] == '-' || digits[i] == '+')) negative = digits[i++] == '-';
  if (i == digits.size()) return 0;
  int v = 0;
  for (; i < digits.size(); ++i) {
    if (digits[i] < '0' || digits[i] > '9') return 0;
    v = v * 10 + (digits[i] - '0');
  }
  if (negative) return 0;
  return v > kMaxListLength ? kMaxListLength : v;
}

ListParam ParseListParam(std::string_view param) {
  ListParam p;
  if (param.empty()) return p;
  char letter = UpperAscii(param[0]);
  if (kListLetters.find(letter) == std::string_view::npos) return p;
  p.letter = letter;
  p.n = ListLength(param.substr(1));
  return p;
}

bool IsColourEditorSwitch(std::string_view arg) {
  return arg.size() == 2 && arg[0] == '-' && UpperAscii(arg[1]) == 'C';
}

}  // namespace vntx::rankmill
