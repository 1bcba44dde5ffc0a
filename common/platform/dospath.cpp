/*
 * Translates the paths that nodes and users write into host paths. MapDosPath picks a starting
 * directory from the drive letter, a leading separator or the current directory, collapses the
 * dots by text, then lets Resolve look up each component's real letter case on disk. Drive roots
 * are read from the environment at each call, so nothing is cached. NormaliseDir builds on this to
 * give absolute directories, while PathFromRecord checks text from data files before it is mapped.
 */
#include "dospath.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "doserror.h"

namespace vntx {
namespace {

bool IsSep(char c) { return c == '\\' || c == '/'; }

// The cast matters: isalpha is undefined for negative values, which bytes from 80h up become where
// char is signed.
bool HasDrive(std::string_view p) {
  return p.size() >= 2 && p[1] == ':' && std::isalpha(static_cast<unsigned char>(p[0]));
}

// lstat does not follow links, so a symbolic link counts as existing even when its target is gone.
bool Exists(const std::string& p) {
  struct stat st {};
  return ::lstat(p.c_str(), &st) == 0;
}

std::string CurrentDir() {
  std::error_code ec;
  auto cwd = std::filesystem::current_path(ec);
  return ec ? std::string(".") : cwd.string();
}

bool EqualNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

// Runs of separators yield no empty components: "A\\B/" gives A and B. The trailing separator is
// lost here, so MapDosPath notes it beforehand.
std::vector<std::string> SplitComponents(std::string_view p) {
  std::vector<std::string> parts;
  std::string cur;
  for (char c : p) {
    if (IsSep(c)) {
      if (!cur.empty()) parts.push_back(cur);
      cur.clear();
    } else {
      cur += c;
    }
  }
  if (!cur.empty()) parts.push_back(cur);
  return parts;
}

// Walks the components below base, resolving letter case while the
// directories exist.
std::string Resolve(std::string base, const std::vector<std::string>& parts, bool trailingSep) {
  bool resolving = true;
  for (const auto& comp : parts) {
    std::string dir = base.empty() ? "." : base;
    std::string name = comp;
    if (resolving && comp != "." && comp != "..") {
      std::string candidate = JoinPath(dir, comp);
      if (!Exists(candidate)) {
        name = MatchNameInDir(dir, comp);
        // No entry matched, so nothing below can exist either; the remaining components are kept
        // as written without further directory scans.
        if (name == comp) resolving = false;
      }
    }
    base = base.empty() ? name : JoinPath(base, name);
  }
  if (trailingSep && (base.empty() || base.back() != '/')) base += '/';
  return base;
}

// DOS takes ".." by the text: "C:\..\X" is "C:\X". Collapses "." and
// "name\..", and lets at most `climbable` leading ".." stand, so that a
// path never climbs above the root of its drive.
std::vector<std::string> CollapseDots(const std::vector<std::string>& parts, std::size_t climbable) {
  std::vector<std::string> out;
  std::size_t climbed = 0;
  for (const auto& comp : parts) {
    if (comp == ".") continue;
    if (comp != "..") {
      out.push_back(comp);
    } else if (out.size() > climbed) {
      out.pop_back();
    } else if (climbed < climbable) {
      out.push_back(comp);
      ++climbed;
    }
  }
  return out;
}

// How many levels the current directory lies below the root of its
// drive; a relative path may climb that far and no further. Without a
// mapped drive there is no drive to leave.
std::size_t CurrentDepthBelowDrive() {
  char drive = CurrentDrive();
  if (!drive) return SIZE_MAX;
  // With C: on /srv/bbs and the current directory /srv/bbs/FILES/NEW, the relative path is
  // FILES/NEW and the depth 2. At the root itself it is ".", which counts as 0.
  auto below = std::filesystem::path(CurrentDir()).lexically_relative(
      std::filesystem::path(DriveRoot(drive)).lexically_normal());
  std::size_t depth = 0;
  for (const auto& part : below)
    if (!part.empty() && part != ".") ++depth;
  return depth;
}

// A NUL would cut the path short at the system call; no file name holds
// one, so none gets past here.
void RefuseNul(std::string_view path) {
  if (path.find('\0') != std::string_view::npos)
    throw DosError(dos::kPathNotFound, std::string(path.substr(0, path.find('\0'))),
                   "the path holds a NUL character");
}

}  // namespace

bool IsHostPath(std::string_view path) { return !path.empty() && path[0] == '/'; }

// The letter may be in either case. An empty variable counts as unset, and the value is returned
// as it stands, without normalising.
std::string DriveRoot(char letter) {
  char up = static_cast<char>(std::toupper(static_cast<unsigned char>(letter)));
  std::string var = std::string("VNTX_DRIVE_") + up;
  const char* v = std::getenv(var.c_str());
  if (v == nullptr || *v == '\0')
    throw DosError(dos::kInvalidDrive, std::string(1, up) + ":",
                   "drive " + std::string(1, up) + ": has no host directory; set " + var);
  return v;
}

// Roots may nest, so the longest one wins: with C: on /srv and D: on /srv/bbs, the directory
// /srv/bbs/FILES is on D:. For equal roots the earlier letter stays. The comparison is purely
// textual.
char CurrentDrive() {
  std::string cwd = CurrentDir();
  char best = 0;
  std::size_t bestLen = 0;
  for (char c = 'A'; c <= 'Z'; ++c) {
    std::string var = std::string("VNTX_DRIVE_") + c;
    const char* v = std::getenv(var.c_str());
    if (v == nullptr || *v == '\0') continue;
    std::string root = std::filesystem::path(v).lexically_normal().string();
    while (root.size() > 1 && root.back() == '/') root.pop_back();
    // The character after the root must be a separator, or /srv/bbs would also claim /srv/bbs2.
    bool under = cwd == root || (cwd.size() > root.size() && cwd.compare(0, root.size(), root) == 0 &&
                                 (root == "/" || cwd[root.size()] == '/'));
    if (under && root.size() > bestLen) {
      best = c;
      bestLen = root.size();
    }
  }
  return best;
}

std::string MatchNameInDir(const std::string& dir, std::string_view name) {
  DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
  if (d == nullptr) return std::string(name);
  std::string found;
  while (dirent* e = ::readdir(d)) {
    std::string_view entry = e->d_name;
    // readdir returns entries in no fixed order; taking the smallest by byte value makes the
    // choice repeatable, so USERS.BBS wins over Users.bbs. A directory that cannot be opened gives
    // the name back unchanged.
    if (EqualNoCase(entry, name) && (found.empty() || entry < found)) found = entry;
  }
  ::closedir(d);
  return found.empty() ? std::string(name) : found;
}

std::string MapDosPath(std::string_view path) {
  RefuseNul(path);
  bool trailing = !path.empty() && IsSep(path.back());
  // A host path keeps its ".." for the system to resolve. One backslash anywhere makes it a DOS
  // path instead: "/FILES\NEW" starts at the root of the current drive.
  if (IsHostPath(path) && path.find('\\') == std::string_view::npos) {
    return Resolve("/", SplitComponents(path), trailing);
  }
  std::string base;
  std::string_view rest = path;
  std::size_t climbable = 0;
  if (HasDrive(path)) {
    // `climbable` stays 0, so ".." cannot leave the drive's root. "C:X" and "C:\X" map alike,
    // since splitting drops the separator.
    base = DriveRoot(path[0]);
    rest = path.substr(2);
  } else if (!path.empty() && IsSep(path[0])) {
    char drive = CurrentDrive();
    base = drive ? DriveRoot(drive) : std::string("/");
  } else {
    climbable = CurrentDepthBelowDrive();
  }
  return Resolve(base, CollapseDots(SplitComponents(rest), climbable), trailing);
}

std::string PathFromRecord(std::string_view text, const RecordPlace& where) {
  // Unsigned, so that national letters from 80h up pass; as negative chars they would fall below
  // 20h and be refused.
  for (unsigned char c : text) {
    if (c >= 0x20 && c != 0x7F) continue;
    char code[8];
    std::snprintf(code, sizeof code, "%02X", c);
    throw DosError(dos::kPathNotFound, where.file,
                   where.record + ", " + where.field + ": the path holds the control character " + code +
                       "h; nothing is read or written through it");
  }
  return std::string(text);
}

// A DosError with a detail yields file and detail without the DOS error text; one without a detail
// yields its what().
std::string PathErrorText(const std::exception& e) {
  const auto* dos = dynamic_cast<const DosError*>(&e);
  if (dos == nullptr) return e.what();
  if (dos->detail().empty()) return dos->what();
  return dos->file() + ", " + dos->detail();
}

std::string NormaliseDir(std::string_view dir) {
  std::string text(dir);
  // The separator has to suit the kind of path: a backslash added to "/srv/bbs" would make
  // MapDosPath treat it as a DOS path.
  if (text.empty() || !IsSep(text.back())) text += IsHostPath(text) ? '/' : '\\';
  std::string mapped = MapDosPath(text);
  std::filesystem::path p(mapped);
  // A path without drive or leading separator is still relative after mapping.
  if (p.is_relative()) p = std::filesystem::path(CurrentDir()) / p;
  std::string out = p.lexically_normal().string();
  if (out.empty() || out.back() != '/') out += '/';
  return out;
}

// An empty `dir` gives the bare name, which stays relative instead of moving to the host's root.
std::string JoinPath(std::string_view dir, std::string_view name) {
  std::string out(dir);
  if (!out.empty() && out.back() != '/') out += '/';
  out += name;
  return out;
}

// The colon counts as a separator, so "C:USERS.BBS" gives USERS.BBS; a path ending in a separator
// gives an empty text.
std::string BaseName(std::string_view path) {
  auto pos = path.find_last_of("\\/:");
  return std::string(pos == std::string_view::npos ? path : path.substr(pos + 1));
}

}  // namespace vntx
