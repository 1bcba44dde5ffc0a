#include "sorter/save.h"

#include <vector>

namespace vntx::lineup {
namespace {

// Hands runs of neighbouring records to the writer as one write, so that a
// base in which nearly everyone moves costs a few large writes.
class RunWriter {
 public:
  RunWriter(BaseWriter& out, BaseFile file, std::size_t recSize) : out_(out), file_(file), size_(recSize) {}
  ~RunWriter() = default;
  void Put(std::int64_t position, const std::uint8_t* rec) {
    if (!buf_.empty() && (position != next_ || buf_.size() >= kMaxRun)) Flush();
    if (buf_.empty()) start_ = position;
    buf_.insert(buf_.end(), rec, rec + size_);
    next_ = position + 1;
  }
  void Flush() {
    if (buf_.empty()) return;
    out_.Write(file_, static_cast<std::uint64_t>(start_) * size_, buf_.data(), buf_.size());
    buf_.clear();
  }

 private:
  static constexpr std::size_t kMaxRun = 1 << 20;
  BaseWriter& out_;
  BaseFile file_;
  std::size_t size_;
  std::vector<std::uint8_t> buf_;
  std::int64_t start_ = 0, next_ = 0;
};

void Step(LineupScreen& s, std::string_view name) {
  s.Write("  ", attr::kLightGrey);
  s.Write(kBullet, attr::kLightGrey);
  s.Write(" ", attr::kLightGrey);
  s.Write(name, attr::kLightGrey);
  s.EndLine();
}

void SaveUsers(std::span<const UserRecord> recs, const Order& order, BaseWriter& out, LineupScreen& screen) {
  Step(screen, "USERS.BBS");
  const auto n = static_cast<std::int64_t>(order.size());
  ProgressBar bar(screen, n);
  RunWriter w(out, BaseFile::kUsers, UserRecord::kSize);
  for (std::int64_t p = 0; p < n; ++p) {
    if (order[p] != p) w.Put(p, recs[order[p]].raw.data());
    bar.Update(p + 1);
  }
  w.Flush();
}

void SaveBackPointers(UserBase& base, std::span<const UserRecord> recs, const Order& order, BaseWriter& out,
                      LineupScreen& screen) {
  Step(screen, "VUSERS.BBS");
  const auto extCount = static_cast<std::int64_t>(base.extUsers->Size() / UserExtRecord::kSize);
  const auto n = static_cast<std::int64_t>(order.size());
  ProgressBar bar(screen, n);
  for (std::int64_t p = 0; p < n; ++p) {
    if (order[p] != p) {
      std::int16_t ext = recs[order[p]].ExtPointer();
      if (ext >= 0 && ext < extCount) {
        std::uint8_t ptr[2];
        PutU16(ptr, static_cast<std::uint16_t>(p));
        out.Write(BaseFile::kExtUsers, static_cast<std::uint64_t>(ext) * UserExtRecord::kSize + 172, ptr, 2);
      }
    }
    bar.Update(p + 1);
  }
}

// Reads the records of every position that moves, then writes each moved
// position with the record of the user now there.
void PermuteInMemory(File& file, BaseFile which, std::size_t recSize, const Order& order, BaseWriter& out,
                     LineupScreen& screen) {
  const auto n = static_cast<std::int64_t>(order.size());
  ProgressBar bar(screen, 2 * n);
  std::vector<std::uint8_t> old(static_cast<std::size_t>(n) * recSize);
  // Moved records are read in large blocks; records that stay in place but
  // share a block are read along, never written.
  constexpr std::int64_t kBlock = 2048;
  for (std::int64_t p = 0; p < n; p += kBlock) {
    std::int64_t len = std::min(kBlock, n - p);
    bool anyMoved = false;
    for (std::int64_t q = p; q < p + len && !anyMoved; ++q) anyMoved = order[q] != q;
    // A position whose record moves elsewhere is a source of some other
    // position; so "moved" reads are exactly the blocks with moved records.
    if (anyMoved)
      file.ReadAt(static_cast<std::uint64_t>(p) * recSize, &old[static_cast<std::size_t>(p) * recSize],
                  static_cast<std::size_t>(len) * recSize);
    bar.Update(p + len);
  }
  RunWriter w(out, which, recSize);
  for (std::int64_t p = 0; p < n; ++p) {
    if (order[p] != p) w.Put(p, &old[static_cast<std::size_t>(order[p]) * recSize]);
    bar.Update(n + p + 1);
  }
  w.Flush();
}

// In place with two record buffers: each cycle of the permutation is
// followed from its first old position, carrying one record while the one
// it displaces is read.
void PermuteByCycles(File& file, const Order& order, BaseWriter& out, LineupScreen& screen) {
  const auto n = static_cast<std::int64_t>(order.size());
  const auto newPos = NewPositions(order);
  std::vector<bool> done(static_cast<std::size_t>(n), false);
  LastReadRecord carried, displaced;
  ProgressBar bar(screen, n);
  std::int64_t finished = 0;
  auto offset = [](std::int64_t p) { return static_cast<std::uint64_t>(p) * LastReadRecord::kSize; };
  for (std::int64_t start = 0; start < n; ++start) {
    if (done[start]) continue;
    done[start] = true;
    ++finished;
    if (newPos[start] == start) {
      bar.Update(finished);
      continue;
    }
    file.ReadAt(offset(start), carried.raw.data(), LastReadRecord::kSize);
    for (std::int64_t target = newPos[start];; target = newPos[target]) {
      if (target != start) file.ReadAt(offset(target), displaced.raw.data(), LastReadRecord::kSize);
      out.Write(BaseFile::kLastRead, offset(target), carried.raw.data(), LastReadRecord::kSize);
      if (target == start) break;
      done[target] = true;
      ++finished;
      carried = displaced;
    }
    bar.Update(finished);
  }
  bar.Update(n);
}

}  // namespace

std::vector<std::int32_t> NewPositions(const Order& order) {
  std::vector<std::int32_t> pos(order.size());
  for (std::size_t p = 0; p < order.size(); ++p) pos[order[p]] = static_cast<std::int32_t>(p);
  return pos;
}

void SaveOrder(UserBase& base, std::span<const UserRecord> recs, const Order& order, const SaveOptions& opt,
               BaseWriter& out, LineupScreen& screen) {
  MessageLine(screen, "Saving user base information - DO NOT INTERRUPT!");
  SaveUsers(recs, order, out, screen);
  if (base.extUsers) SaveBackPointers(base, recs, order, out, screen);
  if (base.lastRead) {
    if (opt.slowLastRead) {
      Step(screen, "LASTREAD.BBS (Slow)");
      PermuteByCycles(*base.lastRead, order, out, screen);
    } else {
      Step(screen, "LASTREAD.BBS");
      PermuteInMemory(*base.lastRead, BaseFile::kLastRead, LastReadRecord::kSize, order, out, screen);
    }
  }
  if (base.nameIndex) {
    Step(screen, "NAMEIDX.BBS");
    PermuteInMemory(*base.nameIndex, BaseFile::kNameIndex, NameIndexEntry::kSize, order, out, screen);
  }
}

void DirectWriter::Write(BaseFile file, std::uint64_t offset, const void* data, std::size_t len) {
  switch (file) {
    case BaseFile::kUsers: base_.users->WriteAt(offset, data, len); break;
    case BaseFile::kExtUsers: base_.extUsers->WriteAt(offset, data, len); break;
    case BaseFile::kNameIndex: base_.nameIndex->WriteAt(offset, data, len); break;
    case BaseFile::kLastRead: base_.lastRead->WriteAt(offset, data, len); break;
  }
}

}  // namespace vntx::lineup
