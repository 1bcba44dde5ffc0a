// What the F4 search collects, before sorting and listing.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "records/bytes.h"
#include "userfiles.h"

namespace vntx::useredit {

// One user found: the text sorted on and shown first (name, or alias for
// an alias search), the city (empty for an alias search) and the pointer.
struct SearchHit : RecordBytes<66> {
  VNTX_FIELD_STR(Text, 0, 35)
  VNTX_FIELD_STR(City, 36, 25)
  VNTX_FIELD_I16(Pointer, 64)
};

enum class SearchKind { kName, kCity, kAlias, kSecurity };

inline constexpr int kMaxHits = 255;

// Reads the user files in blocks of ten and calls put for every user that
// matches, at most kMaxHits times. Name, city and alias match when they
// contain the text, both upper-cased the editor's way; a security search
// matches the level the text reads as (0 when it is not a number).
// idle() runs between blocks.
int CollectHits(const UserFiles& files, SearchKind kind, const std::string& text,
                const std::function<void(const SearchHit&)>& put, const std::function<void()>& idle = {});

// The sort order of hits: their first texts, byte by byte.
bool HitLess(const SearchHit& a, const SearchHit& b);

// One line of the list of users found.
std::string HitLine(const SearchHit& h);

// The pointer a jump text names, when it is a number no larger than the
// last record number.
std::optional<int> JumpTarget(const std::string& text, int count);

}  // namespace vntx::useredit
