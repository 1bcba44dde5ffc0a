/*
 * Finds the users that match a search text and supplies the ordering, list line and jump check
 * that go with it. CollectHits scans extended records for an alias search and main records for the
 * others, passing each match to the caller's put as a fixed-size record. Both the security search
 * and the jump read numbers through the same strict parser.
 */
#include "searchcore.h"

#include "console/textutil.h"

namespace vntx::useredit {
namespace {

// A text that is a number, as the editor's input routines read one: digits
// with an optional sign, nothing else.
std::optional<long> Number(const std::string& text) {
  std::size_t i = 0;
  bool neg = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) neg = text[i++] == '-';
  // Rejects an empty text or a lone sign. At most nine digits are accepted, so the value stays
  // below 1,000,000,000 and fits even a 32-bit long.
  if (i == text.size() || text.size() - i > 9) return std::nullopt;
  long v = 0;
  for (; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return std::nullopt;
    v = v * 10 + (text[i] - '0');
  }
  return neg ? -v : v;
}

}  // namespace

int CollectHits(const UserFiles& files, SearchKind kind, const std::string& text,
                const std::function<void(const SearchHit&)>& put, const std::function<void()>& idle) {
  int hits = 0;
  // An empty key is found in every text, so an empty name, city or alias search matches each
  // record until the limit is reached.
  const std::string key = UpperNational(text);
  const long level = Number(text).value_or(0);
  int sinceIdle = 0;
  auto tick = [&] {
    if (idle && ++sinceIdle == 10) {
      sinceIdle = 0;
      idle();
    }
  };
  if (kind == SearchKind::kAlias) {
    files.ScanExt(10, [&](int, const UserExtRecord& e) {
      tick();
      if (UpperNational(e.Alias()).find(key) == std::string::npos) return true;
      SearchHit h;
      h.SetText(e.Alias());
      h.SetPointer(e.UserPointer());
      put(h);
      // Returns false on the 255th hit to end the scan, so put is not called again.
      return ++hits < kMaxHits;
    });
    return hits;
  }
  files.ScanMain(10, [&](int p, const UserRecord& r) {
    tick();
    bool match = false;
    switch (kind) {
      case SearchKind::kName: match = UpperNational(r.Name()).find(key) != std::string::npos; break;
      case SearchKind::kCity: match = UpperNational(r.City()).find(key) != std::string::npos; break;
      default: match = r.Security() == level; break;
    }
    if (!match) return true;
    SearchHit h;
    h.SetText(r.Name());
    h.SetCity(r.City());
    h.SetPointer(static_cast<std::int16_t>(p));
    put(h);
    return ++hits < kMaxHits;
  });
  return hits;
}

bool HitLess(const SearchHit& a, const SearchHit& b) {
  // str[35] compared byte by byte; a prefix sorts first.
  const std::uint8_t* pa = a.raw.data();
  const std::uint8_t* pb = b.raw.data();
  // The first byte is the text's length; capping it at 35 keeps the comparison inside the text
  // field even if the stored length is larger.
  std::size_t la = std::min<std::size_t>(pa[0], 35), lb = std::min<std::size_t>(pb[0], 35);
  for (std::size_t i = 0; i < la && i < lb; ++i)
    if (pa[1 + i] != pb[1 + i]) return pa[1 + i] < pb[1 + i];
  return la < lb;
}

// The text holds at most 35 characters, so padding to 36 leaves a gap and lines up the cities.
std::string HitLine(const SearchHit& h) { return " " + PadRight(h.Text(), ' ', 36) + h.City(); }

std::optional<int> JumpTarget(const std::string& text, int count) {
  auto n = Number(text);
  // With 200 users, 0 to 199 are accepted; with none, count - 1 is -1 and every number is refused.
  if (!n || *n < 0 || *n > count - 1) return std::nullopt;
  return static_cast<int>(*n);
}

}  // namespace vntx::useredit
