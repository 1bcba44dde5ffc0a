/*
 * Turns sort words into terms and compares user records on one key at a time. A command-line word
 * is upper-cased by ArgUpper, then ParseTerm looks it up in the table from Keys. CompareOn asks
 * the same table whether a key is text or a number and reads that field from both records. It
 * knows no direction: that stays in the SortTerm for whoever does the ordering.
 */
#include "sorter/sortspec.h"

#include <algorithm>
#include <array>

namespace vntx::lineup {

const std::vector<KeyInfo>& Keys() {
  static const std::vector<KeyInfo> keys = {
      {SortKey::kFirst, "FIRST", "First Name", true},
      {SortKey::kLast, "LAST", "Last Name", true},
      {SortKey::kCity, "CITY", "City", true},
      {SortKey::kSecurity, "SEC", "Security Level", false},
      {SortKey::kAge, "AGE", "Age", false},
      {SortKey::kHighMsg, "HIGHMSG", "Highest Message Read Pointer", false},
      {SortKey::kMsgs, "MSGS", "Posted Messages", false},
      {SortKey::kCalls, "CALLS", "Call Times", false},
      {SortKey::kDownloadKb, "DL-KB", "Download Kilobytes", false},
      {SortKey::kDownloads, "DL-TIMES", "Download Times", false},
      {SortKey::kUploadKb, "UL-KB", "Upload Kilobytes", false},
      {SortKey::kUploads, "UL-TIMES", "Upload Times", false},
  };
  return keys;
}

// The enum value is the index, so the table must list its rows in the order of SortKey; a row out
// of place would give another key's title and type.
const KeyInfo& InfoOf(SortKey key) { return Keys()[static_cast<std::size_t>(key)]; }

std::string ArgUpper(std::string_view s) {
  std::string out(s);
  for (auto& ch : out) {
    // Unsigned, because with a signed char 0x81 would be negative and match none of the codes
    // below.
    auto c = static_cast<std::uint8_t>(ch);
    if (c >= 'a' && c <= 'z') c = static_cast<std::uint8_t>(c - 0x20);
    else if (c == 0x81) c = 0x9A;  // u umlaut
    else if (c == 0x82) c = 0x90;  // e acute
    else if (c == 0x84) c = 0x8E;  // a umlaut
    else if (c == 0x86) c = 0x8F;  // a ring
    else if (c == 0x87) c = 0x80;  // c cedilla
    else if (c == 0x91) c = 0x92;  // ae
    else if (c == 0x94) c = 0x99;  // o umlaut
    else if (c == 0xA4) c = 0xA5;  // n tilde
    ch = static_cast<char>(c);
  }
  return out;
}

std::optional<SortTerm> ParseTerm(std::string_view word) {
  SortTerm term;
  // Only one sign is taken off, before the lookup. A bare "-" leaves an empty word, which starts
  // with no key name and gives nullopt.
  if (!word.empty() && (word.back() == '-' || word.back() == '+')) {
    term.descending = word.back() == '-';
    word.remove_suffix(1);
  }
  for (const auto& k : Keys()) {
    if (word.starts_with(k.name)) {
      term.key = k.key;
      return term;
    }
  }
  return std::nullopt;
}

bool IsHelpArgument(std::string_view arg) { return arg == "-?" || arg == "?" || arg == "/?"; }

std::string_view FirstNameOf(std::string_view name) {
  auto sp = name.find(' ');
  // A one-word name gives an empty text here, which compares below every text that is not empty.
  return sp == std::string_view::npos ? std::string_view() : name.substr(0, sp);
}

std::string_view LastNameOf(std::string_view name) {
  auto sp = name.find(' ');
  return sp == std::string_view::npos ? name : name.substr(sp + 1);
}

std::uint16_t NumericField(const UserRecord& rec, SortKey key) {
  switch (key) {
    case SortKey::kSecurity: return rec.Security();
    case SortKey::kAge: return rec.Age();
    case SortKey::kHighMsg: return rec.HighMsgRead();
    case SortKey::kMsgs: return rec.MsgsPosted();
    case SortKey::kCalls: return rec.Calls();
    case SortKey::kDownloadKb: return rec.DownloadKb();
    case SortKey::kDownloads: return rec.Downloads();
    case SortKey::kUploadKb: return rec.UploadKb();
    case SortKey::kUploads: return rec.Uploads();
    default: return 0;
  }
}

std::string_view StringField(const UserRecord& rec, SortKey key) {
  // str[N] fields read in place: a length byte above N reads as N.
  auto field = [&](std::size_t off, std::size_t max) {
    // A length byte of 200 in the name reads as 35, which keeps the view inside bytes 1 to 35; the
    // city's length byte follows at 36. The view points into rec and must not outlive it.
    std::size_t len = std::min<std::size_t>(rec.raw[off], max);
    return std::string_view(reinterpret_cast<const char*>(&rec.raw[off + 1]), len);
  };
  switch (key) {
    case SortKey::kFirst: return FirstNameOf(field(0, 35));
    case SortKey::kLast: return LastNameOf(field(0, 35));
    case SortKey::kCity: return field(36, 25);
    default: return {};
  }
}

int CompareOn(const UserRecord& a, const UserRecord& b, SortKey key) {
  if (InfoOf(key).isString) {
    // Texts compare as unsigned bytes through char_traits<char>::compare
    // (memcmp), which is what byte-by-byte CP437 order needs.
    int c = StringField(a, key).compare(StringField(b, key));
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
  }
  int x = NumericField(a, key), y = NumericField(b, key);
  return x < y ? -1 : (x > y ? 1 : 0);
}

}  // namespace vntx::lineup
