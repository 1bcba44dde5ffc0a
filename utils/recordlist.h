// Whole record files of the current directory, read before anything is
// written.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/dospath.h"
#include "platform/fileio.h"
#include "utils/screen.h"

namespace vntx::util {

// All whole records of `name` in the current directory; nothing when the
// file cannot be opened. Bytes after the last whole record are left out
// with a warning, so a damaged file is noticed but still converted.
template <class Rec>
std::optional<std::vector<Rec>> ReadRecordList(const char* name, UtilScreen& screen) {
  std::string path = MapDosPath(name);
  if (IsNonRegularFile(path)) {
    screen.Line(NotRegularFileText(name));
    return std::nullopt;
  }
  auto f = File::TryOpen(path, OpenMode::kRead);
  if (!f) return std::nullopt;
  std::uint64_t size = f->Size();
  std::vector<Rec> recs(size / Rec::kSize);
  for (std::size_t i = 0; i < recs.size(); ++i) f->ReadAt(i * Rec::kSize, recs[i].raw.data(), Rec::kSize);
  if (std::uint64_t extra = size % Rec::kSize) {
    screen.Line(std::string("Warning! ") + name + " is " + std::to_string(size) + " bytes, not a multiple of " +
                std::to_string(Rec::kSize) + ": the last " + std::to_string(extra) +
                " bytes are no whole record and are left out.");
  }
  return recs;
}

}  // namespace vntx::util
