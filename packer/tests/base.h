// Small user bases written record by record for the packer's tests, and a
// checker of the rules that bind the four user files together.
#pragma once

#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/fileio.h"
#include "records/config.h"
#include "support/tempdir.h"
#include "records/userbase.h"

namespace vntx::testing {

// What a test states about one main record. ext is the zero-based position of the user's record in
// VUSERS.BBS, and -1 means no link.
struct MainUser {
  MainUser(std::string n, std::uint8_t a = 0, std::uint16_t s = 10, std::string d = "12-01-26", std::int16_t e = -1)
      : name(std::move(n)), attr(a), security(s), lastDate(std::move(d)), ext(e) {}
  std::string name;
  std::uint8_t attr;
  std::uint16_t security;
  std::string lastDate;
  std::int16_t ext;
};

// The extended side of the link: userPointer is the position of the owner in USERS.BBS. Nothing
// here makes it agree with MainUser::ext, so a test can write links that do not match.
struct ExtUser {
  ExtUser(std::string n, std::string a = "", std::int16_t p = -1)
      : name(std::move(n)), alias(std::move(a)), userPointer(p) {}
  std::string name;
  std::string alias;
  std::int16_t userPointer;
};

// The position n is worked into the city, the call count and two raw bytes, so a record can be
// recognised after packing has moved it. Position 3 gives City3 and 4 calls. The raw bytes hold n
// modulo 256.
inline UserRecord MakeUser(const MainUser& s, int n) {
  UserRecord u;
  u.SetName(s.name);
  u.SetCity("City" + std::to_string(n));
  u.SetAttributes(s.attr);
  u.SetSecurity(s.security);
  u.SetLastDate(s.lastDate);
  u.SetExtPointer(s.ext);
  u.SetCalls(static_cast<std::uint16_t>(n + 1));
  u.raw[150] = 0xA0, u.raw[151] = static_cast<std::uint8_t>(n);  // reserved bytes that must travel
  u.raw[155] = 0xB0, u.raw[157] = static_cast<std::uint8_t>(n);
  return u;
}

inline UserExtRecord MakeExt(const ExtUser& s, int n) {
  UserExtRecord e;
  e.SetName(s.name);
  e.SetAlias(s.alias);
  e.SetUserPointer(s.userPointer);
  e.SetComment("ext" + std::to_string(n));
  e.raw[184] = 0xC0, e.raw[300] = static_cast<std::uint8_t>(n), e.raw[683] = 0xC1;
  return e;
}

// Each record starts 13 higher than the one before and counts up by one per byte, wrapping at 256:
// record 2 begins 26, 27, 28. Records 0 to 255 all differ; record 256 repeats record 0.
inline LastReadRecord MakeLastRead(int n) {
  LastReadRecord r;
  for (std::size_t i = 0; i < r.raw.size(); ++i) r.raw[i] = static_cast<std::uint8_t>(n * 13 + i);
  return r;
}

template <class Rec>
Bytes Concat(const std::vector<Rec>& recs) {
  Bytes b;
  for (const auto& r : recs) b.insert(b.end(), r.raw.begin(), r.raw.end());
  return b;
}

// Writes USERS.BBS, VUSERS.BBS, VCONFIG.BBS and (when lastRead) LASTREAD.BBS.
inline void WriteBase(const std::string& dir, const std::vector<MainUser>& users, const std::vector<ExtUser>& exts,
                      bool lastRead = true, std::optional<std::string> infoPath = std::nullopt) {
  std::vector<UserRecord> u;
  for (std::size_t i = 0; i < users.size(); ++i) u.push_back(MakeUser(users[i], static_cast<int>(i)));
  std::vector<UserExtRecord> e;
  for (std::size_t i = 0; i < exts.size(); ++i) e.push_back(MakeExt(exts[i], static_cast<int>(i)));
  WriteBytes(dir + "/USERS.BBS", Concat(u));
  WriteBytes(dir + "/VUSERS.BBS", Concat(e));
  if (lastRead) {
    std::vector<LastReadRecord> l;
    // One record per main user in the same order, since LASTREAD.BBS is matched to USERS.BBS by
    // position alone.
    for (std::size_t i = 0; i < users.size(); ++i) l.push_back(MakeLastRead(static_cast<int>(i)));
    WriteBytes(dir + "/LASTREAD.BBS", Concat(l));
  }
  // NAMEIDX.BBS is not written here, although CheckUserBase reads it, so the check belongs after a
  // run that builds the index.
  ExtConfig x;
  x.SetUserInfoPath(infoPath ? *infoPath : dir);  // by default the base's own directory
  x.raw[5000] = 0x5A;
  WriteBytes(dir + "/VCONFIG.BBS", Bytes(x.raw.begin(), x.raw.end()));
}

// The division rounds down, so a partial record at the end of the file is dropped without a
// report.
template <class Rec>
std::vector<Rec> ReadRecords(const std::string& path) {
  Bytes b = ReadBytes(path);
  std::vector<Rec> out(b.size() / Rec::kSize);
  for (std::size_t i = 0; i < out.size(); ++i)
    std::copy_n(b.begin() + static_cast<std::ptrdiff_t>(i * Rec::kSize), Rec::kSize, out[i].raw.begin());
  return out;
}

// The rules every writer keeps (links both ways, one owner per extended
// record, parallel files in step, the index as the packer builds it).
// Returns a description of every broken rule, empty when all hold.
inline std::string CheckUserBase(const std::string& dir, bool checkLastRead = true) {
  std::ostringstream err;
  auto users = ReadRecords<UserRecord>(dir + "/USERS.BBS");
  auto exts = ReadRecords<UserExtRecord>(dir + "/VUSERS.BBS");
  auto idx = ReadRecords<NameIndexEntry>(dir + "/NAMEIDX.BBS");
  // Tested on the raw file size, because ReadRecords has already dropped any partial record.
  if (ReadBytes(dir + "/USERS.BBS").size() % 158) err << "USERS.BBS has a partial record\n";
  if (idx.size() != users.size() && !users.empty()) err << "NAMEIDX.BBS has " << idx.size() << " entries\n";
  if (checkLastRead && Exists(dir + "/LASTREAD.BBS") &&
      ReadBytes(dir + "/LASTREAD.BBS").size() != users.size() * 400)
    err << "LASTREAD.BBS out of step\n";
  // Holds, for each extended record, the last main user seen pointing to it, or -1. If users 0 and
  // 2 both point to record 1, user 2 finds 0 there and the double claim is reported.
  std::vector<int> owner(exts.size(), -1);
  for (std::size_t n = 0; n < users.size(); ++n) {
    int p = users[n].ExtPointer();
    // The alias key expected in the index falls back to the name key; it changes only when the
    // linked extended record has a non-empty alias.
    std::uint32_t alias = IndexKey(users[n].Name());
    if (p >= 0) {
      if (p >= static_cast<int>(exts.size())) {
        err << "user " << n << " points beyond VUSERS.BBS\n";
        // Without a record to compare with, the rest of this user's checks are skipped, those of
        // the index included.
        continue;
      }
      if (exts[p].UserPointer() != static_cast<int>(n)) err << "ext " << p << " does not point back to " << n << "\n";
      if (exts[p].Name() != users[n].Name()) err << "ext " << p << " has another name than user " << n << "\n";
      if (owner[p] >= 0) err << "ext " << p << " has two owners\n";
      owner[p] = static_cast<int>(n);
      if (!exts[p].Alias().empty()) alias = IndexKey(exts[p].Alias());
    }
    // Keeps a short index from being read past its end; the differing count was reported above.
    if (n < idx.size()) {
      if (idx[n].NameKey() != IndexKey(users[n].Name())) err << "index " << n << " name key\n";
      if (idx[n].AliasKey() != alias) err << "index " << n << " alias key\n";
      if (idx[n].raw[8] != 0) err << "index " << n << " reserved byte\n";
    }
  }
  return err.str();
}

}  // namespace vntx::testing
