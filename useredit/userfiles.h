// The user base as the editor sees it: USERS.BBS, VUSERS.BBS and
// LASTREAD.BBS held open deny-none for the whole session, NAMEIDX.BBS opened
// for each entry written.
//
// The nodes keep writing these files while the editor runs, so nothing here
// caches records or counts: every count is the file's size now, every record
// is read when it is needed, and a record the sysop changed is written back
// by re-reading it and laying only the sysop's changes over it.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>

#include "platform/fileio.h"
#include "records/userbase.h"

namespace vntx::useredit {

using Colours = std::array<std::uint8_t, 10>;

// Which user file failed; the screen shows that file's failure text.
enum class UserFileId { kUsers, kExtUsers, kLastRead };

// A user file that could be neither opened nor created at start-up.
class UserFilesOpenError : public std::runtime_error {
 public:
  explicit UserFilesOpenError(UserFileId which);
  UserFileId which() const { return which_; }

 private:
  UserFileId which_;
};

// A main or extended record that could not be read.
class UserReadError : public std::runtime_error {
 public:
  explicit UserReadError(UserFileId which);
  UserFileId which() const { return which_; }

 private:
  UserFileId which_;
};

// "Error! Can't create new USERS.BBS." and its siblings.
std::string CantCreateText(UserFileId which);
// The failure text lines for an unreadable record.
std::array<std::string, 5> ReadFailureText(UserFileId which);

// The user on screen. ext is all zero when the user has none.
struct LoadedUser {
  int pointer = 0;
  UserRecord main;
  UserExtRecord ext;
  bool hasExt = false;
};

// Tells the screen about a link repair while it runs.
// Told about a repair of a user's link between USERS.BBS and VUSERS.BBS.
// RepairStarted comes before anything is written.
struct RepairObserver {
  virtual ~RepairObserver() = default;
  virtual void RepairStarted() {}
  virtual void RepairSucceeded() {}
  // No extended record of the user was found: his link is cleared (-1).
  virtual void RepairUnlinked() {}
  virtual void RepairEnded() {}
};

class UserFiles {
 public:
  // Opens (or creates empty) USERS.BBS, VUSERS.BBS and LASTREAD.BBS in the
  // system directory; throws UserFilesOpenError.
  static UserFiles Open(const std::string& systemDir);

  const std::string& systemDir() const { return dir_; }
  int Count() const;
  int ExtCount() const;
  int LastReadCount() const;

  // Throw UserReadError when the record cannot be read.
  UserRecord ReadMain(int p) const;
  UserExtRecord ReadExt(int q) const;
  void WriteMain(int p, const UserRecord& r);
  void WriteExt(int q, const UserExtRecord& r);
  void WriteLastRead(int p, const LastReadRecord& r);

  // Loads user p, checking and repairing the main/extended link and giving
  // an extended record without colours the default ones.
  LoadedUser Load(int p, const Colours& defaultColours, RepairObserver* observer = nullptr);

  // One line for each user file that ends in bytes that are no whole
  // record ("USERS.BBS ends in 20 bytes that are no whole record..."),
  // which the editor leaves as they are.
  std::vector<std::string> PartialRecordNotes() const;

  // First VUSERS.BBS record carrying exactly this Name, read in blocks.
  std::optional<int> FindExtByName(const std::string& name) const;

  // Writes the sysop's changes (edited against original) over the records
  // as they are in the files now, and returns what was written.
  UserRecord SaveMain(int p, const UserRecord& original, const UserRecord& edited);
  UserExtRecord SaveExt(int q, const UserExtRecord& original, const UserExtRecord& edited);

  // Reads every USERS.BBS (or VUSERS.BBS) record from 0 in blocks of
  // `block` records; visit returns false to stop.
  void ScanMain(int block, const std::function<bool(int, const UserRecord&)>& visit) const;
  void ScanExt(int block, const std::function<bool(int, const UserExtRecord&)>& visit) const;

 private:
  std::string dir_;
  RecordFile<UserRecord> users_;
  RecordFile<UserExtRecord> ext_;
  RecordFile<LastReadRecord> lastRead_;
};

// Lays the bytes that differ between original and edited over fresh; a
// field that changed anywhere is copied whole, so a text is never mixed
// from two writers.
void MergeMain(UserRecord& fresh, const UserRecord& original, const UserRecord& edited);
void MergeExt(UserExtRecord& fresh, const UserExtRecord& original, const UserExtRecord& edited);

// Rewrites entry p of NAMEIDX.BBS with the editor's own upper-casing: the
// name key, the alias key (the empty alias gives 0xFFFFFFFF; a user without
// extended record gets the name key twice) and a zero byte. A missing or
// unopenable index is left alone; so is an entry that would leave a hole.
void UpdateNameIndex(const std::string& systemDir, int p, const LoadedUser& user);
NameIndexEntry EditorIndexEntry(const LoadedUser& user);

}  // namespace vntx::useredit
