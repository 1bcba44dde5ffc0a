// SortRecords: sorts fixed-size records handed in and taken back one at a
// time, in memory pages that spill to the work file SOWRK.$$$ (in the
// current directory) when the free-memory figure (platform/freememory.h)
// is too small for all of them.
//
//   int err = SortRecords(sizeof(Hit),
//       [&] { for (auto& h : hits) SortPut(&h); },
//       [](const std::uint8_t* a, const std::uint8_t* b) { return Key(a) < Key(b); },
//       [&] { while (!SortEnd()) { Hit h; SortGet(&h); out.push_back(h); } });
//
// Error codes: 0 sorted, 3 not enough memory, 8 item size below 2, 9 more
// than 32767 items, 10 work file write error, 11 work file read error,
// 12 work file cannot be created. After an error every step does nothing;
// the work file is always removed.
#pragma once

#include <cstdint>
#include <functional>

namespace vntx {

using SortLess = std::function<bool(const std::uint8_t* a, const std::uint8_t* b)>;

int SortRecords(int itemSize, const std::function<void()>& input, const SortLess& less,
                const std::function<void()>& output);
void SortPut(const void* item);
void SortGet(void* buffer);
bool SortEnd();

// The memory plan SortRecords makes from a free-memory figure (for tests
// and for sysops wondering why the work file appeared).
struct SortPlan {
  int pages = 0;
  int pageUnits = 0;      // 128-byte blocks per page
  long pageSize = 0;      // bytes
  long itemsPerPage = 0;
};
SortPlan PlanSort(std::int64_t freeBytes, int itemSize);

inline constexpr char kSortWorkFile[] = "SOWRK.$$$";

}  // namespace vntx
