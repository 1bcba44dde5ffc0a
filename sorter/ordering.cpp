#include "sorter/ordering.h"

#include <algorithm>
#include <numeric>

namespace vntx::lineup {

bool IsSysop(const UserRecord& rec, std::int32_t position, const SysopRule& rule) {
  if (rule.names.empty() && rule.levels.empty()) return position == 0;
  std::string name = ArgUpper(rec.Name());
  for (const auto& n : rule.names)
    if (n == name) return true;
  std::uint16_t sec = rec.Security();
  return std::find(rule.levels.begin(), rule.levels.end(), sec) != rule.levels.end();
}

std::size_t MoveSysopsToFront(Order& order, std::span<const UserRecord> recs, const SysopRule& rule) {
  // The sysop test looks at the position a record stands at when it is
  // reached; records behind the walk have not moved yet, so that is their
  // original position.
  Order sysops, others;
  for (std::size_t p = 0; p < order.size(); ++p) {
    auto old = order[p];
    (IsSysop(recs[old], static_cast<std::int32_t>(p), rule) ? sysops : others).push_back(old);
  }
  std::size_t block = sysops.size();
  std::copy(sysops.begin(), sysops.end(), order.begin());
  std::copy(others.begin(), others.end(), order.begin() + static_cast<std::ptrdiff_t>(block));
  return block;
}

namespace {

// The first eight bytes, big-endian, so that comparing numbers compares the
// texts as far as those bytes go.
std::uint64_t Prefix(std::string_view t) {
  std::uint64_t v = 0;
  for (std::size_t i = 0; i < 8; ++i) v = (v << 8) | (i < t.size() ? static_cast<std::uint8_t>(t[i]) : 0u);
  return v;
}

}  // namespace

std::vector<std::uint16_t> KeyRanks(std::span<const UserRecord> recs, SortKey key) {
  std::vector<std::uint16_t> rank(recs.size());
  if (!InfoOf(key).isString) {
    for (std::size_t i = 0; i < recs.size(); ++i) rank[i] = NumericField(recs[i], key);
    return rank;
  }
  struct Item {
    std::uint64_t prefix;
    std::string_view text;
    std::uint32_t index;
  };
  std::vector<Item> items(recs.size());
  for (std::size_t i = 0; i < recs.size(); ++i) {
    auto t = StringField(recs[i], key);
    items[i] = {Prefix(t), t, static_cast<std::uint32_t>(i)};
  }
  // Equal prefixes fall back to the whole texts; a text shorter than eight
  // bytes is padded with zeros there, so "A" and "A\0" tie on the prefix and
  // are told apart by the texts.
  // Texts of up to eight bytes that tie on the prefix differ only in length
  // (the longer one goes on with zeros).
  std::sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
    if (a.prefix != b.prefix) return a.prefix < b.prefix;
    if (a.text.size() <= 8 && b.text.size() <= 8) return a.text.size() < b.text.size();
    return a.text < b.text;
  });
  auto same = [](const Item& a, const Item& b) {
    return a.prefix == b.prefix && a.text.size() == b.text.size() && (a.text.size() <= 8 || a.text == b.text);
  };
  std::uint16_t r = 0;
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i > 0 && !same(items[i], items[i - 1])) ++r;
    rank[items[i].index] = r;
  }
  return rank;
}

// Why one pass can be done by sorting.
//
// A pass with gap g runs i over the range and walks j = i-g, i-2g, ...
// exchanging the records at j and j+g. Both only ever touch positions that
// are equal modulo g, so the pass is g independent passes, one per residue
// class, and within a class it is a straight insertion sort: the class
// member at i is carried to the left past every earlier member for which
// the exchange test holds, and stops at the first for which it fails.
//
// Ascending, the test is "left is greater". By induction the members already
// passed are in non-decreasing order with equal ones in their order before
// the pass; the new member x stops behind the last member not greater than
// x, that is behind every member equal to it. So the class ends up in the
// stable ascending order.
//
// Descending, the test is "left is not greater", i.e. left <= x. By
// induction the members passed are in non-increasing order, equal ones in
// the reverse of their order before the pass; x passes every member that is
// smaller or equal and stops behind the last one greater than x, which puts
// it in front of the earlier equal ones. So the class ends up ordered by
// value descending and, among equal values, by position descending.
//
// Both orders are total orders on (value, position in class), so sorting a
// class by that pair gives exactly the permutation the exchanges give. The
// tests hold this against the exchange loop itself.
namespace {

// Sorts 32-bit keys: byte by byte from the lowest (skipping bytes that are
// the same in every key) for long lists, by comparison for short ones.
void SortKeys(std::vector<std::uint32_t>& keys, std::vector<std::uint32_t>& scratch) {
  if (keys.size() < 256) {
    std::sort(keys.begin(), keys.end());
    return;
  }
  std::uint32_t differ = 0;
  for (auto k : keys) differ |= k ^ keys[0];
  scratch.resize(keys.size());
  for (int shift = 0; shift < 32; shift += 8) {
    if (((differ >> shift) & 0xFFu) == 0) continue;
    std::size_t count[257] = {};
    for (auto k : keys) ++count[((k >> shift) & 0xFFu) + 1];
    for (int b = 0; b < 256; ++b) count[b + 1] += count[b];
    for (auto k : keys) scratch[count[(k >> shift) & 0xFFu]++] = k;
    keys.swap(scratch);
  }
}

}  // namespace

void ShellSortByRank(std::span<std::int32_t> range, const std::vector<std::uint16_t>& rank, bool descending) {
  const std::size_t n = range.size();
  std::vector<std::int32_t> members;
  std::vector<std::uint32_t> sortKeys, scratch;
  members.reserve(n);
  sortKeys.reserve(n);
  for (std::size_t gap = n / 2; gap > 0; gap /= 2) {
    for (std::size_t c = 0; c < gap; ++c) {
      members.clear();
      bool inOrder = true;
      for (std::size_t p = c; p < n; p += gap) {
        std::int32_t rec = range[p];
        if (!members.empty()) {
          auto prev = rank[static_cast<std::size_t>(members.back())], cur = rank[static_cast<std::size_t>(rec)];
          // Descending leaves nothing alone that has an equal neighbour.
          if (descending ? prev <= cur : prev > cur) inOrder = false;
        }
        members.push_back(rec);
      }
      if (inOrder) continue;
      sortKeys.clear();
      for (std::size_t k = 0; k < members.size(); ++k) {
        std::uint32_t v = rank[static_cast<std::size_t>(members[k])];
        std::uint32_t at = static_cast<std::uint32_t>(k);
        if (descending) {
          v = 0xFFFFu - v;
          at = 0xFFFFu - at;
        }
        sortKeys.push_back((v << 16) | at);
      }
      SortKeys(sortKeys, scratch);
      std::size_t p = c;
      for (auto key : sortKeys) {
        std::uint32_t at = key & 0xFFFFu;
        if (descending) at = 0xFFFFu - at;
        range[p] = members[at];
        p += gap;
      }
    }
  }
}

void SortBySpec(std::span<std::int32_t> range, const std::vector<std::vector<std::uint16_t>>& ranks,
                const SortSpec& spec) {
  if (spec.empty() || range.size() < 2) return;
  ShellSortByRank(range, ranks[0], spec[0].descending);
  for (std::size_t k = 1; k < spec.size(); ++k) {
    auto equalBefore = [&](std::int32_t a, std::int32_t b) {
      for (std::size_t e = 0; e < k; ++e)
        if (ranks[e][static_cast<std::size_t>(a)] != ranks[e][static_cast<std::size_t>(b)]) return false;
      return true;
    };
    bool anyRun = false;
    std::size_t start = 0;
    while (start < range.size()) {
      std::size_t end = start + 1;
      while (end < range.size() && equalBefore(range[end - 1], range[end])) ++end;
      if (end - start >= 2) {
        anyRun = true;
        ShellSortByRank(range.subspan(start, end - start), ranks[k], spec[k].descending);
      }
      start = end;
    }
    if (!anyRun) return;
  }
}

Order ComputeOrder(std::span<const UserRecord> recs, const SortSpec& spec, const SysopRule& rule) {
  Order order(recs.size());
  std::iota(order.begin(), order.end(), 0);
  if (recs.empty()) return order;
  std::size_t block = MoveSysopsToFront(order, recs, rule);
  std::vector<std::vector<std::uint16_t>> ranks;
  for (const auto& term : spec) ranks.push_back(KeyRanks(recs, term.key));
  std::span<std::int32_t> all(order);
  if (block >= 2) SortBySpec(all.first(block), ranks, spec);
  SortBySpec(all.subspan(block), ranks, spec);
  return order;
}

}  // namespace vntx::lineup
