/*
 * Turns a directory answer into a host path plus the text to store for it, and words the messages
 * about it. ResolveDir trims and expands the answer, looks for a mapped drive whose root holds the
 * result, and builds the DOS form from that drive's letter and the rest of the path. A refusal is
 * recorded in the result, so the problem field has to be checked before the directory is used.
 */
#include "install/paths.h"

#include <cctype>
#include <filesystem>
#include <optional>

#include "platform/doserror.h"
#include "platform/dospath.h"

namespace vntx::install {
namespace {

std::string Trim(std::string_view s) {
  std::size_t b = 0, e = s.size();
  while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
  while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
  return std::string(s.substr(b, e - b));
}

// Keeps a lone "/", which is the root itself.
std::string StripSlash(std::string p) {
  while (p.size() > 1 && p.back() == '/') p.pop_back();
  return p;
}

// The root of drive `letter` as a clean host path, or nothing.
std::optional<std::string> MappedRoot(char letter) {
  try {
    return StripSlash(std::filesystem::path(DriveRoot(letter)).lexically_normal().string());
  } catch (const DosError&) {
    return std::nullopt;
  }
}

// The character after the root must be "/", so "/srv/bbs2" is not below "/srv/bbs". The root must
// come without a trailing slash for this to work.
bool Below(const std::string& path, const std::string& root) {
  if (root == "/") return true;
  return path == root || (path.size() > root.size() && path.compare(0, root.size(), root) == 0 &&
                          path[root.size()] == '/');
}

// "C:\BBS\TEXT" for a host path below drive C's root.
std::string DosForm(char drive, const std::string& root, const std::string& host) {
  // With root "/srv/c" the host path "/srv/c/BBS" leaves "/BBS" and gives "C:\BBS" for drive C;
  // the root itself leaves nothing and gets its backslash at the end. For root "/" nothing is cut,
  // as its slash is the one that starts the rest.
  std::string rest = host.substr(root == "/" ? 0 : root.size());
  std::string out = std::string(1, drive) + ":";
  for (char c : rest) out += c == '/' ? '\\' : c;
  if (out.size() == 2) out += '\\';
  return out;
}

// The drive that holds a host path: the current drive first, then the
// drive with the longest root that holds it.
std::optional<std::pair<char, std::string>> DriveHolding(const std::string& host) {
  std::optional<std::pair<char, std::string>> best;
  if (char cur = CurrentDrive()) {
    if (auto root = MappedRoot(cur); root && Below(host, *root)) return std::make_pair(cur, *root);
  }
  for (char c = 'A'; c <= 'Z'; ++c) {
    auto root = MappedRoot(c);
    // With equally long roots the earlier letter stays, as only a longer root replaces it.
    if (root && Below(host, *root) && (!best || root->size() > best->second.size())) best = std::make_pair(c, *root);
  }
  return best;
}

}  // namespace

ResolvedDir ResolveDir(std::string_view textIn, std::size_t maxLen, bool trailingSep) {
  ResolvedDir d;
  std::string text = Trim(textIn);
  if (text.empty()) {
    d.problem = DirProblem::kEmpty;
    return d;
  }
  try {
    d.host = StripSlash(NormaliseDir(text));
  } catch (const DosError& e) {
    d.problem = DirProblem::kNoDrive;
    d.detail = e.detail().empty() ? e.what() : e.detail();
    return d;
  }
  if (auto drive = DriveHolding(d.host)) {
    d.stored = DosForm(drive->first, drive->second, d.host);
    d.dosForm = true;
  } else {
    d.stored = d.host;
  }
  // "C:\BBS\TEXT" has 11 characters and counts as 12 with its separator, while "C:\" already ends
  // in one and stays at 3.
  std::size_t len = d.stored.size() + (trailingSep && d.stored.back() != '\\' && d.stored.back() != '/' ? 1 : 0);
  if (len > maxLen) d.problem = DirProblem::kTooLong;
  return d;
}

std::string WithTrailingSeparator(const ResolvedDir& d) {
  char sep = d.dosForm ? '\\' : '/';
  if (!d.stored.empty() && d.stored.back() == sep) return d.stored;
  return d.stored + sep;
}

std::string ProblemText(const ResolvedDir& d, std::string_view what) {
  std::string w(what);
  switch (d.problem) {
    case DirProblem::kEmpty:
      return "Error! " + w + " is empty: files would go to the root of the drive.";
    case DirProblem::kTooLong:
      return "Error! " + w + " " + d.stored + " is too long for its field.";
    case DirProblem::kNoDrive:
      return "Error! " + w + ": " + d.detail + ".";
    case DirProblem::kNone:
      break;
  }
  return {};
}

std::string HostPathWarning(const ResolvedDir& d) {
  return "Note: " + d.stored + " lies on no drive mapped by VNTX_DRIVE_<letter>; DOS nodes cannot use it.";
}

}  // namespace vntx::install
