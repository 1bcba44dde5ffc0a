/*
 * Sorts fixed-size records in equal memory pages, moving pages through a work file when the
 * planned ones cannot hold everything. SortRecords plans the pages, then runs three phases in
 * order: the input callback fills them with SortPut, Quicksort sorts in place, and the output
 * callback takes items with SortGet until SortEnd. The callbacks get no handle; gSort points the
 * free functions at the running sort. All item access goes through SortState::Item, which loads
 * pages as needed.
 */
#include "recordsort.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

#include "platform/doserror.h"
#include "platform/fileio.h"
#include "platform/freememory.h"

namespace vntx {
namespace {

constexpr long kMaxItems = 32767;

// One resident page. While changed is set, memory is newer than the work file and must be written
// before the slot is reused.
struct Slot {
  long page = -1;  // virtual page held, -1 none
  bool changed = false;
  std::vector<std::uint8_t> data;
};

struct SortState {
  int itemSize = 0;
  SortPlan plan;
  std::vector<Slot> slots;
  long count = 0;
  long taken = 0;
  int error = 0;
  std::optional<File> work;
  bool workCreated = false;

  std::uint8_t* Item(long pos, long keepA = -1, long keepB = -1);
  void NewPageForPut(long page);
  void WriteBack(Slot& s);
  void Load(Slot& s, long page);
};

SortState* gSort = nullptr;

void SortState::WriteBack(Slot& s) {
  if (error || !s.changed || s.page < 0) return;
  try {
    work->WriteAt(static_cast<std::uint64_t>(s.page) * static_cast<std::uint64_t>(plan.pageSize),
                  s.data.data(), s.data.size());
    s.changed = false;
  } catch (const DosError&) {
    error = 10;
  }
}

void SortState::Load(Slot& s, long page) {
  if (error) return;
  try {
    work->ReadAt(static_cast<std::uint64_t>(page) * static_cast<std::uint64_t>(plan.pageSize),
                 s.data.data(), s.data.size());
    s.page = page;
    s.changed = false;
  } catch (const DosError&) {
    error = 11;
  }
}

// The item at a position, its page made resident without evicting the
// pages keepA and keepB.
std::uint8_t* SortState::Item(long pos, long keepA, long keepB) {
  if (error) return nullptr;
  long page = pos / plan.itemsPerPage;
  // Items never cross a page: with 10-byte items and 3225 per page, item 7000 is in page 2 at byte
  // 5500.
  std::size_t off = static_cast<std::size_t>((pos % plan.itemsPerPage) * itemSize);
  for (Slot& s : slots)
    if (s.page == page) return s.data.data() + off;
  // Takes the first slot not kept, whatever its age. The returned pointer holds only until a later
  // call reuses that slot, so a caller using two items must name the other one's page.
  for (Slot& s : slots) {
    if (s.page == keepA || s.page == keepB) continue;
    WriteBack(s);
    Load(s, page);
    if (error) return nullptr;
    return s.data.data() + off;
  }
  error = 3;  // cannot happen with three pages or more
  return nullptr;
}

// Called at each page start, in rising order. The first plan.pages pages get a slot each; after
// that only the last slot is written out and reused, so the earlier pages stay in memory during
// input.
void SortState::NewPageForPut(long page) {
  const long pages = plan.pages;
  if (page < pages) {
    Slot& s = slots[static_cast<std::size_t>(page)];
    s.data.assign(static_cast<std::size_t>(plan.pageSize), 0);
    s.page = page;
    s.changed = true;
    return;
  }
  if (!workCreated) {
    try {
      work = File::Create(kSortWorkFile);
      workCreated = true;
      // Filler blocks over the places of the pages that stay in memory.
      std::vector<std::uint8_t> filler(static_cast<std::size_t>(plan.pageSize), 0);
      for (long p = 0; p < pages - 1; ++p)
        work->WriteAt(static_cast<std::uint64_t>(p) * static_cast<std::uint64_t>(plan.pageSize),
                      filler.data(), filler.size());
    } catch (const DosError&) {
      if (!workCreated) {
        error = 12;
        return;
      }
      error = 10;
      return;
    }
  }
  Slot& last = slots.back();
  last.changed = true;
  WriteBack(last);
  if (error) return;
  std::fill(last.data.begin(), last.data.end(), 0);
  last.page = page;
  last.changed = true;
}

// less must be strict: its false for equal items is what stops both scans inside the range.
void Quicksort(SortState& st, const SortLess& less) {
  std::vector<std::uint8_t> pivot(static_cast<std::size_t>(st.itemSize));
  std::vector<std::uint8_t> tmp(static_cast<std::size_t>(st.itemSize));
  std::vector<std::pair<long, long>> stack;
  if (st.count > 1) stack.push_back({0, st.count - 1});
  const long ipp = st.plan.itemsPerPage;
  while (!stack.empty() && !st.error) {
    auto [l, r] = stack.back();
    stack.pop_back();
    while (l < r && !st.error) {
      long i = l, j = r;
      const std::uint8_t* m = st.Item((l + r) / 2);
      if (!m) return;
      // Copied because swaps may move the middle item and loads may reuse its page.
      std::memcpy(pivot.data(), m, pivot.size());
      while (i <= j) {
        for (;;) {
          const std::uint8_t* a = st.Item(i, j / ipp);
          if (!a) return;
          if (!less(a, pivot.data())) break;
          ++i;
        }
        for (;;) {
          const std::uint8_t* b = st.Item(j, i / ipp);
          if (!b) return;
          if (!less(pivot.data(), b)) break;
          --j;
        }
        if (i <= j) {
          std::uint8_t* a = st.Item(i, j / ipp);
          if (!a) return;
          std::memcpy(tmp.data(), a, tmp.size());
          std::uint8_t* b = st.Item(j, i / ipp);
          if (!b) return;
          a = st.Item(i, j / ipp);  // still resident: b's load kept it
          std::memcpy(a, b, tmp.size());
          std::memcpy(b, tmp.data(), tmp.size());
          // Loading clears changed, so without this mark an evicted page would lose the swap.
          for (Slot& s : st.slots)
            if (s.page == i / ipp || s.page == j / ipp) s.changed = true;
          ++i;
          --j;
        }
      }
      // The larger part waits on the stack; the smaller one goes on now.
      if (j - l < r - i) {
        // With l=0, r=9, j=2 and i=4, range 4..9 waits and 0..2 goes on. The range in hand at
        // least halves with each push, so 32767 items need only about 15 entries.
        if (i < r) stack.push_back({i, r});
        r = j;
      } else {
        if (l < j) stack.push_back({l, j});
        l = i;
      }
    }
  }
}

}  // namespace

// For 100000 free bytes and 10-byte items, 97980 remain after the reserve, giving the minimum of 3
// pages. The 765 blocks make 255 per page, rounded down to 252: 32256 bytes, or 3225 items.
SortPlan PlanSort(std::int64_t freeBytes, int itemSize) {
  SortPlan p;
  double free = static_cast<double>(freeBytes) - 2.0 * itemSize - 2000.0;
  double pages = std::floor(free / 65534.0 + 1.0);
  p.pages = pages < 3 ? 3 : static_cast<int>(std::min(pages, 100000.0));
  double units = std::floor(free / 128.0);
  long pageUnits = units <= 0 ? 0 : static_cast<long>(units) / p.pages;
  if (pageUnits > 20) pageUnits -= pageUnits % 4;
  p.pageUnits = static_cast<int>(pageUnits);
  p.pageSize = pageUnits * 128;
  if (p.pageSize > 65536) p.pageSize = 65536;
  p.itemsPerPage = itemSize > 0 ? p.pageSize / itemSize : 0;
  return p;
}

int SortRecords(int itemSize, const std::function<void()>& input, const SortLess& less,
                const std::function<void()>& output) {
  if (itemSize < 2) return 8;
  SortState st;
  st.itemSize = itemSize;
  st.plan = PlanSort(LargestFreeBlock(), itemSize);
  if (st.plan.itemsPerPage <= 0) return 3;
  st.slots.resize(static_cast<std::size_t>(st.plan.pages));
  // st dies with this call, so the earlier pointer is put back on the normal and the exception
  // path alike.
  SortState* outer = gSort;
  gSort = &st;
  try {
    if (input) input();
    for (Slot& s : st.slots) s.changed = s.page >= 0;  // all count as changed
    if (!st.error) Quicksort(st, less);
    if (!st.error && output) output();
  } catch (...) {
    gSort = outer;
    if (st.workCreated) {
      st.work->Close();
      DeleteFile(kSortWorkFile);
    }
    throw;
  }
  gSort = outer;
  if (st.workCreated) {
    st.work->Close();
    DeleteFile(kSortWorkFile);
  }
  // A read error can still arise during output, after some items were handed over.
  return st.error;
}

// The count rises only after the copy, so a failed put adds no item.
void SortPut(const void* item) {
  SortState* st = gSort;
  if (!st || st->error) return;
  if (st->count >= kMaxItems) {
    st->error = 9;
    return;
  }
  long pos = st->count;
  if (pos % st->plan.itemsPerPage == 0) {
    st->NewPageForPut(pos / st->plan.itemsPerPage);
    if (st->error) return;
  }
  std::uint8_t* dst = st->Item(pos);
  if (!dst) return;
  std::memcpy(dst, item, static_cast<std::size_t>(st->itemSize));
  ++st->count;
}

// Leaves the buffer untouched when there is nothing to deliver, so ask SortEnd first.
void SortGet(void* buffer) {
  SortState* st = gSort;
  if (!st || st->error || st->taken >= st->count) return;
  const std::uint8_t* src = st->Item(st->taken);
  if (!src) return;
  std::memcpy(buffer, src, static_cast<std::size_t>(st->itemSize));
  ++st->taken;
}

// Also true after an error or with no sort running, so an output loop ends.
bool SortEnd() {
  SortState* st = gSort;
  return !st || st->error != 0 || st->taken >= st->count;
}

}  // namespace vntx
