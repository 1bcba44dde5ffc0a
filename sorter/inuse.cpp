/*
 * Compares the device and inode numbers of the given paths with those of regular files that other
 * processes hold open, found through the descriptor links under /proc. The answers keep the order
 * of the input paths.
 */
#include "sorter/inuse.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

namespace vntx::lineup {

std::vector<bool> OpenElsewhere(const std::vector<std::string>& paths) {
  std::vector<bool> open(paths.size(), false);
  std::vector<struct stat> targets(paths.size());
  std::vector<bool> exists(paths.size(), false);
  // A path that cannot be looked up is marked here, so its zeroed entry is left out of the
  // comparison.
  for (std::size_t i = 0; i < paths.size(); ++i) exists[i] = ::stat(paths[i].c_str(), &targets[i]) == 0;
  DIR* proc = ::opendir("/proc");
  if (proc == nullptr) return open;
  const std::string self = std::to_string(::getpid());
  while (dirent* p = ::readdir(proc)) {
    std::string pid = p->d_name;
    if (pid.empty() || pid.find_first_not_of("0123456789") != std::string::npos || pid == self) continue;
    std::string fdDir = "/proc/" + pid + "/fd";
    DIR* fds = ::opendir(fdDir.c_str());
    if (fds == nullptr) continue;  // gone, or not ours to look at
    while (dirent* f = ::readdir(fds)) {
      if (f->d_name[0] == '.') continue;
      struct stat st {};
      // stat follows the descriptor link to the open file.
      if (::stat((fdDir + "/" + f->d_name).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
      for (std::size_t i = 0; i < paths.size(); ++i)
        if (exists[i] && st.st_dev == targets[i].st_dev && st.st_ino == targets[i].st_ino) open[i] = true;
    }
    ::closedir(fds);
  }
  ::closedir(proc);
  return open;
}

}  // namespace vntx::lineup
