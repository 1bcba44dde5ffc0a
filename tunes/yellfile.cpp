#include "tunes/yellfile.h"

#include <cctype>

#include "platform/cp437.h"
#include "platform/doserror.h"
#include "platform/dospath.h"
#include "platform/fileio.h"
#include "records/textlines.h"

namespace vntx::tunes {
namespace {

constexpr std::string_view kHeader = "; Yell sound configuration file for Vantorix version 1.03 and higher";
constexpr std::string_view kTitlePrefix = ";       ";  // the title starts at the ninth character
// The title is on line 3; a sane file has it within its first few hundred
// bytes. Reading no more keeps a huge or binary file from costing anything.
constexpr std::size_t kReadLimit = 4096;

std::string_view TrimRight(std::string_view s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

// The file as the directory spells it (a DOS copy may have made it lower
// case); a new one gets the upper-case name.
std::string YellPath(const std::string& dir) { return JoinPath(dir, MatchNameInDir(dir, kYellFileName)); }

}  // namespace

int TuneNamedIn(std::string_view text) {
  std::vector<std::string_view> lines = SplitTextLines(text);
  if (lines.size() < 3 || lines[2].size() <= kTitlePrefix.size()) return 1;
  std::string title = AsciiUpper(TrimRight(lines[2].substr(kTitlePrefix.size())));
  for (int k = 1; k <= kTuneCount; ++k)
    if (AsciiUpper(Collection()[k - 1].title) == title) return k;
  return 1;
}

int CurrentTune(const std::string& dir) {
  int err = 0;
  auto f = File::TryOpen(YellPath(dir), OpenMode::kRead, &err);
  if (!f) return 1;
  std::string text(kReadLimit, '\0');
  try {
    text.resize(f->ReadSomeAt(0, text.data(), text.size()));
  } catch (const DosError&) {
    return 1;
  }
  return TuneNamedIn(text);
}

std::string YellFileText(const Tune& tune) {
  std::string t;
  auto line = [&](std::string_view s) {
    t += s;
    t += kDosLineEnd;
  };
  line(kHeader);
  line(";");
  line(std::string(kTitlePrefix) + std::string(tune.title));
  line(";");
  for (std::string_view m : tune.lines) line(m);
  return t;
}

void SaveYellFile(const std::string& dir, const Tune& tune) {
  std::string text = YellFileText(tune);
  std::string path = YellPath(dir);
  try {
    ReplaceFileAtomically(path, text.data(), text.size());
  } catch (const DosError&) {
    DeleteFile(path + ".$$$");  // the half-written temporary, if it got that far
    throw;
  }
}

std::vector<std::string> MusicLinesOf(std::string_view text) {
  std::vector<std::string_view> lines = SplitTextLines(text);
  std::vector<std::string> music;
  for (std::size_t i = 4; i < lines.size(); ++i) music.emplace_back(lines[i]);
  return music;
}

}  // namespace vntx::tunes
