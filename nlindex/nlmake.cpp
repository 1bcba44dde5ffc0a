/*
 * Rebuilds the nodelist index in one run. RunNlMake takes the nodelist directory from the
 * configuration record, deletes the old index and include files and lists the nodelists to read:
 * the newest NODELIST first, then one path per parameter. For a list that opens it appends an
 * include record, and IndexFile then turns the kind lines into index records through
 * IndexAppender. An index record's file number is the place of its include record, so include
 * records must be appended in file number order.
 */
#include "nlindex/nlmake.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <charconv>
#include <limits>

#include "nlindex/nodeindex.h"
#include "nlindex/scanner.h"
#include "platform/cp437.h"
#include "platform/doserror.h"
#include "platform/dospath.h"
#include "platform/fileio.h"
#include "records/config.h"

namespace vntx::nl {
namespace {

constexpr const char* kBanner1 = "NLMAKE 1.0 - Vantorix nodelist index maker";
constexpr const char* kBanner2 = "Written by the Vantorix development team";
constexpr std::size_t kIndexBufferRecords = 6553;  // about 64 KB of records

bool AllDigits(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

std::string Upper(std::string_view s) {
  std::string u(s);
  for (char& c : u) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return u;
}

// Expects digits only, since from_chars would stop quietly at the first other character. A number
// too large for the type counts as the highest possible version.
unsigned long long VersionNumber(std::string_view ext) {
  unsigned long long v = 0;
  auto [p, ec] = std::from_chars(ext.data(), ext.data() + ext.size(), v);
  return ec == std::errc() ? v : std::numeric_limits<unsigned long long>::max();
}

// Appends index records through a buffer, so that a nodelist costs a few
// large writes instead of one per line.
class IndexAppender {
 public:
  // Starting at the present file size keeps the records of the lists indexed before. The size is
  // read once, so nothing else may write to the file while the appender is in use.
  explicit IndexAppender(File& file) : file_(file), end_(file.Size()) { buffer_.reserve(kIndexBufferRecords * 10); }
  void Add(const NodeIndexRecord& rec) {
    buffer_.insert(buffer_.end(), rec.raw.begin(), rec.raw.end());
    // The buffer grows in steps of 10 bytes and reaches 65530 exactly, so it stays within its
    // reservation.
    if (buffer_.size() >= kIndexBufferRecords * NodeIndexRecord::kSize) Flush();
  }
  void Flush() {
    if (buffer_.empty()) return;
    file_.WriteAt(end_, buffer_.data(), buffer_.size());
    end_ += buffer_.size();
    buffer_.clear();
  }

 private:
  File& file_;
  std::uint64_t end_;
  std::vector<std::uint8_t> buffer_;
};

// The file is not opened in an append mode; callers write at the offset they take from Size().
File OpenForAppend(const std::string& path) {
  if (auto f = File::TryOpen(path, OpenMode::kReadWrite)) return std::move(*f);
  return File::Create(path);
}

// The current zone, region and net, shown on one line that overwrites
// itself.
struct Position {
  // A new zone does not reset region and net. Each number stands until the next line of its own
  // kind, even across lists, because RunNlMake keeps one Position for the whole run.
  int zone = 0, region = 0, net = 0;
  void Show(std::ostream& out) {
    text.clear();
    auto number = [&](int v) {
      // The longest int, with its minus sign, takes 11 characters. to_chars writes no terminating
      // zero, so the text is appended by its end pointer.
      char digits[12];
      text.append(digits, std::to_chars(digits, digits + sizeof digits, v).ptr);
    };
    text.append("    Zone : ");
    number(zone);
    text.append("   Region : ");
    number(region);
    text.append("   Net : ");
    number(net);
    // The blanks wipe digits left by a longer line before; the CR goes back to the line start
    // without a new line.
    text.append("          \r");
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
  }
  std::string text;  // kept to spare an allocation per line
};

// Indexes one opened nodelist as file number `fileNumber`.
void IndexFile(int fd, const std::string& path, int fileNumber, File& index, Position& pos, std::ostream& out) {
  IndexAppender appender(index);
  bool tooLarge = false;
  ScanNodelist(fd, path, [&](const KindLine& line) {
    // The record stores the offset as a signed 32-bit number, so 2147483647 is the last one that
    // fits. Returning false ends the scan; records added so far are kept.
    if (line.offset > static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max())) {
      tooLarge = true;
      return false;
    }
    switch (line.kind) {
      case LineKind::kZone: pos.zone = line.number; break;
      case LineKind::kRegion: pos.region = line.number; break;
      case LineKind::kHost: pos.net = line.number; break;
    }
    pos.Show(out);
    NodeIndexRecord rec;
    rec.SetKind(static_cast<std::uint8_t>(line.kind));
    rec.SetNumber(line.number);
    rec.SetFileNumber(static_cast<std::uint8_t>(fileNumber));
    rec.SetOffset(static_cast<std::int32_t>(line.offset));
    appender.Add(rec);
    return true;
  });
  // The appender has no destructor that writes, so without this call the last part-filled buffer
  // would be lost.
  appender.Flush();
  if (tooLarge) out << "\n" << path << " is larger than 2 GB; the index stops at that point.\n";
}

}  // namespace

std::string NewestExtension(const std::vector<VersionCandidate>& candidates) {
  std::string best = "0";
  int bestYear = 0;
  unsigned long long bestNumber = 0;
  bool found = false;
  for (const auto& c : candidates) {
    if (!AllDigits(c.extension)) continue;
    unsigned long long n = VersionNumber(c.extension);
    // found lets the first numbered candidate in whatever its year and number. On a full tie the
    // earlier candidate stays. For 014 and 021 of 1994 and 007 of 1995, best goes from 014 to 021
    // by number, then to 007 by year.
    if (!found || c.year > bestYear || (c.year == bestYear && n > bestNumber)) {
      best = c.extension;
      bestYear = c.year;
      bestNumber = n;
      found = true;
    }
  }
  return best;
}

std::string NewestVersionPath(const std::string& dir, const std::string& base) {
  std::vector<VersionCandidate> candidates;
  std::string prefix = Upper(base) + ".";
  if (DIR* d = ::opendir(dir.c_str())) {
    while (dirent* e = ::readdir(d)) {
      std::string name = e->d_name;
      // Names match in any letter case, and something must follow the dot.
      if (name.size() <= prefix.size() || Upper(name.substr(0, prefix.size())) != prefix) continue;
      struct stat st {};
      if (::stat(JoinPath(dir, name).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
      std::tm tm{};
      ::localtime_r(&st.st_mtime, &tm);
      // The year is that of local time, so a file changed around New Year can depend on the time
      // zone.
      candidates.push_back({name.substr(prefix.size()), tm.tm_year + 1900});
    }
    ::closedir(d);
  }
  std::string ext = NewestExtension(candidates);
  // With no candidates, or a directory that can't be opened, this is BASE.0, which the caller then
  // fails to open and skips.
  return JoinPath(dir, MatchNameInDir(dir, base + "." + ext));
}

int RunNlMake(const std::vector<std::string>& args, std::ostream& out) {
  out << kBanner1 << "\n" << kBanner2 << "\n\n" << EncodeCp437("\xFE Including :", LocaleCharset(), true) << "\n";
  ExtConfig ext;
  switch (LoadSingleRecord(MapDosPath(kExtConfigFile), ext)) {
    case LoadResult::kOk: break;
    case LoadResult::kMissing: out << "\nVCONFIG.BBS not found!\n"; return 0;
    case LoadResult::kUnreadable: out << "\nCan't read VCONFIG.BBS (shorter than one record)!\n"; return 0;
  }
  // Throws DosError 3 naming VCONFIG.BBS and the field for a damaged path.
  std::string dir = NormaliseDir(PathFromRecord(ext.NodelistPath(), {kExtConfigFile, "record 1", "NodelistPath"}));
  // The size test keeps a one-character path such as "/" from becoming empty.
  if (dir.size() > 1) dir.pop_back();
  if (!DirectoryExists(dir)) {
    out << "\nNodelist directory " << dir << " not found!\n";
    return 0;
  }
  std::string indexPath = JoinPath(dir, kIndexFile);
  std::string includePath = JoinPath(dir, kIncludeFile);
  // Both files must go before the loop, as OpenForAppend would add to old records. The name is
  // looked up first so that a file spelled in another letter case is found too.
  DeleteFile(JoinPath(dir, MatchNameInDir(dir, kIndexFile)));
  DeleteFile(JoinPath(dir, MatchNameInDir(dir, kIncludeFile)));

  std::vector<std::string> lists{NewestVersionPath(dir, "NODELIST")};
  for (const std::string& a : args) {
    // A parameter with a dot names one exact file; without a dot it is a base name whose newest
    // version is looked up, in a subdirectory if it has one.
    if (a.find('.') != std::string::npos) {
      lists.push_back(MapDosPath(JoinPath(dir, a)));
    } else {
      std::string sub = a.find_last_of("\\/") == std::string::npos ? "" : a.substr(0, a.find_last_of("\\/"));
      std::string base = BaseName(a);
      lists.push_back(NewestVersionPath(sub.empty() ? dir : MapDosPath(JoinPath(dir, sub)), base));
    }
  }
  for (const auto& l : lists) out << l << "\n";
  out.flush();

  Position pos;
  int skipped = 0;
  for (std::size_t i = 0; i < lists.size(); ++i) {
    const std::string& path = lists[i];
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat st {};
    // open also succeeds on a directory when reading, so directories are sorted out here.
    if (fd >= 0 && (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode))) {
      ::close(fd);
      fd = -1;
    }
    if (fd < 0) {
      ++skipped;
      continue;
    }
    // Skipped lists use up no number. If the second of four lists is missing, the third has i = 2
    // and skipped = 1 and becomes file 2. 255 is the most the record's one byte can hold.
    int fileNumber = static_cast<int>(i) - skipped + 1;
    if (fileNumber > 255) {
      ::close(fd);
      out << "\nOnly 255 nodelist files can be indexed; " << path << " and the files after it are left out.\n";
      break;
    }
    // Opened only after a list has opened, so a run that finds no list creates neither file.
    File index = OpenForAppend(indexPath);
    File include = OpenForAppend(includePath);
    NodeIncludeRecord inc;
    inc.SetFileName(BaseName(path).substr(0, 16));
    include.WriteAt(include.Size(), inc.raw.data(), inc.raw.size());
    include.Close();
    // fd is a plain descriptor that nothing closes by itself, and the scan throws on a read error.
    try {
      IndexFile(fd, path, fileNumber, index, pos, out);
    } catch (...) {
      ::close(fd);
      throw;
    }
    ::close(fd);
    index.Close();
  }
  out << "\n";
  return 0;
}

}  // namespace vntx::nl
