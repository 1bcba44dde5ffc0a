// What VNTXUTIL needs of the host's directories: listings of ordinary
// files and file modification times.
#pragma once

#include <ctime>
#include <optional>
#include <string>
#include <vector>

namespace vntx::util {

// Names of the regular files of a host directory, sorted. Names starting
// with "." count as hidden and are left out unless withHidden. Nothing when
// the directory cannot be read.
std::optional<std::vector<std::string>> ListFiles(const std::string& hostDir, bool withHidden);

// Last-change time of a host file, or nothing.
std::optional<timespec> ModificationTime(const std::string& hostPath);
// Sets the last-change time (the access time stays); false on failure.
bool SetModificationTime(const std::string& hostPath, const timespec& when);

struct CalendarDate {
  int year = 0, month = 0, day = 0;
  auto operator<=>(const CalendarDate&) const = default;
};
// The local calendar date of a time stamp.
CalendarDate LocalDate(const timespec& when);

}  // namespace vntx::util
