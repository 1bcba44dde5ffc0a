/*
 * Collects text in line_ until Flush converts it, drops trailing blanks and writes it with a
 * newline.
 */
#include "sorter/plainscreen.h"

#include "sorter/cp437text.h"

namespace vntx::lineup {

void PlainScreen::Write(std::string_view text, std::uint8_t) { line_.append(text); }

void PlainScreen::WriteAtColumn(int column, std::string_view text, std::uint8_t) {
  // Columns count from 1: "60" at column 78 fills indexes 77 and 78.
  auto at = static_cast<std::size_t>(column - 1);
  if (line_.size() < at + text.size()) line_.resize(at + text.size(), ' ');
  line_.replace(at, text.size(), text);
}

void PlainScreen::Flush(bool always) {
  if (line_.empty() && !always) return;
  std::string out = Cp437LineToUtf8(line_);
  while (!out.empty() && out.back() == ' ') out.pop_back();
  out += '\n';
  std::fputs(out.c_str(), out_);
  std::fflush(out_);
  line_.clear();
}

}  // namespace vntx::lineup
