/*
 * Lists directories and reads or sets time stamps through POSIX calls, reporting failure by an
 * empty result or false instead of throwing.
 */
#include "utils/hostfiles.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>

namespace vntx::util {

std::optional<std::vector<std::string>> ListFiles(const std::string& hostDir, bool withHidden) {
  DIR* d = ::opendir(hostDir.c_str());
  if (d == nullptr) return std::nullopt;
  std::vector<std::string> names;
  while (dirent* e = ::readdir(d)) {
    std::string name = e->d_name;
    if (name.empty() || (name[0] == '.' && (!withHidden || name == "." || name == ".."))) continue;
    struct stat st {};
    std::string full = hostDir + (hostDir.empty() || hostDir.back() == '/' ? "" : "/") + name;
    // stat follows symbolic links, so a link to a regular file is listed; an entry that cannot be
    // examined is left out.
    if (::stat(full.c_str(), &st) == 0 && S_ISREG(st.st_mode)) names.push_back(std::move(name));
  }
  ::closedir(d);
  // readdir promises no order; sorting by byte value makes FILEDATE's choice between files of
  // equal date repeatable.
  std::sort(names.begin(), names.end());
  return names;
}

std::optional<timespec> ModificationTime(const std::string& hostPath) {
  struct stat st {};
  if (::stat(hostPath.c_str(), &st) != 0) return std::nullopt;
  return st.st_mtim;
}

bool SetModificationTime(const std::string& hostPath, const timespec& when) {
  timespec times[2];
  times[0].tv_sec = 0;
  // UTIME_OMIT leaves the access time alone.
  times[0].tv_nsec = UTIME_OMIT;
  times[1] = when;
  return ::utimensat(AT_FDCWD, hostPath.c_str(), times, 0) == 0;
}

CalendarDate LocalDate(const timespec& when) {
  std::tm tm{};
  time_t t = when.tv_sec;
  ::localtime_r(&t, &tm);
  return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday};
}

}  // namespace vntx::util
