// Sort keys and sort orders.
//
// Twelve keys compare fields of the main user record. A sort order is an
// ordered list of keys, each ascending or descending; it comes from the
// command line or from the SORTBY line of LINEUP.CFG.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "records/userbase.h"

namespace vntx::lineup {

enum class SortKey {
  kFirst,
  kLast,
  kCity,
  kSecurity,
  kAge,
  kHighMsg,
  kMsgs,
  kCalls,
  kDownloadKb,
  kDownloads,
  kUploadKb,
  kUploads,
};
inline constexpr int kKeyCount = 12;

struct KeyInfo {
  SortKey key;
  const char* name;   // as typed on the command line
  const char* title;  // as printed under "Sorting by:"
  bool isString;
};
// In table order: the first name an argument starts with wins.
const std::vector<KeyInfo>& Keys();
const KeyInfo& InfoOf(SortKey key);

struct SortTerm {
  SortKey key;
  bool descending = false;
  friend bool operator==(const SortTerm&, const SortTerm&) = default;
};
using SortSpec = std::vector<SortTerm>;

// The upper-casing of arguments and configuration keywords: a-z and the
// eight accented letters the sysops' names use (CP437 bytes).
std::string ArgUpper(std::string_view s);

// One word: a trailing "-" or "+" is the direction, the rest must start with
// a key name (SECURITY means SEC). The word is taken as it stands; callers
// upper-case command-line arguments first.
std::optional<SortTerm> ParseTerm(std::string_view word);

// True for "-?", "?" and "/?".
bool IsHelpArgument(std::string_view arg);

// Part of Name before the first space (empty without a space), and the part
// after it (the whole name without a space).
std::string_view FirstNameOf(std::string_view name);
std::string_view LastNameOf(std::string_view name);

// The numeric field a key compares; only for keys that are not strings.
std::uint16_t NumericField(const UserRecord& rec, SortKey key);
// The text a string key compares, as a view into the record.
std::string_view StringField(const UserRecord& rec, SortKey key);

// <0, 0, >0: byte by byte, case-sensitive, numbers unsigned.
int CompareOn(const UserRecord& a, const UserRecord& b, SortKey key);

}  // namespace vntx::lineup
