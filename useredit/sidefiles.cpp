/*
 * Reads and extends the text files that accompany the user records: questionnaire answers and
 * lists of names. ReadTextLines is the common reader, delivering one line at a time to a callback
 * that can stop it early. FindAnswers and NameInList build on it, each keeping its state in
 * variables its callback captures.
 */
#include "sidefiles.h"

#include <sstream>

#include "platform/doserror.h"
#include "platform/dospath.h"
#include "platform/fileio.h"
#include "console/textutil.h"

namespace vntx::useredit {

// Returns false only when the file cannot be opened; a callback that stops early still counts as
// success. The string passed to the callback is reused, so a caller must copy what it wants to
// keep.
bool ReadTextLines(const std::string& path, const std::function<bool(const std::string&)>& line,
                   const std::function<void()>& idle) {
  auto f = File::TryOpen(path, OpenMode::kRead);
  if (!f) return false;
  std::vector<char> buf(65535);
  std::string cur;
  // pendingCr outlives the block loop, so a CR ending one block and an LF starting the next count
  // as one line end.
  bool pendingCr = false, any = false;
  std::uint64_t offset = 0;
  for (;;) {
    std::size_t n = f->ReadSomeAt(offset, buf.data(), buf.size());
    if (n == 0) break;
    offset += n;
    for (std::size_t i = 0; i < n; ++i) {
      char c = buf[i];
      if (pendingCr) {
        pendingCr = false;
        if (c == '\n') continue;
      }
      if (c == '\r' || c == '\n') {
        pendingCr = c == '\r';
        if (!line(cur)) return true;
        cur.clear();
        any = false;
        continue;
      }
      any = true;
      // Characters beyond the limit are dropped, but the line is still delivered once, not split
      // in two.
      if (cur.size() < kMaxTextLine) cur.push_back(c);
    }
    if (idle) idle();
  }
  if (any && cur != "\x1A") line(cur);  // a last line without line end (and no DOS end-of-file mark)
  return true;
}

bool IsAnswerHeader(const std::string& line) {
  return line.find("** ") != std::string::npos && line.find(" answered on ") != std::string::npos;
}

// Collects the first block whose header contains the name, ignoring case. No value means the file
// did not open; a block without lines means no header matched.
std::optional<AnswerBlock> FindAnswers(const std::string& path, const std::string& name,
                                       const std::function<void()>& idle) {
  AnswerBlock block;
  std::string key = UpperNational(name);
  bool inBlock = false;
  bool opened = ReadTextLines(
      path,
      [&](const std::string& l) {
        if (IsAnswerHeader(l)) {
          // The next header ends the block, whoever it belongs to.
          if (inBlock) return false;
          if (UpperNational(l).find(key) != std::string::npos) {
            inBlock = true;
            block.lines.push_back(l);
          }
          return true;
        }
        // The header counts towards the limit, since it is already in the list.
        if (inBlock && block.lines.size() < kAnswerLinesShown) block.lines.push_back(l);
        return true;
      },
      idle);
  if (!opened) return std::nullopt;
  return block;
}

// Lists the paths to try in order. The copy in the system directory is added second, and only when
// the typed name is the standard answer file.
std::vector<std::string> AnswerFileCandidates(const std::string& typed, const std::string& currentDir,
                                              const std::string& systemDir) {
  std::vector<std::string> paths;
  try {
    std::string mapped = MapDosPath(typed);
    paths.push_back(IsHostPath(mapped) ? mapped : JoinPath(currentDir, MatchNameInDir(currentDir, mapped)));
  } catch (const DosError&) {
    // A drive letter without a mapping: nothing to open there.
  }
  if (UpperNational(typed) == kNewUserAnswers) paths.push_back(JoinPath(systemDir, MatchNameInDir(systemDir, "newuser.asw")));
  return paths;
}

// Tells whether some line equals the full name or one of its first five words, ignoring case. For
// "John Smith" a line "smith" matches, but "Smithson" does not. A file that cannot be opened gives
// false.
bool NameInList(const std::string& path, const std::string& name) {
  std::string upper = UpperNational(name);
  std::vector<std::string> words;
  {
    std::istringstream in(upper);
    std::string w;
    while (words.size() < 5 && in >> w) words.push_back(w);
  }
  bool found = false;
  ReadTextLines(path, [&](const std::string& l) {
    std::string u = UpperNational(l);
    if (u == upper) found = true;
    for (const auto& w : words)
      if (!u.empty() && u == w) found = true;
    return !found;
  });
  return found;
}

AppendResult AppendNameToList(const std::string& path, const std::string& name) {
  std::string text = name + "\r\n";
  if (auto f = File::TryOpen(path, OpenMode::kReadWrite)) {
    std::uint64_t size = f->Size();
    // An empty file has no last byte to look at, and position size - 1 would wrap around.
    if (size > 0) {
      char last = 0;
      f->ReadAt(size - 1, &last, 1);
      // Without this, the new name would be joined to an unfinished last line.
      if (last != '\n') text = "\r\n" + text;
    }
    f->WriteAt(size, text.data(), text.size());
    return AppendResult::kAppended;
  }
  File f = File::Create(path);
  f.WriteAt(0, text.data(), text.size());
  return AppendResult::kCreated;
}

}  // namespace vntx::useredit
