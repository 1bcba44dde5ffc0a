// Putting the users in their new order.
//
// The order is a table of old positions: order[p] is the old position of the
// user who ends up at position p. Sorting never touches the records
// themselves; the table is all the saving step needs.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "records/userbase.h"
#include "sorter/sortspec.h"

namespace vntx::lineup {

using Order = std::vector<std::int32_t>;

// Who counts as a sysop: names (already upper-cased) and security levels
// from LINEUP.CFG.
struct SysopRule {
  std::vector<std::string> names;
  std::vector<std::uint16_t> levels;
};

// Sysop test of the record at a position. Without any configured name or
// level only the first position holds a sysop.
bool IsSysop(const UserRecord& rec, std::int32_t position, const SysopRule& rule);

// Moves the sysops to the front keeping their order and the order of the
// others; returns the size of the sysop block.
std::size_t MoveSysopsToFront(Order& order, std::span<const UserRecord> recs, const SysopRule& rule);

// One key's comparison values per old position: for numbers the field, for
// strings the rank of the text among all texts of that key (equal texts,
// equal rank). Comparing ranks is comparing the fields.
std::vector<std::uint16_t> KeyRanks(std::span<const UserRecord> recs, SortKey key);

// The Shell sort of one range by one key, with halving gaps and exchanges of
// neighbours gap apart: ascending exchanges when the first is greater,
// descending when the first is not greater (equal ones too). The result is
// computed pass by pass without the quadratic walk; see the .cpp for why it
// is the same permutation.
void ShellSortByRank(std::span<std::int32_t> range, const std::vector<std::uint16_t>& rank, bool descending);

// Sorts a range by a whole list of sort keys: the first key over the range,
// each further key over the runs of records equal on all keys before it,
// stopping at the first key that finds no run.
void SortBySpec(std::span<std::int32_t> range, const std::vector<std::vector<std::uint16_t>>& ranks,
                const SortSpec& spec);

// The whole sorting step of a run: sysops to the front, then the sysop block
// (two or more) and the rest sorted by the chosen keys.
Order ComputeOrder(std::span<const UserRecord> recs, const SortSpec& spec, const SysopRule& rule);

}  // namespace vntx::lineup
