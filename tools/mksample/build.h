// Helpers shared by the sample writers.
#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "platform/fileio.h"
#include "records/dates.h"
#include "records/namekey.h"
#include "records/userbase.h"

namespace vntx::mksample {

// "mm-dd-yy" of the day `days` before today (VNTX_NOW respected).
inline std::string DaysAgoText(int days) {
  DateTime now = Now();
  using namespace std::chrono;
  sys_days d = sys_days(year{now.year} / month{static_cast<unsigned>(now.month)} /
                        day{static_cast<unsigned>(now.day)}) -
               std::chrono::days{days};
  year_month_day ymd{d};
  return DateText(static_cast<int>(ymd.year()), static_cast<int>(static_cast<unsigned>(ymd.month())),
                  static_cast<int>(static_cast<unsigned>(ymd.day())));
}

template <class Rec>
void WriteRecords(const std::string& path, const std::vector<Rec>& recs) {
  std::vector<std::uint8_t> bytes;
  bytes.reserve(recs.size() * Rec::kSize);
  for (const auto& r : recs) bytes.insert(bytes.end(), r.raw.begin(), r.raw.end());
  WriteWholeFile(path, bytes.data(), bytes.size());
}

// The index as the packer builds it: alias key from the extended record
// that ExtPointer names, the name key when there is none or no alias.
inline std::vector<NameIndexEntry> BuildIndex(const std::vector<UserRecord>& users,
                                              const std::vector<UserExtRecord>& exts) {
  std::vector<NameIndexEntry> idx;
  for (const auto& u : users) {
    int p = u.ExtPointer();
    idx.push_back(PackedIndexEntry(u.Name(), p >= 0 && p < static_cast<int>(exts.size()) ? exts[p].Alias() : ""));
  }
  return idx;
}

// A LASTREAD record whose bytes tell whose it is.
inline LastReadRecord LastReadOf(int user) {
  LastReadRecord r;
  for (std::size_t i = 0; i < r.raw.size(); ++i) r.raw[i] = static_cast<std::uint8_t>((user * 7 + i) & 0xFF);
  r.SetU16(0, static_cast<std::uint16_t>(user));
  return r;
}

}  // namespace vntx::mksample
