/*
 * Turns the configured info path into a host directory and finds in it the files that belong to a
 * list of user names. A path that cannot be used does not stop the caller: ResolveInfoDir catches
 * DosError and returns a note with dir left unset. FindInfoFiles only lists host paths and deletes
 * nothing itself.
 */
#include "packer/infofiles.h"

#include <dirent.h>

#include <algorithm>
#include <cctype>
#include <unordered_map>

#include "platform/doserror.h"
#include "platform/dospath.h"
#include "platform/fileio.h"
#include "records/config.h"
#include "records/userbase.h"

namespace vntx::packer {
namespace {

std::string Upper(std::string s) {
  for (auto& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

bool HasDrive(const std::string& p) {
  return p.size() >= 2 && p[1] == ':' && std::isalpha(static_cast<unsigned char>(p[0]));
}

}  // namespace

InfoDir ResolveInfoDir(const std::string& path, const std::string& baseDir) {
  InfoDir r;
  std::string host;
  try {
    // Called only for the DosError it throws on a path it rejects; the result is dropped.
    PathFromRecord(path, {kExtConfigFile, "record 1", "UserInfoPath"});
  } catch (const DosError& e) {
    r.note = "Note: " + PathErrorText(e) + "; no .inf files deleted.";
    return r;
  }
  try {
    if (path.empty()) {
      char drive = CurrentDrive();
      if (!drive) {
        r.note = "Note: UserInfoPath is empty (the root of the current drive) and no VNTX_DRIVE_<letter> "
                 "holds the current directory; no .inf files deleted.";
        return r;
      }
      host = DriveRoot(drive);
    } else if (IsHostPath(path) || HasDrive(path) || path[0] == '\\') {
      // A drive without a backslash, as in C:INFO, also comes here and is not joined to baseDir.
      // The empty path was handled above, so path[0] exists.
      host = MapDosPath(path);
    } else {
      std::string rel = path;
      std::replace(rel.begin(), rel.end(), '\\', '/');
      host = MapDosPath(JoinPath(baseDir, rel));
    }
  } catch (const DosError& e) {
    r.note = "Note: UserInfoPath " + path + " cannot be used (" + (e.detail().empty() ? e.what() : e.detail()) +
             "); no .inf files deleted.";
    return r;
  }
  if (!DirectoryExists(host)) {
    r.note = "Note: UserInfoPath " + path + " does not exist; no .inf files deleted.";
    return r;
  }
  r.dir = host;
  return r;
}

std::vector<std::string> FindInfoFiles(const std::string& dir, const std::vector<std::string>& names) {
  std::vector<std::string> found;
  if (names.empty()) return found;
  std::unordered_map<std::string, std::string> entries;
  // A directory that cannot be opened leaves the map empty, so nothing is found and no error is
  // raised.
  if (DIR* d = ::opendir(dir.c_str())) {
    while (dirent* e = ::readdir(d)) {
      std::string n = e->d_name;
      if (n.size() == 12) entries.emplace(Upper(n), n);  // 8 hex digits, ".inf"
    }
    ::closedir(d);
  }
  for (const auto& name : names) {
    auto it = entries.find(Upper(UserInfoFileName(name)));
    if (it == entries.end()) continue;
    found.push_back(JoinPath(dir, it->second));
    entries.erase(it);  // two removed users of one name share one file
  }
  return found;
}

}  // namespace vntx::packer
