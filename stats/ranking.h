// Ranking lists and what they are built from.
//
// A list of n entries starts as n zeros with empty names. Insert walks from
// the top to the first entry whose value is less than or equal to the new
// one and puts the new entry there, so among equal values the one inserted
// later ranks higher, and a value below every entry (a negative one while
// zeros remain) stays out.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/clock.h"
#include "platform/fileio.h"
#include "records/areas.h"
#include "records/userbase.h"

namespace vntx::rankmill {

struct RankEntry {
  std::int32_t value = 0;
  std::string name;
};

class RankList {
 public:
  explicit RankList(int n) : entries_(static_cast<std::size_t>(n < 0 ? 0 : n)) {}
  void Insert(std::int32_t value, std::string_view name);
  const std::vector<RankEntry>& entries() const { return entries_; }

 private:
  std::vector<RankEntry> entries_;
};

struct Ranking {
  RankList list;
  std::int64_t total = 0;  // of every value that took part
  std::int64_t count = 0;  // how many took part
};

// a-z upper-cased, the rest as it stands.
std::string UpperAscii(std::string_view s);

// The list length a file of `records` records allows: n, or records - 1
// when the file holds fewer than n (never below 0).
int LimitByRecords(int n, std::int64_t records);

// Users below the high security level take part; 0 lets nobody in.
inline bool TakesPart(const UserRecord& u, std::uint16_t highSecurity) { return u.Security() < highSecurity; }

// Calls fn(record) for every whole record of the file, in blocks.
template <class Rec, class Fn>
void ForEachRecord(const File& f, Fn fn);

// D U S R M C over USERS.BBS.
Ranking RankUsers(const File& users, char letter, int n, std::uint16_t highSecurity);
// T over VUSERS.BBS: every record whose name differs from the sysop's.
Ranking RankTime(const File& extUsers, int n, const std::string& sysopUpper);
// B: areas with a name in BOARDS.BBS (the 14000 bytes), by their count in
// MSGINFO.BBS; n is cut to the number of such areas. The total is the
// message count of the whole base.
Ranking RankAreas(const std::vector<std::uint8_t>& boards, const MsgInfo& info, int n);

// The figures of the statistics page.
struct SystemFigures {
  std::int64_t downloads = 0, uploads = 0, downloadKb = 0, uploadKb = 0, messages = 0, calls = 0;
  std::int64_t minutes = 0, ageSum = 0, ageCount = 0;
  std::int64_t users = 0;     // records of USERS.BBS
  std::int64_t extUsers = 0;  // records of VUSERS.BBS
};

SystemFigures GatherFigures(const File& users, const File& extUsers, std::uint16_t highSecurity,
                            const std::string& sysopUpper, const DateTime& today);

template <class Rec, class Fn>
void ForEachRecord(const File& f, Fn fn) {
  constexpr std::size_t kBlock = 512;
  std::vector<std::uint8_t> buf(kBlock * Rec::kSize);
  std::uint64_t records = f.Size() / Rec::kSize;  // a torn last record is none
  Rec rec;
  for (std::uint64_t first = 0; first < records; first += kBlock) {
    std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(kBlock, records - first));
    std::size_t got = f.ReadSomeAt(first * Rec::kSize, buf.data(), want * Rec::kSize) / Rec::kSize;
    for (std::size_t i = 0; i < got; ++i) {
      std::copy_n(buf.data() + i * Rec::kSize, Rec::kSize, rec.raw.begin());
      fn(rec);
    }
    if (got < want) break;  // shrank under us: what is there is all there is
  }
}

}  // namespace vntx::rankmill
