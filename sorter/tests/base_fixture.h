// Generated user bases for the sorter's tests, the result a run must leave,
// and the consistency rules of the four files.
#pragma once

#include <random>
#include <string>
#include <vector>

#include "records/namekey.h"
#include "support/tempdir.h"
#include "records/userbase.h"
#include "sorter/ordering.h"

namespace vntx::lineup::testbase {

using vntx::testing::Bytes;

// The four files in memory. users, index and lastRead run in parallel, entry i of each belonging
// to user i; ext has its own numbering, tied to users by ExtPointer one way and UserPointer back.
struct Base {
  std::vector<UserRecord> users;
  std::vector<UserExtRecord> ext;
  std::vector<NameIndexEntry> index;
  std::vector<LastReadRecord> lastRead;
};

// n users with few distinct security levels and names; every third user has
// no extended record, extended records are in scrambled order.
inline Base MakeBase(std::size_t n, unsigned seed = 1) {
  std::mt19937 rng(seed);
  static const char* const kFirst[] = {"Ari", "Bea", "Cal", "Dee", "Eli", "Fay"};
  static const char* const kLast[] = {"Malli", "Smith", "Jones", "Ng", "Berg", "Adams", "Zorn"};
  Base b;
  std::vector<std::size_t> withExt;
  for (std::size_t i = 0; i < n; ++i) {
    UserRecord u;
    std::string name = std::string(kFirst[rng() % 6]) + " " + kLast[rng() % 7];
    if (rng() % 10 == 0) name = kLast[rng() % 7];
    // The number makes every name unique, so users can be told apart after a sort. It also shifts
    // the name parts: "Ari Malli 7" has the last name "Malli 7", and the one-word "Ng" becomes "Ng
    // 7" with the first name "Ng".
    name += " " + std::to_string(i);
    u.SetName(name);
    u.SetCity("Town " + std::to_string(rng() % 4));
    u.SetSecurity(static_cast<std::uint16_t>((rng() % 4) * 10));
    u.SetCalls(static_cast<std::uint16_t>(rng() % 50));
    u.SetAge(static_cast<std::uint8_t>(rng() % 3 == 0 ? 255 : 18 + rng() % 40));
    u.raw[150] = static_cast<std::uint8_t>(i);  // reserved bytes ride along
    // -1 means no extended record and stays for users 1, 4, 7 and so on; the second loop gives the
    // others their number.
    u.SetExtPointer(-1);
    b.users.push_back(u);
    if (i % 3 != 1) withExt.push_back(i);
  }
  // Shuffled so that user numbers and extended record numbers rarely agree, and code that mixes
  // the two up shows.
  std::shuffle(withExt.begin(), withExt.end(), rng);
  for (std::size_t e = 0; e < withExt.size(); ++e) {
    auto owner = withExt[e];
    UserExtRecord x;
    x.SetName(b.users[owner].Name());
    // Both pointers are cast to signed 16 bits, so record numbers in a generated base must not go
    // above 32767.
    x.SetUserPointer(static_cast<std::int16_t>(owner));
    x.SetAlias(e % 2 ? "Alias" + std::to_string(e) : "");
    x.SetComment("comment " + std::to_string(rng()));
    b.ext.push_back(x);
    b.users[owner].SetExtPointer(static_cast<std::int16_t>(e));
  }
  for (std::size_t i = 0; i < n; ++i) {
    NameIndexEntry k;
    k.SetNameKey(IndexKey(b.users[i].Name()));
    // Not made from the alias: it holds the user's original number, so each index entry can be
    // traced after a sort.
    k.SetAliasKey(static_cast<std::uint32_t>(i));
    b.index.push_back(k);
    LastReadRecord l;
    // Each user's bytes start 7 higher than the previous user's, modulo 256, so neighbours differ;
    // users 0 and 256 come out alike.
    for (std::size_t j = 0; j < l.raw.size(); ++j) l.raw[j] = static_cast<std::uint8_t>(i * 7 + j);
    b.lastRead.push_back(l);
  }
  return b;
}

template <class Rec>
Bytes ToBytes(const std::vector<Rec>& recs) {
  Bytes out;
  for (const auto& r : recs) out.insert(out.end(), r.raw.begin(), r.raw.end());
  return out;
}

inline void WriteBase(const std::string& dir, const Base& b) {
  vntx::testing::WriteBytes(dir + "/USERS.BBS", ToBytes(b.users));
  vntx::testing::WriteBytes(dir + "/VUSERS.BBS", ToBytes(b.ext));
  vntx::testing::WriteBytes(dir + "/NAMEIDX.BBS", ToBytes(b.index));
  vntx::testing::WriteBytes(dir + "/LASTREAD.BBS", ToBytes(b.lastRead));
}

template <class Rec>
std::vector<Rec> FromBytes(const Bytes& data) {
  // The division drops a partial record at the end of the data.
  std::vector<Rec> out(data.size() / Rec::kSize);
  for (std::size_t i = 0; i < out.size(); ++i)
    std::copy_n(data.begin() + static_cast<std::ptrdiff_t>(i * Rec::kSize), Rec::kSize, out[i].raw.begin());
  return out;
}

inline Base ReadBase(const std::string& dir) {
  Base b;
  b.users = FromBytes<UserRecord>(vntx::testing::ReadBytes(dir + "/USERS.BBS"));
  b.ext = FromBytes<UserExtRecord>(vntx::testing::ReadBytes(dir + "/VUSERS.BBS"));
  b.index = FromBytes<NameIndexEntry>(vntx::testing::ReadBytes(dir + "/NAMEIDX.BBS"));
  b.lastRead = FromBytes<LastReadRecord>(vntx::testing::ReadBytes(dir + "/LASTREAD.BBS"));
  return b;
}

// What a run with this order leaves: the per-user files permuted, the
// back pointers of moved users' extended records set to their new place.
inline Base Expected(const Base& old, const Order& order) {
  // order[p] is the old number of the user who goes to place p. With {2, 0, 1}, old user 2 comes
  // to place 0 and the extended record he points to gets UserPointer 0. Extended records keep
  // their own places, so ExtPointer needs no change.
  Base b = old;
  for (std::size_t p = 0; p < order.size(); ++p) {
    // Read from old, because earlier places in b are already overwritten.
    b.users[p] = old.users[order[p]];
    b.index[p] = old.index[order[p]];
    b.lastRead[p] = old.lastRead[order[p]];
    if (order[p] != static_cast<std::int32_t>(p)) {
      auto e = b.users[p].ExtPointer();
      if (e >= 0 && static_cast<std::size_t>(e) < b.ext.size())
        b.ext[e].SetUserPointer(static_cast<std::int16_t>(p));
    }
  }
  return b;
}

inline bool SameBase(const Base& a, const Base& b) {
  return a.users == b.users && a.ext == b.ext && a.index == b.index && a.lastRead == b.lastRead;
}

// The rules every writer keeps; empty when they hold.
inline std::string Inconsistency(const Base& b) {
  // The counts come first: these files are matched by record number alone, so a missing record
  // would leave a user without his entry.
  if (b.index.size() != b.users.size()) return "NAMEIDX.BBS count differs";
  if (b.lastRead.size() != b.users.size()) return "LASTREAD.BBS count differs";
  std::vector<int> owners(b.ext.size(), 0);
  for (std::size_t n = 0; n < b.users.size(); ++n) {
    auto p = b.users[n].ExtPointer();
    if (p < 0) continue;
    if (static_cast<std::size_t>(p) >= b.ext.size()) return "ExtPointer beyond VUSERS.BBS";
    if (b.ext[p].UserPointer() != static_cast<std::int16_t>(n)) return "UserPointer does not point back";
    if (b.ext[p].Name() != b.users[n].Name()) return "names differ";
    if (++owners[p] > 1) return "two users share an extended record";
  }
  return {};
}

}  // namespace vntx::lineup::testbase
