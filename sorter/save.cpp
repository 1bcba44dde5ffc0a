#include "sorter/save.h"

#include <algorithm>
#include <array>
#include <memory>
#include <vector>

#include "sorter/mapping.h"

namespace vntx::lineup {
namespace {

// Checkpoints for the interruption tests every so many records, beside the
// ones the transaction passes itself.
constexpr std::int64_t kCheckpointEvery = 64;

// Hands pieces of memory (records in place in the old file's bytes) to the
// staged file without copying them, a thousand or so per system call.
class Gatherer {
 public:
  explicit Gatherer(StagedFile& out) : out_(out) {}
  void Add(const void* data, std::size_t len) {
    list_.Add(data, len);
    if (list_.pieces().size() >= kPiecesPerCall) Flush();
  }
  void Flush() {
    if (list_.pieces().empty()) return;
    out_.WriteGather(list_.pieces());
    list_.Clear();
  }

 private:
  static constexpr std::size_t kPiecesPerCall = 1024;
  StagedFile& out_;
  GatherList list_;
};

void Step(LineupScreen& s, std::string_view name) {
  s.Write("  ", attr::kLightGrey);
  s.Write(kBullet, attr::kLightGrey);
  s.Write(" ", attr::kLightGrey);
  s.Write(name, attr::kLightGrey);
  s.EndLine();
}

bool AnyMoved(const Order& order) {
  for (std::size_t p = 0; p < order.size(); ++p)
    if (order[p] != static_cast<std::int32_t>(p)) return true;
  return false;
}

// Whatever lies behind the first n records (more records than users, a
// broken last record) stays as it is.
void CopyTail(StagedFile& out, const File& src, std::uint64_t from) {
  std::uint64_t size = src.Size();
  if (size > from) out.CopyFrom(src, from, size - from);
}

void StageUsers(UserBase& base, std::span<const UserRecord> recs, const Order& order, UserBaseTxn& txn,
                LineupScreen& screen) {
  Step(screen, "USERS.BBS");
  const auto n = static_cast<std::int64_t>(order.size());
  ProgressBar bar(screen, n);
  StagedFile& out = txn.Stage(base.users.name);
  Gatherer g(out);
  for (std::int64_t p = 0; p < n; ++p) {
    g.Add(recs[order[p]].raw.data(), UserRecord::kSize);
    if (p % kCheckpointEvery == 0) TxnCheckpoint();
    bar.Update(p + 1);
  }
  g.Flush();
  CopyTail(out, *base.users.file, static_cast<std::uint64_t>(n) * UserRecord::kSize);
}

// Only UserPointer of the extended records that belong to moved users
// changes: those two bytes are patched in place by the transaction, and the
// rest of the file is neither copied nor rewritten.
void StageBackPointers(UserBase& base, std::span<const UserRecord> recs, const Order& order, UserBaseTxn& txn,
                       LineupScreen& screen) {
  Step(screen, "VUSERS.BBS");
  const File& src = *base.extUsers.file;
  const auto extCount = static_cast<std::int64_t>(src.Size() / UserExtRecord::kSize);
  const auto n = static_cast<std::int64_t>(order.size());
  // The new pointer of each extended record that gets one; a later position
  // wins where two users point to the same record.
  std::vector<std::int32_t> newPointer(static_cast<std::size_t>(extCount), -1);
  for (std::int64_t p = 0; p < n; ++p) {
    if (order[p] == p) continue;
    std::int16_t ext = recs[order[p]].ExtPointer();
    if (ext >= 0 && ext < extCount) newPointer[static_cast<std::size_t>(ext)] = static_cast<std::int32_t>(p);
  }
  ProgressBar bar(screen, extCount);
  for (std::int64_t e = 0; e < extCount; ++e) {
    std::int32_t ptr = newPointer[static_cast<std::size_t>(e)];
    if (ptr >= 0) {
      std::uint8_t value[2];
      PutU16(value, static_cast<std::uint16_t>(ptr));
      txn.PatchInPlace(base.extUsers.name, static_cast<std::uint64_t>(e) * UserExtRecord::kSize + 172, value, 2);
    }
    if (e % kCheckpointEvery == 0) TxnCheckpoint();
    if (e % 1024 == 0) bar.Update(e);
  }
  bar.Update(extCount);
}

// The records of all users are read into memory (the first half of the
// bar), then the new file is written in the new order (the second).
void StagePermutationInMemory(BaseFile& file, std::size_t recSize, const Order& order, UserBaseTxn& txn,
                              LineupScreen& screen) {
  const auto n = static_cast<std::int64_t>(order.size());
  const File& src = *file.file;
  ProgressBar bar(screen, 2 * n);
  FileBytes old(src, static_cast<std::uint64_t>(n) * recSize);
  bar.Update(n);
  StagedFile& out = txn.Stage(file.name);
  Gatherer g(out);
  for (std::int64_t p = 0; p < n; ++p) {
    g.Add(old.data() + static_cast<std::size_t>(order[p]) * recSize, recSize);
    if (p % kCheckpointEvery == 0) TxnCheckpoint();
    if (p % 1024 == 0) bar.Update(n + p);
  }
  g.Flush();
  bar.Update(2 * n);
  CopyTail(out, src, static_cast<std::uint64_t>(n) * recSize);
}

// With little memory: one record at a time, read from its old position as
// it is written to its new one.
void StagePermutationByRecord(BaseFile& file, std::size_t recSize, const Order& order, UserBaseTxn& txn,
                              LineupScreen& screen) {
  const auto n = static_cast<std::int64_t>(order.size());
  const File& src = *file.file;
  ProgressBar bar(screen, n);
  StagedFile& out = txn.Stage(file.name);
  for (std::int64_t p = 0; p < n; ++p) {
    out.CopyFrom(src, static_cast<std::uint64_t>(order[p]) * recSize, recSize);
    if (p % kCheckpointEvery == 0) TxnCheckpoint();
    bar.Update(p + 1);
  }
  CopyTail(out, src, static_cast<std::uint64_t>(n) * recSize);
}

}  // namespace

void StageOrder(UserBase& base, std::span<const UserRecord> recs, const Order& order, const SaveOptions& opt,
                UserBaseTxn& txn, LineupScreen& screen) {
  MessageLine(screen, "Saving user base information - DO NOT INTERRUPT!");
  const bool moved = AnyMoved(order);
  const auto n = static_cast<std::int64_t>(order.size());
  auto unchanged = [&](std::string_view step) {
    Step(screen, step);
    ProgressBar(screen, n).Update(n);
  };
  if (moved) StageUsers(base, recs, order, txn, screen);
  else unchanged("USERS.BBS");
  if (base.extUsers) StageBackPointers(base, recs, order, txn, screen);
  if (base.lastRead) {
    if (!moved) {
      unchanged(opt.slowLastRead ? "LASTREAD.BBS (Slow)" : "LASTREAD.BBS");
    } else if (opt.slowLastRead) {
      Step(screen, "LASTREAD.BBS (Slow)");
      StagePermutationByRecord(base.lastRead, LastReadRecord::kSize, order, txn, screen);
    } else {
      Step(screen, "LASTREAD.BBS");
      StagePermutationInMemory(base.lastRead, LastReadRecord::kSize, order, txn, screen);
    }
  }
  if (base.nameIndex) {
    if (!moved) unchanged("NAMEIDX.BBS");
    else {
      Step(screen, "NAMEIDX.BBS");
      StagePermutationInMemory(base.nameIndex, NameIndexEntry::kSize, order, txn, screen);
    }
  }
}

}  // namespace vntx::lineup
