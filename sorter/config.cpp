/*
 * Finds LINEUP.CFG and turns its text into a LineupConfig. ParseConfig cuts one line after another
 * off the front of the text and never fails: unknown keywords are skipped and a bad level becomes
 * 0. It expects CP437; HostTextToCp437 does that conversion, and the caller has to apply it first.
 */
#include "sorter/config.h"

#include "platform/cp437.h"
#include "platform/dospath.h"
#include "platform/env.h"
#include "platform/fileio.h"

namespace vntx::lineup {
namespace {

std::string_view TrimLeft(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  return s;
}

// Removes \r as well, because ParseConfig splits at \n and a DOS line ends in \r\n.
std::string_view TrimRight(std::string_view s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

// A level as a sysop writes it; anything that is not a 16-bit number is 0.
std::uint16_t ParseLevel(std::string_view s) {
  s = TrimRight(s);
  // Five digits keep v at 99999 or less, so the sum cannot overflow; 65536 and above still give 0
  // at the end.
  if (s.empty() || s.size() > 5) return 0;
  unsigned v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return 0;
    v = v * 10 + static_cast<unsigned>(c - '0');
  }
  return v > 0xFFFF ? 0 : static_cast<std::uint16_t>(v);
}

}  // namespace

std::string HostTextToCp437(std::string_view text) {
  bool ascii = true;
  for (std::string_view rest = text; !rest.empty();) {
    char32_t u = 0;
    int n = DecodeUtf8(rest, &u);
    // One bad sequence makes the whole text count as CP437, so it is never converted in part.
    if (n <= 0) return std::string(text);
    ascii = ascii && n == 1;
    rest.remove_prefix(static_cast<std::size_t>(n));
  }
  return ascii ? std::string(text) : Utf8ToCp437(text);
}

LineupConfig ParseConfig(std::string_view text) {
  LineupConfig cfg;
  while (!text.empty()) {
    auto nl = text.find('\n');
    std::string_view line = text.substr(0, nl);
    text = nl == std::string_view::npos ? std::string_view() : text.substr(nl + 1);
    line = TrimRight(TrimLeft(line));
    if (line.empty() || line.front() == ';') continue;
    auto sp = line.find(' ');
    std::string keyword = ArgUpper(line.substr(0, sp));
    std::string_view value = sp == std::string_view::npos ? std::string_view() : TrimLeft(line.substr(sp + 1));
    if (keyword == "SYSOPNAME") {
      if (cfg.sysops.names.size() < kMaxSysops)
        cfg.sysops.names.push_back(ArgUpper(value.substr(0, kMaxSysopName)));
    } else if (keyword == "SYSOPSEC") {
      if (cfg.sysops.levels.size() < kMaxSysops) cfg.sysops.levels.push_back(ParseLevel(value));
    } else if (keyword == "SORTBY") {
      // Each SORTBY line starts over, so the last one wins, even when it names no keys.
      cfg.sortBy.clear();
      while (!value.empty()) {
        auto end = value.find(' ');
        // A doubled space puts the next one at position 0, which would otherwise add an empty
        // word.
        if (end != 0) cfg.sortBy.emplace_back(value.substr(0, end));
        value = end == std::string_view::npos ? std::string_view() : value.substr(end + 1);
      }
    } else if (keyword == "STOPIFERROR") {
      // The keyword alone decides; a value after it is ignored.
      cfg.stopIfError = true;
    }
  }
  return cfg;
}

std::optional<std::string> FindConfigFile(const std::string& currentDir, const std::string& programDir,
                                          const std::string& vntxDir, std::string_view path) {
  const char* kName = "LINEUP.CFG";
  std::vector<std::string> dirs = {currentDir, programDir};
  if (!vntxDir.empty()) dirs.push_back(vntxDir);
  while (!path.empty()) {
    auto colon = path.find(':');
    std::string_view dir = path.substr(0, colon);
    // An empty PATH entry is skipped and does not stand for the current directory.
    if (!dir.empty()) dirs.emplace_back(dir);
    path = colon == std::string_view::npos ? std::string_view() : path.substr(colon + 1);
  }
  for (const auto& dir : dirs) {
    std::string file = JoinPath(dir, MatchNameInDir(dir, kName));
    if (FileExists(file)) return file;
  }
  return std::nullopt;
}

std::optional<std::string> FindConfigFile() {
  std::string vntx = GetEnv("VNTX").empty() ? std::string() : SystemDirectory();
  return FindConfigFile(CurrentDirectory(), ProgramDirectory(), vntx, GetEnv("PATH"));
}

}  // namespace vntx::lineup
