// Crash-safe rewrites of the user base.
//
// USERS.BBS, VUSERS.BBS, LASTREAD.BBS and NAMEIDX.BBS belong together:
// record n of three of them is the same user, and VUSERS.BBS is linked to
// USERS.BBS both ways. A program that rewrites them (the packer, the sorter,
// the user editor's repairs) must never leave them out of step, whenever it
// is killed or the power fails. Every such program follows one recipe:
//
//   RecoverUserBase(dir);                      // first, before reading
//   UserBaseTxn txn(dir);
//   StagedFile& users = txn.Stage(kUsersFile); // complete new contents
//   users.Write(...);                          // buffered appends
//   txn.KeepAs(kUsersFile, "USERS.BAK");       // backups, if wanted
//   txn.Remove("LASTREAD.BAK");
//   txn.RemoveHostFile("/srv/bbs/info/5C7CFCB7.inf");
//   txn.Commit();                              // all or nothing
//
// How it works. Staged files are written in full under work names
// (VTXN<token>-<n>.$$$) in the same directory; a backup is a hard link to the old
// file under a work name (a copy where the file system has no links).
// Commit syncs every work file, writes the intent journal USERBASE.TXN
// listing each rename and delete with a checksum, syncs it and renames it
// into place: that rename is the commit point. Then the list is carried out,
// the directory synced and the journal removed. RecoverUserBase finishes a
// journal left by a killed run (every step can be repeated safely), or,
// when there is none, removes the work files of a run killed before its
// commit point. Either way the files are then exactly as before that run or
// exactly as it would have left them, under their usual names, with the
// mode and owner the replaced files had.
//
// A file in which only a few bytes change need not be copied: PatchInPlace
// records (offset, bytes) changes of it. They go into the journal with the
// rest, so nothing is touched before the commit point; after it they are
// written into the file where it lies, the file is synced, and only then
// is the journal removed. Recovery writes them again from the journal
// (writing the same bytes twice changes nothing), so a patched file too is
// either untouched or completely patched.
//
// A UserBaseTxn destroyed without Commit (an exception, a refusal) removes
// its work files and changes nothing. One name may appear in one operation
// of a transaction only (any number of patches of one file count as one);
// a file patched in place cannot also be kept as a backup, since the
// backup would share its bytes. A file that has other names (hard links)
// is not patched in place but copied with its patches applied, so that
// the other names keep their bytes.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/fileio.h"

namespace vntx {

inline constexpr const char* kUserBaseJournal = "USERBASE.TXN";

enum class RecoveryResult {
  kClean,          // nothing was left over
  kRolledForward,  // an interrupted run was finished from its journal
  kRolledBack,     // work files of a run killed before its commit were removed
};

// Brings the user base in host directory `dir` to a consistent state after
// an interrupted run. Call it at start, before opening any user file.
// Throws DosError when the directory cannot be changed.
RecoveryResult RecoverUserBase(const std::string& dir);

// One line for the sysop about what recovery did; empty for kClean.
std::string_view RecoveryNote(RecoveryResult r);

// Test hook: with the environment variable VNTX_TXN_KILL_AT=k the process
// kills itself with SIGKILL at the k-th checkpoint (1-based). Staged writes,
// syncs, renames and deletes each pass one; programs may add their own.
void TxnCheckpoint();
// The same from inside a test process (k = 0 switches it off); also
// restarts the count.
void SetTxnKillAtForTests(long k);

// The complete new contents of one user file, written under a work name.
class StagedFile {
 public:
  StagedFile(const StagedFile&) = delete;
  StagedFile& operator=(const StagedFile&) = delete;
  ~StagedFile();

  // Appends bytes (buffered; written in large blocks).
  void Write(const void* data, std::size_t len);
  template <class Rec>
  void WriteRecord(const Rec& r) {
    Write(r.raw.data(), Rec::kSize);
  }
  // Appends pieces of memory in order, without copying them into the
  // buffer: one system call for up to 1024 pieces. Adjacent pieces are
  // best merged by the caller (see GatherList).
  struct Piece {
    const void* data;
    std::size_t len;
  };
  void WriteGather(const std::vector<Piece>& pieces);
  // Appends len bytes of `src` from `offset` on (short source: DOS 100).
  // Large ranges are copied by the kernel where it can (no trip through
  // this process's memory; shared blocks where the file system has them).
  void CopyFrom(const File& src, std::uint64_t offset, std::uint64_t len);
  // Overwrites bytes already written (offset + len <= Size()). Each call
  // is a system call: change records in memory before writing them where
  // there are many.
  void PatchAt(std::uint64_t offset, const void* data, std::size_t len);
  // Bytes written so far.
  std::uint64_t Size() const { return size_; }
  // The name the contents will have after the commit.
  const std::string& target() const { return target_; }

 private:
  friend class UserBaseTxn;
  StagedFile(std::string workPath, std::string target, const std::string& modeFrom);
  void Flush();
  void StartWriteback(std::uint64_t offset, std::uint64_t len);
  void WriteOut();  // flush and wait for the data to reach the disk
  void Finish();    // set mode and owner, sync, close
  void Discard();

  File file_;
  std::string workPath_;
  std::string target_;
  // The write buffer, mapped on first use with all its pages at once.
  class Buffer {
   public:
    Buffer() = default;
    ~Buffer();
    Buffer(const Buffer&) = delete;
    Buffer& operator=(const Buffer&) = delete;
    std::uint8_t* data() { return data_; }
    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    void clear() { size_ = 0; }
    // Makes room for n more bytes and returns where they go.
    std::uint8_t* Grow(std::size_t n);

   private:
    std::uint8_t* data_ = nullptr;
    std::size_t size_ = 0;
  };
  Buffer buf_;
  std::uint64_t size_ = 0;
  std::uint64_t flushed_ = 0;
  std::uint64_t writebackFrom_ = 0;
  std::uint64_t pendingWriteback_ = 0;
  bool kernelCopy_ = true;  // copy_file_range works between these files
  bool haveMode_ = false;
  mode_t mode_ = 0;
  uid_t uid_ = 0;
  gid_t gid_ = 0;
};

// Collects pieces for StagedFile::WriteGather, merging neighbours.
class GatherList {
 public:
  void Add(const void* data, std::size_t len) {
    const auto* p = static_cast<const std::uint8_t*>(data);
    if (!pieces_.empty() && static_cast<const std::uint8_t*>(pieces_.back().data) + pieces_.back().len == p)
      pieces_.back().len += len;
    else
      pieces_.push_back({p, len});
  }
  const std::vector<StagedFile::Piece>& pieces() const { return pieces_; }
  void Clear() { pieces_.clear(); }

 private:
  std::vector<StagedFile::Piece> pieces_;
};

// The in-place patches of a transaction, kept compact: there may be one
// for every user.
struct TxnPatches {
  struct Item {
    std::uint32_t file;  // index into files
    std::uint32_t len;
    std::uint64_t offset;
    std::size_t at;  // of the new bytes in `bytes`
  };
  std::vector<std::string> files;
  std::vector<Item> items;
  std::string bytes;
};

class UserBaseTxn {
 public:
  // `dir` is the host directory of the user files.
  explicit UserBaseTxn(std::string dir);
  ~UserBaseTxn();
  UserBaseTxn(const UserBaseTxn&) = delete;
  UserBaseTxn& operator=(const UserBaseTxn&) = delete;

  // New contents for file `name` of the directory. The file gets the mode
  // and owner of the existing `name`, or of `modeFrom` when `name` does not
  // exist (empty: the process's defaults).
  StagedFile& Stage(const std::string& name, const std::string& modeFrom = {});
  // At the commit, `backup` becomes the contents `name` has now (the same
  // file: mode, owner and bytes). Throws DosError when `name` is missing.
  void KeepAs(const std::string& name, const std::string& backup);
  // At the commit, the len bytes at `offset` of the existing file `name`
  // become `data`, in place. The range must lie inside the file as it is
  // now (else std::logic_error); the file keeps its size, mode and owner.
  // Throws DosError when `name` is missing.
  void PatchInPlace(const std::string& name, std::uint64_t offset, const void* data, std::size_t len);
  // At the commit, file `name` of the directory is deleted (if it exists).
  void Remove(const std::string& name);
  // At the commit, the host file `path` (anywhere) is deleted if it exists;
  // failures are ignored. Returns false for a path that cannot be listed
  // in the journal (a tab or line end in it), which is then left alone.
  bool RemoveHostFile(const std::string& path);

  // Makes every change at once. Throws DosError on failure: before the
  // commit point nothing has changed; after it the next RecoverUserBase
  // finishes the run. Before the commit point every target name is
  // checked (a regular file or absent, on the directory's file system,
  // replaceable; a file to patch writable) and a bad one refused with its
  // own name; after it each step is retried, and a failure that persists
  // says which file is in the way and that the next run finishes the
  // change once it is removed.
  void Commit();
  bool committed() const { return committed_; }

 private:
  struct Op {
    char kind;  // 'R' rename work -> target, 'D' delete name, 'X' delete host path
    std::string a;
    std::string b;
  };
  std::string NewWorkName();
  void CheckTargets() const;
  void Claim(const std::string& name);

  std::string dir_;
  std::vector<std::unique_ptr<StagedFile>> staged_;
  std::vector<std::string> linkedWork_;  // backups held under work names
  std::vector<Op> ops_;
  std::vector<std::string> claimed_;
  TxnPatches patches_;
  std::vector<std::uint64_t> patchedSize_;  // of each of patches_.files, now
  std::vector<bool> patchedShared_;         // has other names (hard links)
  void StageSharedPatchedFiles();
  std::vector<std::string> kept_;
  std::string token_;
  std::string journalWork_;
  int nextWork_ = 0;
  bool committed_ = false;
  bool pastCommitPoint_ = false;
};

}  // namespace vntx
