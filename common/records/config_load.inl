// Template body of LoadSingleRecord; included by config.h.
#pragma once

#include "platform/fileio.h"

namespace vntx {

template <class Rec>
LoadResult LoadSingleRecord(const std::string& path, Rec& out) {
  auto f = File::TryOpen(path, OpenMode::kRead);
  if (!f) return LoadResult::kMissing;
  Rec rec;
  if (f->ReadSomeAt(0, rec.raw.data(), Rec::kSize) != Rec::kSize) return LoadResult::kUnreadable;
  out = rec;
  return LoadResult::kOk;
}

}  // namespace vntx
