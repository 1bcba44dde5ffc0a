/*
 * Converts limit and file-area records to lines of control text and back. The writers join the
 * fields with single spaces; the readers cut a line with SplitWords and check its numbers with
 * ParseWord, so both directions share one blank-separated layout. ParseLimitsCtl runs the limits
 * reader over a whole text and separates the outcomes into records and problems.
 */
#include "records/controltext.h"

#include <charconv>

#include "records/textlines.h"

namespace vntx {
namespace {

// The words are views into s, so the text behind s must outlive them.
std::vector<std::string_view> SplitWords(std::string_view s) {
  std::vector<std::string_view> words;
  std::size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
    std::size_t start = i;
    while (i < s.size() && s[i] != ' ' && s[i] != '\t') ++i;
    if (i > start) words.push_back(s.substr(start, i - start));
  }
  return words;
}

std::optional<std::uint16_t> ParseWord(std::string_view s) {
  unsigned v = 0;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  // Trailing characters fail here, as in "12x", and so does 70000, which fits unsigned but not 16
  // bits.
  if (ec != std::errc() || p != s.data() + s.size() || v > 0xFFFF) return std::nullopt;
  return static_cast<std::uint16_t>(v);
}

}  // namespace

std::string LimitsCtlLine(const LimitsRecord& rec) {
  std::string line = std::to_string(rec.Security());
  for (int k = 0; k <= 7; ++k) line.append(" ").append(std::to_string(rec.Limit(k)));
  line.append(kDosLineEnd);
  return line;
}

std::optional<LimitsRecord> ParseLimitsCtlLine(std::string_view line, std::string* error) {
  line = line.substr(0, line.find(';'));
  auto words = SplitWords(line);
  // Leaves *error untouched; ParseLimitsCtl tells a blank line from a bad one by that.
  if (words.empty()) return std::nullopt;
  auto fail = [&](std::string why) -> std::optional<LimitsRecord> {
    if (error) *error = std::move(why);
    return std::nullopt;
  };
  if (words.size() != 9) return fail("expected 9 numbers, found " + std::to_string(words.size()));
  LimitsRecord rec;
  for (int i = 0; i < 9; ++i) {
    auto v = ParseWord(words[i]);
    if (!v) return fail("\"" + std::string(words[i]) + "\" is not a number from 0 to 65535");
    if (i == 0)
      rec.SetSecurity(*v);
    else
      rec.SetLimit(i - 1, *v);
  }
  if (rec.Security() == 0) return fail("security level 0");
  return rec;
}

std::vector<LimitsRecord> ParseLimitsCtl(std::string_view text, std::vector<LimitsCtlProblem>* problems) {
  std::vector<LimitsRecord> out;
  int number = 0;
  for (std::string_view line : SplitTextLines(text)) {
    ++number;
    // Fresh for each line, or an earlier reason would be reported again for a blank line.
    std::string why;
    if (auto rec = ParseLimitsCtlLine(line, &why))
      out.push_back(*rec);
    else if (!why.empty() && problems)
      problems->push_back({number, why});
  }
  return out;
}

std::string FileAreasCtlLine(const FileAreaRecord& rec) {
  std::string name = rec.AreaName();
  for (char& c : name)
    if (c == ' ') c = '_';
  std::string line = rec.AreaPath();
  line.append(" ").append(std::to_string(rec.Security())).append(" ").append(name);
  line.append(kDosLineEnd);
  return line;
}

std::optional<FileAreaCtlEntry> ParseFileAreasCtlLine(std::string_view line) {
  auto words = SplitWords(line);
  // A blank inside the path or name would make a fourth word and the line would be refused, hence
  // the underscores.
  if (words.size() != 3) return std::nullopt;
  auto level = ParseWord(words[1]);
  if (!level) return std::nullopt;
  FileAreaCtlEntry e{std::string(words[0]), *level, std::string(words[2])};
  for (char& c : e.name)
    if (c == '_') c = ' ';
  return e;
}

}  // namespace vntx
