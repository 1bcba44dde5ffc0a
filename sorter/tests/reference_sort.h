// The sorting step written exactly as the exchange loops describe it, with
// 1-based positions, quadratic and all. The fast code must produce the very
// same table.
#pragma once

#include <utility>
#include <vector>

#include "sorter/ordering.h"

namespace vntx::lineup::reference {

// Computes the expected table by plain exchanges. ComputeOrder moves the sysops to the front, then
// sorts that block and the rest separately through SortRange, which sorts by the first key and
// re-sorts runs of ties by the next. The sequence of comparisons and exchanges decides where ties
// land, so even a small change to the loops can alter the result.
inline void ShellSort(std::vector<std::int32_t>& table, std::size_t lo, std::size_t len,
                      const std::vector<UserRecord>& recs, SortKey key, bool descending) {
  for (std::size_t gap = len / 2; gap > 0; gap /= 2) {
    for (std::size_t i = gap + 1; i <= len; ++i) {
      std::size_t j = i - gap;
      while (j > 0) {
        auto& a = table[lo + j - 1];
        auto& b = table[lo + j + gap - 1];
        int c = CompareOn(recs[a], recs[b], key);
        // Descending also exchanges when c is 0, so ties move. The loop still ends, as j shrinks
        // by gap after an exchange.
        bool exchange = descending ? !(c > 0) : (c > 0);
        if (!exchange) break;
        std::swap(a, b);
        // j is unsigned: subtracting a larger gap would wrap round instead of ending the loop.
        if (j <= gap) break;
        j -= gap;
      }
    }
  }
}

inline void SortRange(std::vector<std::int32_t>& table, std::size_t lo, std::size_t len,
                      const std::vector<UserRecord>& recs, const SortSpec& spec) {
  if (spec.empty()) return;
  ShellSort(table, lo, len, recs, spec[0].key, spec[0].descending);
  for (std::size_t k = 1; k < spec.size(); ++k) {
    auto equalBefore = [&](std::int32_t a, std::int32_t b) {
      for (std::size_t e = 0; e < k; ++e)
        if (CompareOn(recs[a], recs[b], spec[e].key) != 0) return false;
      return true;
    };
    bool anyRun = false;
    std::size_t s = lo;
    while (s < lo + len) {
      std::size_t e = s + 1;
      while (e < lo + len && equalBefore(table[e - 1], table[e])) ++e;
      if (e - s >= 2) {
        anyRun = true;
        ShellSort(table, s, e - s, recs, spec[k].key, spec[k].descending);
      }
      s = e;
    }
    // Where the keys so far leave no ties, further keys cannot create one.
    if (!anyRun) return;
  }
}

inline std::vector<std::int32_t> ComputeOrder(const std::vector<UserRecord>& recs, const SortSpec& spec,
                                              const SysopRule& rule) {
  std::vector<std::int32_t> table(recs.size());
  for (std::size_t i = 0; i < table.size(); ++i) table[i] = static_cast<std::int32_t>(i);
  if (recs.empty()) return table;
  // Each sysop is taken out and inserted behind the ones found before it.
  std::size_t block = 0;
  for (std::size_t p = 0; p < table.size(); ++p) {
    // The shifts below touch only positions up to p, so table[p] still equals p here and the
    // position is the user's original index.
    if (IsSysop(recs[table[p]], static_cast<std::int32_t>(p), rule)) {
      auto rec = table[p];
      for (std::size_t q = p; q > block; --q) table[q] = table[q - 1];
      table[block++] = rec;
    }
  }
  if (block >= 2) SortRange(table, 0, block, recs, spec);
  SortRange(table, block, table.size() - block, recs, spec);
  return table;
}

}  // namespace vntx::lineup::reference
