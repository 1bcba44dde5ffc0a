#include "packer/compact.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <optional>
#include <unordered_map>
#include <unordered_set>

#include "packer/infofiles.h"
#include "packer/options.h"
#include "packer/populated.h"
#include "platform/clock.h"
#include "platform/dospath.h"
#include "platform/fileio.h"
#include "records/config.h"
#include "records/dates.h"
#include "records/userbase.h"
#include "records/userbase_txn.h"

namespace vntx::packer {
namespace {

constexpr const char* kUsersBak = "USERS.BAK";
constexpr const char* kExtUsersBak = "VUSERS.BAK";
constexpr const char* kLastReadBak = "LASTREAD.BAK";
// Records per read: large enough to keep system calls few, small enough
// for the buffers to stay in the processor's cache.
constexpr std::int64_t kChunk = 512;
// Fields of the extended record worked on inside the read buffer, which
// is then written out without another copy.
constexpr std::size_t kExtNameOffset = 0;
constexpr std::size_t kExtUserPointerOffset = 172;
constexpr std::size_t kExtAliasOffset = 185;

const char* const kHelp[] = {
    "Compact Help",
    "",
    "Command line is: COMPACT [-B] [-O] [-R] [-D###] [-S#####]",
    "   All parameters are optional.",
    "   -B = Make Backup files (longer runtime)",
    "   -O = Don't make backups if there isn't enough disk space for them.",
    "        (only with -B)",
    "   -R = Remove backups after run.",
    "   -D### = Kill users who haven't called in ### days.",
    "   -S##### = Kill users which have smaller security level than #####.",
    "Examples:",
    "   COMPACT",
    "      Pack user files (remove deleted users), doesn't make backups.",
    "   COMPACT -B -O -R -D100 -S5",
    "      Pack user files, make backups (USERS.BAK, VUSERS.BAK and LASTREAD.BAK),",
    "      remove backups after run, remove all users who haven't called in",
    "      100 days, remove all users which have smaller security level than 5.",
};

// Reads records [first, first + count) of a record file in one call.
// (The buffer is reused from chunk to chunk: fresh memory costs page faults.)
template <class Rec>
void ReadChunk(const File& f, std::int64_t first, std::int64_t count, PopulatedVector<std::uint8_t>& buf) {
  buf.resize(static_cast<std::size_t>(count) * Rec::kSize);
  f.ReadAt(static_cast<std::uint64_t>(first) * Rec::kSize, buf.data(), buf.size());
}

// The text of a str[35] name field, without copying it.
std::string_view NameView(const std::uint8_t* field) {
  return std::string_view(reinterpret_cast<const char*>(field + 1), std::min<std::size_t>(field[0], 35));
}

template <class Rec>
Rec RecordAt(const PopulatedVector<std::uint8_t>& buf, std::int64_t i) {
  Rec r;
  std::copy_n(buf.begin() + static_cast<std::ptrdiff_t>(i * Rec::kSize), Rec::kSize, r.raw.begin());
  return r;
}

template <class Rec>
void NotePartialRecord(const File& f, const char* name, std::ostream& out) {
  std::uint64_t rest = f.Size() % Rec::kSize;
  if (rest != 0)
    out << "Note: " << name << " ends with " << rest << " byte(s) that make no whole record; they are left out.\n";
}

// True when the user's last call lies more than killDays days back. A
// LastDate that is empty or no real date never counts as old: such a user
// is not removed by the days test.
bool CalledTooLongAgo(const UserRecord& u, int killDays, std::int64_t today) {
  DateParts d = ParseDateText(u.LastDate());
  int year = WindowedYear(d.yy);
  if (!IsRealDate(year, d.month, d.day)) return false;
  return today - DayNumber(year, d.month, d.day) > killDays;
}

struct KeptUser {
  UserRecord rec;
  std::int16_t oldExtPointer;
};

using KeptUsers = PopulatedVector<KeptUser>;

// The kept users' names, open-addressed: a lookup is one probe into a small
// array and one comparison with the record (the packer looks up every
// extended record, so this is its inner loop).
class NameTable {
 public:
  explicit NameTable(const KeptUsers& kept) : kept_(kept) {
    std::size_t cap = 16;
    while (cap < kept.size() * 2) cap <<= 1;
    slots_.assign(cap, Slot{0, -1});
    mask_ = cap - 1;
  }
  // Adds user k; returns the first user of that name (k when new).
  int Insert(int k) {
    std::string_view name = NameOf(k);
    std::uint32_t h = Hash(name);
    std::size_t i = h & mask_;
    for (; slots_[i].user >= 0; i = (i + 1) & mask_)
      if (slots_[i].hash == h && NameOf(slots_[i].user) == name) return slots_[i].user;
    slots_[i] = Slot{h, k};
    return k;
  }
  // The first kept user of that name, -1 for none.
  int Find(std::string_view name) const {
    std::uint32_t h = Hash(name);
    for (std::size_t i = h & mask_; slots_[i].user >= 0; i = (i + 1) & mask_)
      if (slots_[i].hash == h && NameOf(slots_[i].user) == name) return slots_[i].user;
    return -1;
  }
  std::string_view NameOf(int k) const { return NameView(kept_[static_cast<std::size_t>(k)].rec.raw.data()); }

 private:
  struct Slot {
    std::uint32_t hash;
    int user;
  };
  static std::uint32_t Hash(std::string_view s) {
    std::uint32_t h = 2166136261u;  // FNV-1a
    for (unsigned char c : s) h = (h ^ c) * 16777619u;
    return h;
  }
  const KeptUsers& kept_;
  PopulatedVector<Slot> slots_;
  std::size_t mask_ = 0;
};

// Pairs extended records with kept users. A name held by one kept user
// links as the packer always has: every extended record of that name
// points to him and he to the first of them. When several kept users share
// a name, each keeps his own extended record: the one his old ExtPointer
// named, otherwise the next unclaimed record of that name in file order;
// surplus records of the name point to the first of those users.
class Linker {
 public:
  explicit Linker(const KeptUsers& kept) : names_(kept), extOf_(kept.size(), -1) {
    for (std::size_t k = 0; k < kept.size(); ++k) {
      int first = names_.Insert(static_cast<int>(k));
      if (first != static_cast<int>(k)) {
        auto& mains = dupMains_[first];
        if (mains.empty()) mains.push_back(first);
        mains.push_back(static_cast<int>(k));
      }
    }
    for (auto& [first, mains] : dupMains_)
      for (int k : mains) {
        int p = kept[k].oldExtPointer;
        if (p >= 0) claims_.emplace(p, k);
      }
  }

  // The first kept user named `name`, -1 for none.
  int Find(std::string_view name) const { return names_.Find(name); }
  // Names shared by several kept users: first user -> all of them.
  const std::map<int, std::vector<int>>& duplicates() const { return dupMains_; }
  std::string_view NameOf(int k) const { return names_.NameOf(k); }

  // Extended record `oldPos`, whose name's first kept user is `first`,
  // lands at `newPos`; returns the user pointer to store in it.
  int Place(int first, std::int64_t oldPos, std::int64_t newPos) {
    auto dup = dupMains_.find(first);
    if (dup == dupMains_.end()) {
      if (extOf_[first] < 0) extOf_[first] = newPos;
      return first;
    }
    auto claim = claims_.find(oldPos);
    if (claim != claims_.end() && extOf_[claim->second] < 0 &&
        std::find(dup->second.begin(), dup->second.end(), claim->second) != dup->second.end()) {
      extOf_[claim->second] = newPos;
      return claim->second;
    }
    pending_[first].push_back(newPos);
    return first;
  }

  // Hands the unclaimed records of shared names to their users in order;
  // calls fix(newPos, user) for each record whose user pointer changes.
  template <class Fix>
  void Settle(Fix fix) {
    for (auto& [first, positions] : pending_) {
      const auto& mains = dupMains_.at(first);
      std::size_t next = 0;
      for (std::int64_t pos : positions) {
        while (next < mains.size() && extOf_[mains[next]] >= 0) ++next;
        if (next == mains.size()) break;
        extOf_[mains[next]] = pos;
        if (mains[next] != first) fix(pos, mains[next]);
      }
    }
  }

  // New position of user k's extended record, -1 for none.
  std::int64_t ExtOf(std::size_t k) const { return extOf_[k]; }

 private:
  NameTable names_;
  std::map<int, std::vector<int>> dupMains_;
  std::unordered_map<std::int64_t, int> claims_;  // old ext position -> user
  std::map<int, std::vector<std::int64_t>> pending_;
  PopulatedVector<std::int64_t> extOf_;
};

std::string AbsoluteDir(const std::string& dir) {
  std::string d = std::filesystem::absolute(dir.empty() ? "." : dir).lexically_normal().string();
  while (d.size() > 1 && d.back() == '/') d.pop_back();
  return d;
}

class Compactor {
 public:
  Compactor(const CompactOptions& o, std::string dir, std::ostream& out) : o_(o), dir_(std::move(dir)), out_(out) {}
  int Run();

 private:
  std::string Path(const char* name) const { return JoinPath(dir_, name); }
  int Refuse(const std::string& why) {
    out_ << "Error: " << why << "\nNothing was changed.\n";
    return kExitStopped;
  }
  bool MainPass(UserBaseTxn& txn);
  bool ExtendedPass(UserBaseTxn& txn);
  void WriteUsers(UserBaseTxn& txn);
  void WriteIndex(UserBaseTxn& txn);
  void PlanBackups(UserBaseTxn& txn);
  void PlanInfoFiles(UserBaseTxn& txn);

  const CompactOptions& o_;
  std::string dir_;
  std::ostream& out_;
  File users_, extUsers_;
  std::optional<File> lastRead_;  // when it takes part in the run
  bool lastReadFound_ = false;
  bool backup_ = false;
  std::string userInfoPath_;
  KeptUsers kept_;
  std::vector<std::string> droppedNames_;
  PopulatedVector<std::uint32_t> extAliasKey_;  // per new extended record; 0 with empty alias
  std::vector<bool> extHasAlias_;
  std::optional<Linker> linker_;
  std::string refusal_;
};

int Compactor::Run() {
  auto users = File::TryOpen(Path(kUsersFile), OpenMode::kRead);
  if (!users) {
    out_ << "Error: USERS.BBS not found.\n";
    return kExitStopped;
  }
  users_ = std::move(*users);
  std::int64_t userCount = static_cast<std::int64_t>(users_.Size() / UserRecord::kSize);

  auto lastRead = File::TryOpen(Path(kLastReadFile), OpenMode::kRead);
  std::int64_t lastReadCount = 0;
  bool lastReadMismatch = false;
  if (!lastRead) {
    out_ << "LASTREAD.BBS not found, ignoring LASTREAD.BBS.\n";
  } else {
    lastReadFound_ = true;
    lastReadCount = static_cast<std::int64_t>(lastRead->Size() / LastReadRecord::kSize);
    lastReadMismatch = lastReadCount != userCount;
    if (!lastReadMismatch) lastRead_ = std::move(*lastRead);
  }

  auto ext = File::TryOpen(Path(kExtUsersFile), OpenMode::kRead);
  if (!ext) {
    out_ << "Error: VUSERS.BBS not found.\n";
    return kExitStopped;
  }
  extUsers_ = std::move(*ext);
  std::int64_t extCount = static_cast<std::int64_t>(extUsers_.Size() / UserExtRecord::kSize);

  ExtConfig config;
  switch (LoadSingleRecord(Path(kExtConfigFile), config)) {
    case LoadResult::kMissing:
      out_ << "Error: VCONFIG.BBS not found.\n";
      return kExitStopped;
    case LoadResult::kUnreadable:
      out_ << "Error: VCONFIG.BBS is shorter than one record (" << ExtConfig::kSize << " bytes).\n";
      return kExitStopped;
    case LoadResult::kOk:
      break;
  }
  userInfoPath_ = config.UserInfoPath();
  if (!userInfoPath_.empty() && userInfoPath_.back() == '\\') userInfoPath_.pop_back();

  if (o_.backup) {
    std::uint64_t needed = 684ull * static_cast<std::uint64_t>(extCount) +
                           400ull * static_cast<std::uint64_t>(lastReadCount) +
                           158ull * static_cast<std::uint64_t>(userCount) + 10240;
    if (FreeSpace(dir_) < needed) {
      out_ << "Sorry, there isn't enough disk space to make backup files.\n";
      if (!o_.skipBackupsOnLowSpace) return kExitStopped;
      out_ << "Ignoring backups...\n";
    } else {
      out_ << "Making backups...\n";
      backup_ = true;
    }
  }
  if (lastReadMismatch) out_ << "Your LASTREAD.BBS is corrupted, ignoring LASTREAD.BBS.\n";
  NotePartialRecord<UserRecord>(users_, kUsersFile, out_);
  NotePartialRecord<UserExtRecord>(extUsers_, kExtUsersFile, out_);
  if (lastRead_) NotePartialRecord<LastReadRecord>(*lastRead_, kLastReadFile, out_);

  if (o_.killDays != 0) out_ << "Deleting users who haven't called in " << o_.killDays << " days...\n";
  if (o_.killSecurity != -1)
    out_ << "Deleting users which have smaller security level than " << o_.killSecurity << "...\n";
  out_ << "Reading and Packing USERS.BBS, Packing LASTREAD.BBS...\n";

  UserBaseTxn txn(dir_);
  if (!MainPass(txn)) return Refuse(refusal_);
  out_ << "Reading, Packing and Updating VUSERS.BBS...\n";
  if (!ExtendedPass(txn)) return Refuse(refusal_);
  out_ << "Updating USERS.BBS...\n";
  WriteUsers(txn);
  if (!refusal_.empty()) return Refuse(refusal_);
  PlanBackups(txn);
  if (!kept_.empty()) WriteIndex(txn);
  PlanInfoFiles(txn);
  txn.Commit();
  out_ << "Deleted " << droppedNames_.size() << " user(s).\n";
  return kExitOk;
}

bool Compactor::MainPass(UserBaseTxn& txn) {
  std::int64_t count = static_cast<std::int64_t>(users_.Size() / UserRecord::kSize);
  std::int64_t today = 0;
  if (o_.killDays != 0) {
    DateTime now = Now();
    today = DayNumber(now.year, now.month, now.day);
  }
  StagedFile* lastRead = lastRead_ ? &txn.Stage(kLastReadFile) : nullptr;
  PopulatedVector<std::uint8_t> buf, lrBuf;
  buf.reserve(kChunk * UserRecord::kSize);
  if (lastRead) lrBuf.reserve(kChunk * LastReadRecord::kSize);
  GatherList keptLastRead;
  kept_.reserve(static_cast<std::size_t>(std::min<std::int64_t>(count, kMaxUsers)));
  for (std::int64_t first = 0; first < count; first += kChunk) {
    std::int64_t n = std::min(kChunk, count - first);
    ReadChunk<UserRecord>(users_, first, n, buf);
    keptLastRead.Clear();
    if (lastRead) ReadChunk<LastReadRecord>(*lastRead_, first, n, lrBuf);
    for (std::int64_t i = 0; i < n; ++i) {
      UserRecord u = RecordAt<UserRecord>(buf, i);
      std::uint8_t attr = u.Attributes();
      bool noKill = attr & UserRecord::kNoKill;
      if (o_.killDays != 0 && !noKill && CalledTooLongAgo(u, o_.killDays, today)) attr |= UserRecord::kDeleted;
      if (o_.killSecurity != -1 && !noKill && static_cast<std::int16_t>(u.Security()) < o_.killSecurity)
        attr |= UserRecord::kDeleted;
      if ((attr & UserRecord::kDeleted) && !noKill) {
        droppedNames_.push_back(u.Name());
        continue;
      }
      if (static_cast<int>(kept_.size()) == kMaxUsers) {
        refusal_ = "more than " + std::to_string(kMaxUsers) +
                   " users would remain in USERS.BBS; the pointers between the user files cannot link more.";
        return false;
      }
      kept_.push_back(KeptUser{u, u.ExtPointer()});
      if (lastRead) keptLastRead.Add(lrBuf.data() + i * LastReadRecord::kSize, LastReadRecord::kSize);
    }
    if (lastRead) lastRead->WriteGather(keptLastRead.pieces());
  }
  return true;
}

bool Compactor::ExtendedPass(UserBaseTxn& txn) {
  linker_.emplace(kept_);
  for (const auto& [first, mains] : linker_->duplicates())
    out_ << "Note: " << mains.size() << " users are named \"" << linker_->NameOf(first)
         << "\"; each keeps his own extended record.\n";
  StagedFile& out = txn.Stage(kExtUsersFile, kUsersFile);
  std::int64_t count = static_cast<std::int64_t>(extUsers_.Size() / UserExtRecord::kSize);
  std::int64_t w = 0;
  PopulatedVector<std::uint8_t> buf;
  buf.reserve(kChunk * UserExtRecord::kSize);
  extAliasKey_.reserve(kept_.size() + 64);
  GatherList keep;
  for (std::int64_t first = 0; first < count; first += kChunk) {
    std::int64_t n = std::min(kChunk, count - first);
    ReadChunk<UserExtRecord>(extUsers_, first, n, buf);
    keep.Clear();
    for (std::int64_t i = 0; i < n; ++i) {
      std::uint8_t* rec = buf.data() + i * UserExtRecord::kSize;
      int owner = linker_->Find(NameView(rec + kExtNameOffset));
      if (owner < 0) continue;
      PutU16(rec + kExtUserPointerOffset, static_cast<std::uint16_t>(linker_->Place(owner, first + i, w)));
      std::string_view alias = NameView(rec + kExtAliasOffset);
      extHasAlias_.push_back(!alias.empty());
      extAliasKey_.push_back(alias.empty() ? 0 : IndexKey(alias));
      keep.Add(rec, UserExtRecord::kSize);
      ++w;
    }
    out.WriteGather(keep.pieces());
  }
  linker_->Settle([&](std::int64_t pos, int user) {
    std::uint8_t le[2] = {static_cast<std::uint8_t>(user), static_cast<std::uint8_t>(user >> 8)};
    out.PatchAt(static_cast<std::uint64_t>(pos) * UserExtRecord::kSize + kExtUserPointerOffset, le, 2);
  });
  return true;
}

void Compactor::WriteUsers(UserBaseTxn& txn) {
  for (std::size_t k = 0; k < kept_.size(); ++k) {
    std::int64_t p = linker_->ExtOf(k);
    if (p > kMaxUsers) {
      refusal_ = "the extended record of \"" + kept_[k].rec.Name() + "\" would be record " + std::to_string(p) +
                 " of VUSERS.BBS, beyond what a 16-bit pointer can name.";
      return;
    }
    kept_[k].rec.SetExtPointer(static_cast<std::int16_t>(p));
  }
  StagedFile& out = txn.Stage(kUsersFile);
  for (const auto& k : kept_) out.WriteRecord(k.rec);
}

void Compactor::PlanBackups(UserBaseTxn& txn) {
  if (backup_ && !o_.removeBackups) {
    txn.KeepAs(kUsersFile, kUsersBak);
    txn.KeepAs(kExtUsersFile, kExtUsersBak);
    if (lastRead_)
      txn.KeepAs(kLastReadFile, kLastReadBak);
    else
      txn.Remove(kLastReadBak);
  }
  if (o_.removeBackups) {
    out_ << "Removing backups...\n";
    txn.Remove(kUsersBak);
    txn.Remove(kLastReadBak);
    txn.Remove(kExtUsersBak);
  }
}

void Compactor::WriteIndex(UserBaseTxn& txn) {
  out_ << "Rebuilding name index file\n";
  StagedFile& out = txn.Stage(kNameIndexFile, kUsersFile);
  for (const auto& k : kept_) {
    std::int16_t p = k.rec.ExtPointer();
    bool alias = p >= 0 && extHasAlias_[static_cast<std::size_t>(p)];
    out.WriteRecord(PackedIndexEntry(k.rec.Name(), alias ? std::optional<std::uint32_t>(extAliasKey_[static_cast<std::size_t>(p)])
                                                         : std::nullopt));
  }
}

void Compactor::PlanInfoFiles(UserBaseTxn& txn) {
  if (droppedNames_.empty()) return;
  InfoDir info = ResolveInfoDir(userInfoPath_, dir_);
  if (!info.dir) {
    out_ << info.note << "\n";
    return;
  }
  for (const auto& path : FindInfoFiles(AbsoluteDir(*info.dir), droppedNames_)) txn.RemoveHostFile(path);
}

}  // namespace

int RunCompact(const std::vector<std::string>& args, const std::string& dir, std::ostream& out) {
  CompactOptions o = ParseArguments(args);
  out << kBanner << "\n\n";
  if (o.help) {
    for (const char* line : kHelp) out << line << "\n";
    return kExitStopped;
  }
  std::string absDir = AbsoluteDir(dir);
  std::string_view note = RecoveryNote(RecoverUserBase(absDir));
  if (!note.empty()) out << note << "\n";
  Compactor c(o, absDir, out);
  return c.Run();
}

}  // namespace vntx::packer
