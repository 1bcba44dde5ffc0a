/*
 * Looks up environment variables and the directories a program starts from, falling back to the
 * current directory when VNTX is empty or the executable's link cannot be read.
 */
#include "env.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "dospath.h"

namespace vntx {

std::string GetEnv(std::string_view name) {
  const char* v = std::getenv(std::string(name).c_str());
  return v ? std::string(v) : std::string();
}

std::string CurrentDirectory() {
  std::error_code ec;
  std::string cwd = std::filesystem::current_path(ec).string();
  // Also keeps back() below from meeting an empty string.
  if (ec) cwd = ".";
  if (cwd.back() != '/') cwd += '/';
  return cwd;
}

std::string SystemDirectory() {
  std::string v = GetEnv("VNTX");
  if (v.empty()) return CurrentDirectory();
  // Throws DosError 15 when VNTX names an unmapped drive.
  return NormaliseDir(v);
}

std::string ProgramDirectory() {
  std::error_code ec;
  auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return CurrentDirectory();
  std::string dir = exe.parent_path().string();
  if (dir.empty() || dir.back() != '/') dir += '/';
  return dir;
}

}  // namespace vntx
