/*
 * Loads the context help into a map from topic number to title and text. LoadHelpFile reads the
 * file in one piece and ParseHelpText cuts it into lines and goes through them once. Failures come
 * back as a code in the result, which HelpErrorText turns into a message. The topics count only
 * when that code is 0, since a format error can leave the earlier ones in the map.
 */
#include "helpfile.h"

#include <new>

#include "platform/doserror.h"
#include "platform/fileio.h"

namespace vntx::useredit {
namespace {

constexpr const char* kMagic = "VNTXUSER HELP 1";
constexpr std::size_t kMaxHelpSize = 4u << 20;

// "@topic 14 Name" gives number 14 and title "Name". At most five digits are taken, which keeps n
// within 99999; a sixth is not a blank and so fails the line. A missing title fails it too.
bool ParseTopicLine(const std::string& line, HelpTopic& t) {
  std::size_t i = 6;  // after "@topic"
  if (line.size() <= i || line[i] != ' ') return false;
  while (i < line.size() && line[i] == ' ') ++i;
  std::size_t start = i;
  int n = 0;
  while (i < line.size() && line[i] >= '0' && line[i] <= '9' && i - start < 5) n = n * 10 + (line[i++] - '0');
  if (i == start || (i < line.size() && line[i] != ' ')) return false;
  while (i < line.size() && line[i] == ' ') ++i;
  t = HelpTopic{n, line.substr(i), {}};
  return !t.title.empty();
}

}  // namespace

HelpLoadResult ParseHelpText(const std::string& text) {
  HelpLoadResult r;
  std::vector<std::string> lines;
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t nl = text.find('\n', pos);
    std::string l = text.substr(pos, nl == std::string::npos ? std::string::npos : nl - pos);
    // Takes off the CR of DOS line ends, which would otherwise keep "@end" and the first line from
    // matching.
    if (!l.empty() && l.back() == '\r') l.pop_back();
    lines.push_back(std::move(l));
    if (nl == std::string::npos) break;
    pos = nl + 1;
  }
  if (lines.empty()) {
    r.error = dos::kDiskReadError;
    return r;
  }
  if (lines[0] != kMagic) {
    r.error = dos::kInvalidNumericFormat;
    return r;
  }
  HelpTopic* cur = nullptr;
  for (std::size_t i = 1; i < lines.size(); ++i) {
    const std::string& l = lines[i];
    // Whatever follows this line is ignored. A file without a single topic is refused.
    if (l == "@end") {
      if (r.help.topics.empty()) r.error = dos::kInvalidNumericFormat;
      return r;
    }
    if (l.rfind("@topic", 0) == 0) {
      HelpTopic t;
      if (!ParseTopicLine(l, t) || r.help.topics.count(t.number)) {
        r.error = dos::kInvalidNumericFormat;
        return r;
      }
      // The pointer stays valid while topics are added, because a std::map does not move its
      // elements.
      cur = &(r.help.topics[t.number] = std::move(t));
      continue;
    }
    // Before the first topic only blank lines and ";" comments may stand; after it, a line
    // beginning with ";" is topic text.
    if (!cur) {
      if (l.empty() || l[0] == ';') continue;
      r.error = dos::kInvalidNumericFormat;
      return r;
    }
    if (l.find('\0') != std::string::npos) {
      r.error = dos::kInvalidNumericFormat;
      return r;
    }
    cur->lines.push_back(l);
  }
  r.error = dos::kDiskReadError;  // no "@end": the file was cut short
  r.help.topics.clear();
  return r;
}

HelpLoadResult LoadHelpFile(const std::string& path) {
  HelpLoadResult r;
  try {
    auto f = File::TryOpen(path, OpenMode::kRead, &r.error);
    if (!f) return r;
    // Checked before memory is taken for the text.
    if (f->Size() > kMaxHelpSize) {
      r.error = 203;
      return r;
    }
    std::string text(static_cast<std::size_t>(f->Size()), '\0');
    // Shortened to what was really read, so that a short read leaves no NULs at the end.
    text.resize(f->ReadSomeAt(0, text.data(), text.size()));
    return ParseHelpText(text);
  } catch (const DosError& e) {
    r.error = e.code();
  } catch (const std::bad_alloc&) {
    r.error = 203;
  }
  return r;
}

std::string HelpErrorText(int error) {
  switch (error) {
    case 2: return "  Help file VNTXUSER.HLP not found";
    case 100: return "  Unexpected end of file reading VNTXUSER.HLP";
    case 106: return "  Help file has invalid format";
    case 203: return "  Insufficient heap space available";
    default: return "  Help initialization error " + std::to_string(error);
  }
}

}  // namespace vntx::useredit
