#include "records/userbase_txn.h"

#include <dirent.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <stdexcept>

#include "platform/doserror.h"
#include "platform/dospath.h"
#include "records/namekey.h"

namespace vntx {
namespace {

constexpr std::size_t kBufferSize = 1 << 20;
constexpr std::uint64_t kWritebackBatch = 8 << 20;
constexpr const char* kJournalMagic = "VNTX USERBASE TXN 1";

// Work names are made here: "VTXN", upper-case hex digits, "J" or "-" and
// decimal digits, ".$$$".
bool IsWorkName(std::string_view n) {
  if (n.size() < 9 || n.substr(0, 4) != "VTXN" || n.substr(n.size() - 4) != ".$$$") return false;
  for (char c : n.substr(4, n.size() - 8))
    if (!std::isdigit(static_cast<unsigned char>(c)) && !(c >= 'A' && c <= 'F') && c != 'J' && c != '-') return false;
  return true;
}

bool IsPlainName(std::string_view n) {
  return !n.empty() && n != "." && n != ".." && n.find_first_of("/\t\n") == std::string_view::npos;
}

void SyncDir(const std::string& dir) {
  int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) ThrowErrno(dir);
  int rc = ::fsync(fd);
  int err = errno;
  ::close(fd);
  // Some file systems cannot sync a directory (EINVAL); their renames are
  // as durable as they get.
  if (rc != 0 && err != EINVAL && err != EROFS) {
    errno = err;
    ThrowErrno(dir, true);
  }
}

void SyncDirBestEffort(const std::string& dir) {
  int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

std::string DirOf(const std::string& path) {
  auto slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// Deletes a file; a missing one is fine.
void Unlink(const std::string& path) {
  if (::unlink(path.c_str()) != 0 && errno != ENOENT) ThrowErrno(path, true);
}

int OpenWork(const std::string& path) {
  for (int attempt = 0; attempt < 2; ++attempt) {
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) return fd;
    if (errno != EEXIST || attempt == 1) break;
    ::unlink(path.c_str());  // a stale work file of an earlier run
  }
  ThrowErrno(path, true);
}

std::string Hex8(std::uint32_t v) {
  char buf[9];
  std::snprintf(buf, sizeof buf, "%08X", static_cast<unsigned>(v));
  return buf;
}

struct JournalOp {
  char kind;  // 'R', 'D', 'X' as UserBaseTxn::Op
  std::string a;
  std::string b;
};

constexpr char kHexDigits[] = "0123456789ABCDEF";

void AppendHex(std::string& out, std::string_view bytes) {
  for (unsigned char c : bytes) {
    out += kHexDigits[c >> 4];
    out += kHexDigits[c & 15];
  }
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// "P <offset, hex> <bytes, hex>": a patch of the file of the last "F" line.
bool ParsePatch(std::string_view rest, TxnPatches& patches) {
  auto tab = rest.find('\t');
  if (patches.files.empty() || tab == std::string_view::npos || tab == 0 || tab > 16) return false;
  std::string_view hex = rest.substr(tab + 1);
  if (hex.empty() || hex.size() % 2 != 0 || hex.size() / 2 > UINT32_MAX) return false;
  std::uint64_t offset = 0;
  for (char c : rest.substr(0, tab)) {
    int v = HexValue(c);
    if (v < 0) return false;
    offset = offset * 16 + static_cast<std::uint64_t>(v);
  }
  TxnPatches::Item item{static_cast<std::uint32_t>(patches.files.size() - 1), static_cast<std::uint32_t>(hex.size() / 2),
                        offset, patches.bytes.size()};
  for (std::size_t i = 0; i < hex.size(); i += 2) {
    int hi = HexValue(hex[i]), lo = HexValue(hex[i + 1]);
    if (hi < 0 || lo < 0) return false;
    patches.bytes += static_cast<char>(hi * 16 + lo);
  }
  patches.items.push_back(item);
  return true;
}

void AppendPatches(std::string& body, const TxnPatches& patches) {
  std::uint32_t file = UINT32_MAX;
  char num[24];
  for (const auto& item : patches.items) {
    if (item.file != file) {
      file = item.file;
      body += "F\t" + patches.files[file] + "\n";
    }
    body += "P\t";
    auto r = std::to_chars(num, num + sizeof num, item.offset, 16);
    for (char* c = num; c < r.ptr; ++c) body += static_cast<char>(std::toupper(static_cast<unsigned char>(*c)));
    body += '\t';
    AppendHex(body, std::string_view(patches.bytes).substr(item.at, item.len));
    body += '\n';
  }
}

// Parses a journal; false when it is incomplete or damaged.
bool ParseJournal(const std::string& text, std::vector<JournalOp>& ops, TxnPatches& patches) {
  auto endPos = text.rfind("END\t");
  if (endPos == std::string::npos || text.size() < endPos + 4 + 8 + 1 || text.back() != '\n') return false;
  std::string body = text.substr(0, endPos);
  std::string crc = text.substr(endPos + 4, 8);
  if (Hex8(NameKey(body)) != crc) return false;
  std::size_t pos = 0;
  bool first = true;
  while (pos < body.size()) {
    auto nl = body.find('\n', pos);
    if (nl == std::string::npos) return false;
    std::string line = body.substr(pos, nl - pos);
    pos = nl + 1;
    if (first) {
      if (line != kJournalMagic) return false;
      first = false;
      continue;
    }
    if (line.size() < 3 || line[1] != '\t') return false;
    if (line[0] == 'F') {
      patches.files.push_back(line.substr(2));
      if (!IsPlainName(patches.files.back())) return false;
      continue;
    }
    if (line[0] == 'P') {
      if (!ParsePatch(std::string_view(line).substr(2), patches)) return false;
      continue;
    }
    JournalOp op{line[0], {}, {}};
    std::string rest = line.substr(2);
    auto tab = rest.find('\t');
    if (op.kind == 'R') {
      if (tab == std::string::npos) return false;
      op.a = rest.substr(0, tab);
      op.b = rest.substr(tab + 1);
      if (!IsPlainName(op.a) || !IsPlainName(op.b)) return false;
    } else if (op.kind == 'D') {
      op.a = rest;
      if (!IsPlainName(op.a)) return false;
    } else if (op.kind == 'X') {
      op.a = rest;
      if (op.a.empty() || op.a[0] != '/') return false;
    } else {
      return false;
    }
    ops.push_back(std::move(op));
  }
  return !first;
}

// Patches are written in windows of the file: read, changed in memory,
// written back with one call each, instead of a system call per patch.
constexpr std::uint64_t kPatchWindow = 64 << 10;
constexpr std::uint64_t kPatchGap = 16 << 10;  // a larger gap starts a new window

void PatchOneFile(const std::string& path, const TxnPatches& patches, std::vector<const TxnPatches::Item*> mine) {
  // Gone since the commit (deleted by hand): nothing left to patch.
  if (::access(path.c_str(), F_OK) != 0 && errno == ENOENT) return;
  File file = File::Open(path);
  const std::uint64_t size = file.Size();
  // Equal offsets keep their order: the later patch wins.
  std::stable_sort(mine.begin(), mine.end(),
                   [](const TxnPatches::Item* x, const TxnPatches::Item* y) { return x->offset < y->offset; });
  auto end = [](const TxnPatches::Item* p) { return p->offset + p->len; };
  auto bytes = [&](const TxnPatches::Item* p) { return patches.bytes.data() + p->at; };
  std::vector<std::uint8_t> window;
  std::size_t i = 0;
  while (i < mine.size()) {
    const std::uint64_t from = mine[i]->offset;
    std::uint64_t to = end(mine[i]);
    std::size_t j = i + 1;
    while (j < mine.size() && mine[j]->offset <= to + kPatchGap && end(mine[j]) - from <= kPatchWindow) {
      to = std::max(to, end(mine[j]));
      ++j;
    }
    if (to > size) {
      // Only a file cut short by hand since the commit: patch by patch.
      for (std::size_t k = i; k < j; ++k) file.WriteAt(mine[k]->offset, bytes(mine[k]), mine[k]->len);
    } else {
      window.resize(static_cast<std::size_t>(to - from));
      file.ReadAt(from, window.data(), window.size());
      for (std::size_t k = i; k < j; ++k) std::memcpy(window.data() + (mine[k]->offset - from), bytes(mine[k]), mine[k]->len);
      file.WriteAt(from, window.data(), window.size());
    }
    TxnCheckpoint();
    i = j;
  }
  file.Sync();
  TxnCheckpoint();
}

// Writes the patches of a committed journal into their files and syncs
// them; can be repeated after a crash.
void ApplyPatches(const std::string& dir, const TxnPatches& patches) {
  for (std::uint32_t f = 0; f < patches.files.size(); ++f) {
    std::vector<const TxnPatches::Item*> mine;
    for (const auto& item : patches.items)
      if (item.file == f) mine.push_back(&item);
    if (!mine.empty()) PatchOneFile(JoinPath(dir, patches.files[f]), patches, std::move(mine));
  }
}

// Carries out journal operations; each can be repeated after a crash.
void ApplyOps(const std::string& dir, const std::vector<JournalOp>& ops) {
  std::vector<std::string> hostDirs;
  for (const auto& op : ops) {
    if (op.kind == 'R') {
      std::string from = JoinPath(dir, op.a);
      std::string to = JoinPath(dir, op.b);
      // A failure is the target's: the work name means nothing to a sysop.
      if (::access(from.c_str(), F_OK) == 0 && ::rename(from.c_str(), to.c_str()) != 0) ThrowErrno(to, true);
    } else if (op.kind == 'D') {
      Unlink(JoinPath(dir, op.a));
    } else {
      // Per-user side files: a failure to delete one is not worth stopping.
      if (::unlink(op.a.c_str()) == 0) hostDirs.push_back(DirOf(op.a));
    }
    TxnCheckpoint();
  }
  std::sort(hostDirs.begin(), hostDirs.end());
  hostDirs.erase(std::unique(hostDirs.begin(), hostDirs.end()), hostDirs.end());
  for (const auto& d : hostDirs) SyncDirBestEffort(d);
  SyncDir(dir);
  TxnCheckpoint();
}

// After the commit point every step is repeated a few times before
// giving up: a passing fault (a busy disk, an interrupted call) must not
// leave the files half changed until the next run.
constexpr int kFinishAttempts = 3;
constexpr useconds_t kFinishPauseUs = 20000;

// Carries out a committed journal: operations, patches, then the journal
// itself goes. Every step can be repeated, so a failure is retried from
// the start; one that persists is reported with the file that is in the
// way and what the next run will do.
void FinishCommitted(const std::string& dir, const std::vector<JournalOp>& ops, const TxnPatches& patches) {
  std::string journal = JoinPath(dir, kUserBaseJournal);
  for (int attempt = 1;; ++attempt) {
    try {
      SyncDir(dir);  // the journal is on the disk before anything it names changes
      TxnCheckpoint();
      ApplyOps(dir, ops);
      ApplyPatches(dir, patches);
      Unlink(journal);
      TxnCheckpoint();
      SyncDir(dir);
      return;
    } catch (const DosError& e) {
      if (attempt < kFinishAttempts) {
        ::usleep(kFinishPauseUs);
        continue;
      }
      std::string name = BaseName(e.file());
      std::string reason = e.detail().empty() ? std::string(DosErrorText(e.code())) : e.detail();
      throw DosError(e.code(), e.file(),
                     "the new user files are saved, but " + name + " is in the way (" + reason +
                         "); the next run finishes the change once " + name + " is removed or can be written");
    }
  }
}

}  // namespace

namespace {
long g_killAt = -1;  // -1: not read from the environment yet
long g_checkpoints = 0;
}  // namespace

void SetTxnKillAtForTests(long k) {
  g_killAt = k;
  g_checkpoints = 0;
}

void TxnCheckpoint() {
  if (g_killAt < 0) {
    const char* v = std::getenv("VNTX_TXN_KILL_AT");
    g_killAt = v ? std::strtol(v, nullptr, 10) : 0L;
  }
  if (g_killAt > 0 && ++g_checkpoints == g_killAt) ::raise(SIGKILL);
}

RecoveryResult RecoverUserBase(const std::string& dir) {
  RecoveryResult result = RecoveryResult::kClean;
  std::string journal = JoinPath(dir, kUserBaseJournal);
  if (::access(journal.c_str(), F_OK) == 0) {
    std::vector<std::uint8_t> bytes = ReadWholeFile(journal);
    std::string text(bytes.begin(), bytes.end());
    std::vector<JournalOp> ops;
    TxnPatches patches;
    if (ParseJournal(text, ops, patches)) {
      FinishCommitted(dir, ops, patches);
      result = RecoveryResult::kRolledForward;
    } else {
      // Only a complete journal is ever renamed into place; a damaged one
      // commits nothing, so the old files stand.
      result = RecoveryResult::kRolledBack;
    }
    Unlink(journal);
    SyncDir(dir);
  }
  std::vector<std::string> leftovers;
  if (DIR* d = ::opendir(dir.c_str())) {
    while (dirent* e = ::readdir(d))
      if (IsWorkName(e->d_name)) leftovers.emplace_back(e->d_name);
    ::closedir(d);
  } else {
    ThrowErrno(dir);
  }
  for (const auto& name : leftovers) Unlink(JoinPath(dir, name));
  if (!leftovers.empty()) {
    SyncDir(dir);
    if (result == RecoveryResult::kClean) result = RecoveryResult::kRolledBack;
  }
  return result;
}

std::string_view RecoveryNote(RecoveryResult r) {
  switch (r) {
    case RecoveryResult::kRolledForward:
      return "Note: an interrupted run had already saved the user base; its last steps are now done.";
    case RecoveryResult::kRolledBack:
      return "Note: an interrupted run had not saved the user base; its work files were removed and "
             "the user files are as they were before it.";
    case RecoveryResult::kClean:
      break;
  }
  return {};
}

// ---- StagedFile ----

StagedFile::Buffer::~Buffer() {
  if (data_) ::munmap(data_, kBufferSize);
}

std::uint8_t* StagedFile::Buffer::Grow(std::size_t n) {
  if (!data_) {
    // Populated at once: a fault per fresh page costs more than the copy.
    void* p = ::mmap(nullptr, kBufferSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
    if (p == MAP_FAILED) throw std::bad_alloc();
    data_ = static_cast<std::uint8_t*>(p);
  }
  std::uint8_t* at = data_ + size_;
  size_ += n;
  return at;
}

StagedFile::StagedFile(std::string workPath, std::string target, const std::string& modeFrom)
    : workPath_(std::move(workPath)), target_(std::move(target)) {
  struct stat st {};
  if (!modeFrom.empty() && ::stat(modeFrom.c_str(), &st) == 0) {
    haveMode_ = true;
    mode_ = st.st_mode & 07777;
    uid_ = st.st_uid;
    gid_ = st.st_gid;
  }
  int fd = OpenWork(workPath_);
  ::close(fd);
  file_ = File::Open(workPath_);
}

StagedFile::~StagedFile() = default;

void StagedFile::Write(const void* data, std::size_t len) {
  const auto* p = static_cast<const std::uint8_t*>(data);
  while (len > 0) {
    std::size_t room = kBufferSize - buf_.size();
    if (room == 0) {
      Flush();
      continue;
    }
    std::size_t n = std::min(room, len);
    std::memcpy(buf_.Grow(n), p, n);
    p += n;
    len -= n;
    size_ += n;
  }
}

void StagedFile::WriteGather(const std::vector<Piece>& pieces) {
  Flush();
  std::vector<iovec> iov;
  iov.reserve(std::min<std::size_t>(pieces.size(), IOV_MAX));
  std::size_t i = 0;
  while (i < pieces.size()) {
    iov.clear();
    for (; i < pieces.size() && iov.size() < IOV_MAX; ++i) {
      if (pieces[i].len == 0) continue;
      iov.push_back(iovec{const_cast<void*>(pieces[i].data), pieces[i].len});
    }
    std::size_t first = 0;
    while (first < iov.size()) {
      ssize_t n = ::pwritev(file_.fd(), iov.data() + first, static_cast<int>(iov.size() - first),
                            static_cast<off_t>(flushed_));
      if (n < 0) {
        if (errno == EINTR) continue;
        ThrowErrno(workPath_, true);
      }
      if (n == 0) throw DosError(dos::kDiskWriteError, workPath_, "short write");
      auto done = static_cast<std::size_t>(n);
      StartWriteback(flushed_, done);
      flushed_ += done;
      size_ += done;
      while (first < iov.size() && done >= iov[first].iov_len) done -= iov[first++].iov_len;
      if (first < iov.size()) {
        iov[first].iov_base = static_cast<char*>(iov[first].iov_base) + done;
        iov[first].iov_len -= done;
      }
    }
  }
  TxnCheckpoint();
}

// Below this a range goes through the buffer: a call per small record
// would cost more than the copy.
constexpr std::uint64_t kKernelCopyMin = 64 << 10;

void StagedFile::CopyFrom(const File& src, std::uint64_t offset, std::uint64_t len) {
  if (len >= kKernelCopyMin && kernelCopy_) {
    Flush();
    while (len > 0) {
      auto in = static_cast<off64_t>(offset);
      auto out = static_cast<off64_t>(flushed_);
      ssize_t n = ::copy_file_range(src.fd(), &in, file_.fd(), &out, static_cast<std::size_t>(len), 0);
      if (n < 0) {
        if (errno == EINTR) continue;
        if (errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP || errno == EBADF) {
          kernelCopy_ = false;  // not between these files: the buffer does it
          break;
        }
        ThrowErrno(workPath_, true);
      }
      if (n == 0) throw DosError(dos::kDiskReadError, src.path(), "short read");
      auto done = static_cast<std::uint64_t>(n);
      StartWriteback(flushed_, done);
      flushed_ += done;
      size_ += done;
      offset += done;
      len -= done;
    }
    TxnCheckpoint();
  }
  while (len > 0) {
    if (buf_.size() == kBufferSize) Flush();
    std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(kBufferSize - buf_.size(), len));
    src.ReadAt(offset, buf_.Grow(n), n);
    offset += n;
    len -= n;
    size_ += n;
  }
}

void StagedFile::PatchAt(std::uint64_t offset, const void* data, std::size_t len) {
  if (offset + len > size_) throw std::logic_error("StagedFile::PatchAt beyond the written data");
  Flush();
  file_.WriteAt(offset, data, len);
}

void StagedFile::Flush() {
  if (buf_.empty()) return;
  file_.WriteAt(flushed_, buf_.data(), buf_.size());
  StartWriteback(flushed_, buf_.size());
  flushed_ += buf_.size();
  buf_.clear();
  TxnCheckpoint();
}

// Lets the disk start on the bytes while the program works on, so that
// the sync before the commit has little left to wait for. Started in large
// batches: every request to the disk has a fixed cost.
void StagedFile::StartWriteback(std::uint64_t offset, std::uint64_t len) {
  (void)offset;
  pendingWriteback_ += len;
  if (pendingWriteback_ < kWritebackBatch) return;
  ::sync_file_range(file_.fd(), static_cast<off64_t>(writebackFrom_), static_cast<off64_t>(pendingWriteback_),
                    SYNC_FILE_RANGE_WRITE);
  writebackFrom_ += pendingWriteback_;
  pendingWriteback_ = 0;
}

void StagedFile::WriteOut() {
  Flush();
  // Data only, no journal commit: the syncs that follow then find little
  // to do, and one file system commit covers all the files.
  ::sync_file_range(file_.fd(), 0, 0,
                    SYNC_FILE_RANGE_WAIT_BEFORE | SYNC_FILE_RANGE_WRITE | SYNC_FILE_RANGE_WAIT_AFTER);
}

void StagedFile::Finish() {
  Flush();
  if (haveMode_) {
    struct stat st {};
    if (::fstat(file_.fd(), &st) == 0 && (st.st_uid != uid_ || st.st_gid != gid_)) {
      // Only root may give a file away; a sysop's own files keep his owner.
      [[maybe_unused]] int ignored = ::fchown(file_.fd(), uid_, gid_);
    }
    if (::fchmod(file_.fd(), mode_) != 0) ThrowErrno(workPath_, true);
  }
  file_.Sync();
  file_.Close();
  TxnCheckpoint();
}

void StagedFile::Discard() {
  file_.Close();
  ::unlink(workPath_.c_str());
}

// ---- UserBaseTxn ----

UserBaseTxn::UserBaseTxn(std::string dir) : dir_(std::move(dir)) {
  while (dir_.size() > 1 && dir_.back() == '/') dir_.pop_back();
  if (dir_.empty()) dir_ = ".";
  std::random_device rd;
  char buf[16];
  std::snprintf(buf, sizeof buf, "%06X", static_cast<unsigned>(rd() & 0xFFFFFF));
  token_ = buf;
  journalWork_ = "VTXNJ" + token_ + ".$$$";
}

UserBaseTxn::~UserBaseTxn() {
  if (committed_ || pastCommitPoint_) return;  // a journal owns the work files now
  ::unlink(JoinPath(dir_, journalWork_).c_str());
  for (auto& s : staged_) s->Discard();
  for (auto& w : linkedWork_) ::unlink(w.c_str());
}

// Work names carry a token of this transaction, so that a journal can
// never name the work files of another run.
std::string UserBaseTxn::NewWorkName() { return "VTXN" + token_ + "-" + std::to_string(nextWork_++) + ".$$$"; }

void UserBaseTxn::Claim(const std::string& name) {
  if (!IsPlainName(name) || IsWorkName(name) || name == kUserBaseJournal)
    throw std::logic_error("UserBaseTxn: bad file name " + name);
  for (const auto& c : claimed_)
    if (c == name) throw std::logic_error("UserBaseTxn: " + name + " named twice");
  claimed_.push_back(name);
}

StagedFile& UserBaseTxn::Stage(const std::string& name, const std::string& modeFrom) {
  Claim(name);
  std::string work = NewWorkName();
  std::string target = JoinPath(dir_, name);
  std::string from = ::access(target.c_str(), F_OK) == 0 ? target
                     : modeFrom.empty()                  ? std::string()
                                                         : JoinPath(dir_, modeFrom);
  staged_.push_back(std::unique_ptr<StagedFile>(new StagedFile(JoinPath(dir_, work), name, from)));
  ops_.push_back(Op{'R', work, name});
  return *staged_.back();
}

void UserBaseTxn::KeepAs(const std::string& name, const std::string& backup) {
  if (std::find(patches_.files.begin(), patches_.files.end(), name) != patches_.files.end())
    throw std::logic_error("UserBaseTxn: " + name + " is patched in place and cannot be kept as a backup");
  Claim(backup);
  kept_.push_back(name);
  std::string src = JoinPath(dir_, name);
  std::string work = NewWorkName();
  std::string workPath = JoinPath(dir_, work);
  ::unlink(workPath.c_str());
  if (::link(src.c_str(), workPath.c_str()) == 0) {
    linkedWork_.push_back(workPath);
  } else {
    if (errno == ENOENT) ThrowErrno(src);
    // No hard links here: copy the bytes instead (same mode and owner).
    File in = File::Open(src, OpenMode::kRead);
    auto copy = std::unique_ptr<StagedFile>(new StagedFile(workPath, backup, src));
    copy->CopyFrom(in, 0, in.Size());
    staged_.push_back(std::move(copy));
  }
  ops_.push_back(Op{'R', work, backup});
}

void UserBaseTxn::PatchInPlace(const std::string& name, std::uint64_t offset, const void* data, std::size_t len) {
  auto& files = patches_.files;
  std::size_t k = files.size();
  if (!patches_.items.empty() && files[patches_.items.back().file] == name) k = patches_.items.back().file;
  else k = static_cast<std::size_t>(std::find(files.begin(), files.end(), name) - files.begin());
  if (k == files.size()) {
    if (std::find(kept_.begin(), kept_.end(), name) != kept_.end())
      throw std::logic_error("UserBaseTxn: " + name + " is kept as a backup and cannot be patched");
    Claim(name);
    std::string path = JoinPath(dir_, name);
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) ThrowErrno(path);
    files.push_back(name);
    patchedSize_.push_back(static_cast<std::uint64_t>(st.st_size));
    patchedShared_.push_back(st.st_nlink > 1);
  }
  if (offset > patchedSize_[k] || len > patchedSize_[k] - offset || len > UINT32_MAX)
    throw std::logic_error("UserBaseTxn::PatchInPlace beyond the end of " + name);
  if (len == 0) return;
  patches_.items.push_back(
      TxnPatches::Item{static_cast<std::uint32_t>(k), static_cast<std::uint32_t>(len), offset, patches_.bytes.size()});
  patches_.bytes.append(static_cast<const char*>(data), len);
}

void UserBaseTxn::Remove(const std::string& name) {
  Claim(name);
  ops_.push_back(Op{'D', name, {}});
}

bool UserBaseTxn::RemoveHostFile(const std::string& path) {
  if (path.empty() || path[0] != '/' || path.find_first_of("\t\n") != std::string::npos) return false;
  ops_.push_back(Op{'X', path, {}});
  return true;
}

// A patched file with other names becomes a staged copy with its patches,
// renamed over it at the commit like any staged file.
void UserBaseTxn::StageSharedPatchedFiles() {
  std::vector<bool> staged(patches_.files.size(), false);
  for (std::uint32_t f = 0; f < patches_.files.size(); ++f) {
    if (!patchedShared_[f]) continue;
    const std::string& name = patches_.files[f];
    std::string target = JoinPath(dir_, name);
    std::string work = NewWorkName();
    staged_.push_back(std::unique_ptr<StagedFile>(new StagedFile(JoinPath(dir_, work), name, target)));
    ops_.push_back(Op{'R', work, name});
    StagedFile& copy = *staged_.back();
    File in = File::Open(target, OpenMode::kRead);
    copy.CopyFrom(in, 0, patchedSize_[f]);
    for (const auto& item : patches_.items)
      if (item.file == f) copy.PatchAt(item.offset, patches_.bytes.data() + item.at, item.len);
    staged[f] = true;
  }
  if (std::find(staged.begin(), staged.end(), true) == staged.end()) return;
  std::vector<TxnPatches::Item> rest;
  for (const auto& item : patches_.items)
    if (!staged[item.file]) rest.push_back(item);
  patches_.items = std::move(rest);
}

// What would make a step after the commit point fail is looked for before
// it, and refused with the name the sysop knows: a directory or device
// under a target name, a target the directory cannot rename over (another
// file system, an immutable file, another user's file where only owners
// may replace files), a file to patch that cannot be written.
void UserBaseTxn::CheckTargets() const {
  struct stat dirSt {};
  if (::stat(dir_.c_str(), &dirSt) != 0) ThrowErrno(dir_);
  auto refuse = [](const std::string& path, const std::string& why) {
    throw DosError(dos::kAccessDenied, path, BaseName(path) + " " + why + "; nothing was changed");
  };
  if (::access(dir_.c_str(), W_OK | X_OK) != 0) refuse(dir_, "is a directory this program may not change");
  auto check = [&](const std::string& name, bool patched) {
    std::string path = JoinPath(dir_, name);
    struct stat linkSt {}, st {};
    if (::lstat(path.c_str(), &linkSt) != 0) {
      if (errno == ENOENT && !patched) return;
      ThrowErrno(path);
    }
    if (::stat(path.c_str(), &st) != 0) {
      if (errno == ENOENT && !patched) return;  // a dangling link is replaced like a missing file
      ThrowErrno(path);
    }
    if (!S_ISREG(st.st_mode)) refuse(path, "is not a regular file");
    if (patched) {
      if (::access(path.c_str(), W_OK) != 0) refuse(path, "is read-only");
    } else if (linkSt.st_dev != dirSt.st_dev) {
      refuse(path, "lies on another file system than its directory");
    }
    if (!patched && (dirSt.st_mode & S_ISVTX) && ::geteuid() != 0 && linkSt.st_uid != ::geteuid() &&
        dirSt.st_uid != ::geteuid())
      refuse(path, "belongs to another user and only its owner may replace it here");
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd >= 0) {
      int flags = 0;
      bool fixed = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0 && (flags & (FS_IMMUTABLE_FL | FS_APPEND_FL)) != 0;
      ::close(fd);
      if (fixed) refuse(path, "is marked immutable or append-only");
    }
  };
  for (const auto& op : ops_) {
    if (op.kind == 'R') check(op.b, false);
    if (op.kind == 'D') check(op.a, false);
  }
  for (const auto& name : patches_.files) check(name, true);
}

void UserBaseTxn::Commit() {
  if (committed_) return;
  CheckTargets();
  StageSharedPatchedFiles();
  for (auto& s : staged_) s->WriteOut();
  for (auto& s : staged_) s->Finish();

  std::string body;
  body.reserve(64 + ops_.size() * 64 + patches_.items.size() * 24 + patches_.bytes.size() * 2);
  body = std::string(kJournalMagic) + "\n";
  for (const auto& op : ops_) {
    body += op.kind;
    body += '\t';
    body += op.a;
    if (op.kind == 'R') body += "\t" + op.b;
    body += '\n';
  }
  AppendPatches(body, patches_);
  std::string text = body + "END\t" + Hex8(NameKey(body)) + "\n";
  std::string work = JoinPath(dir_, journalWork_);
  {
    int fd = OpenWork(work);
    ::close(fd);
    File j = File::Open(work);
    j.WriteAt(0, text.data(), text.size());
    j.Sync();
  }
  TxnCheckpoint();
  std::string journal = JoinPath(dir_, kUserBaseJournal);
  RenameFile(work, journal);
  pastCommitPoint_ = true;  // from here on the journal finishes the run
  TxnCheckpoint();

  std::vector<JournalOp> ops;
  for (const auto& op : ops_) ops.push_back(JournalOp{op.kind, op.a, op.b});
  FinishCommitted(dir_, ops, patches_);
  committed_ = true;
}

}  // namespace vntx
