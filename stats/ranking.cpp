/*
 * Collects the data for the bulletins from the user files and the message boards. Each Rank
 * function sizes a RankList first, then goes through the records, adding to the total and count
 * and offering each value to Insert, which keeps the highest. GatherFigures makes the same kind of
 * pass for the sums of the statistics page.
 */
#include "stats/ranking.h"

#include <algorithm>

#include "records/dates.h"

namespace vntx::rankmill {

void RankList::Insert(std::int32_t value, std::string_view name) {
  // An entry equal to the last one still gets in, ahead of its equals: putting a new 5 into 9, 5,
  // 5 gives 9, new 5, 5. Later records therefore win ties.
  if (entries_.empty() || entries_.back().value > value) return;
  // Values run highest first, so the first entry <= value is a partition point.
  auto at = std::partition_point(entries_.begin(), entries_.end(),
                                 [&](const RankEntry& e) { return e.value > value; });
  entries_.pop_back();
  entries_.insert(at, RankEntry{value, std::string(name)});
}

std::string UpperAscii(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

// With fewer records than asked for, the list gets one row less than there are records: 20 wanted
// from 10 records gives 9, and no records give 0.
int LimitByRecords(int n, std::int64_t records) {
  if (records < n) n = static_cast<int>(records) - 1;
  return n < 0 ? 0 : n;
}

namespace {

std::uint16_t UserValue(const UserRecord& u, char letter) {
  switch (letter) {
    case 'D': return u.Downloads();
    case 'U': return u.Uploads();
    case 'S': return u.DownloadKb();
    case 'R': return u.UploadKb();
    case 'M': return u.MsgsPosted();
    default: return u.Calls();
  }
}

}  // namespace

Ranking RankUsers(const File& users, char letter, int n, std::uint16_t highSecurity) {
  Ranking r{RankList(LimitByRecords(n, static_cast<std::int64_t>(users.Size() / UserRecord::kSize))), 0, 0};
  ForEachRecord<UserRecord>(users, [&](const UserRecord& u) {
    if (!TakesPart(u, highSecurity)) return;
    std::uint16_t v = UserValue(u, letter);
    // Total and count take in each user who takes part, listed or not, so the percentages refer to
    // all of them.
    r.total += v;
    ++r.count;
    r.list.Insert(v, u.Name());
  });
  return r;
}

Ranking RankTime(const File& extUsers, int n, const std::string& sysopUpper) {
  Ranking r{RankList(LimitByRecords(n, static_cast<std::int64_t>(extUsers.Size() / UserExtRecord::kSize))), 0, 0};
  ForEachRecord<UserExtRecord>(extUsers, [&](const UserExtRecord& e) {
    std::string name = e.Name();
    // Only the record's name is turned to upper case here, so sysopUpper must arrive in upper case
    // or the sysop is ranked too.
    if (UpperAscii(name) == sysopUpper) return;
    std::int32_t v = e.TotalTime();
    r.total += v;
    ++r.count;
    r.list.Insert(v, name);
  });
  return r;
}

Ranking RankAreas(const std::vector<std::uint8_t>& boards, const MsgInfo& info, int n) {
  // Areas with a name are counted first, so that the list has no more rows than there are areas to
  // fill them. The boards data must hold kMsgAreaCount full records, as it is indexed without a
  // check.
  int named = 0;
  for (int a = 1; a <= kMsgAreaCount; ++a)
    if (boards[static_cast<std::size_t>(a - 1) * BoardRecord::kSize] != 0) ++named;
  Ranking r{RankList(std::min(n, named)), info.TotalMsgs(), 0};
  for (int a = 1; a <= kMsgAreaCount; ++a) {
    const std::uint8_t* rec = &boards[static_cast<std::size_t>(a - 1) * BoardRecord::kSize];
    if (rec[0] == 0) continue;
    ++r.count;
    r.list.Insert(info.AreaMsgs(a), GetStr(rec, 30));
  }
  return r;
}

SystemFigures GatherFigures(const File& users, const File& extUsers, std::uint16_t highSecurity,
                            const std::string& sysopUpper, const DateTime& today) {
  SystemFigures f;
  ForEachRecord<UserRecord>(users, [&](const UserRecord& u) {
    ++f.users;
    if (!TakesPart(u, highSecurity)) return;
    f.downloads += u.Downloads();
    f.uploads += u.Uploads();
    f.downloadKb += u.DownloadKb();
    f.uploadKb += u.UploadKb();
    f.messages += u.MsgsPosted();
    f.calls += u.Calls();
  });
  ForEachRecord<UserExtRecord>(extUsers, [&](const UserExtRecord& e) {
    ++f.extUsers;
    if (UpperAscii(e.Name()) == sysopUpper) return;
    f.minutes += e.TotalTime();
    int age = AgeFromBirthday(e.Birthday(), today);
    // The minutes are already added at this point; an unknown age only keeps the user out of the
    // age sum and its count.
    if (age == kUnknownAge) return;
    f.ageSum += age;
    ++f.ageCount;
  });
  return f;
}

}  // namespace vntx::rankmill
