/*
 * Grows a prefix by one component at a time and calls mkdir on the mapped form of each:
 * C:\BBS\TEXT gives C:\BBS, then C:\BBS\TEXT. A failure on one level does not stop the walk; the
 * last level's result is what the caller gets.
 */
#include "platform/makedirs.h"

#include <sys/stat.h>

#include <cctype>
#include <cerrno>
#include <string>

#include "platform/doserror.h"
#include "platform/dospath.h"

namespace vntx {
namespace {

bool IsSep(char c) { return c == '\\' || c == '/'; }

int MakeOneLevel(const std::string& hostPath) {
  if (::mkdir(hostPath.c_str(), 0777) == 0) return 0;
  return DosErrorFromErrno(errno, true);
}

}  // namespace

int MakeDirectoryLevels(std::string_view dosPath) {
  std::string prefix;
  std::string_view rest = dosPath;
  bool hasDrive = rest.size() >= 2 && rest[1] == ':' && std::isalpha(static_cast<unsigned char>(rest[0]));
  if (hasDrive) {
    prefix = std::string(rest.substr(0, 2));
    rest = rest.substr(2);
  }
  bool rooted = !rest.empty() && IsSep(rest[0]);
  char sep = IsHostPath(dosPath) ? '/' : '\\';
  // Map the whole path once first, so that an unmapped drive is reported
  // before any level is made.
  (void)MapDosPath(dosPath);
  // Stays the answer when the path names no component, as with "C:\" or an empty path.
  int result = dos::kPathNotFound;
  bool first = true;
  std::string component;
  auto makeLevel = [&] {
    // Doubled or trailing separators end here, leaving the last result as it was.
    if (component.empty()) return;
    if (!first || hasDrive || rooted) prefix += sep;
    prefix += component;
    first = false;
    component.clear();
    result = MakeOneLevel(MapDosPath(prefix));
  };
  for (char c : rest) {
    if (IsSep(c))
      makeLevel();
    else
      component += c;
  }
  makeLevel();
  return result;
}

}  // namespace vntx
