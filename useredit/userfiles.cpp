/*
 * Opens the three user files once and goes through those handles for later reads, writes, scans
 * and counts, in fixed-size records numbered from 0. Load can already write to the files, when a
 * user's link or colours need mending. A save reads the record again and merges the difference
 * between original and edited over it, so original has to be the record as it was before editing.
 * ReadMain and ReadExt turn a failed read into UserReadError with the file's id. The name index
 * stands apart and is opened for one entry at a time.
 */
#include "userfiles.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "platform/doserror.h"
#include "platform/dospath.h"
#include "records/namekey.h"
#include "console/textutil.h"

namespace vntx::useredit {
namespace {

const char* FileName(UserFileId which) {
  switch (which) {
    case UserFileId::kUsers: return kUsersFile;
    case UserFileId::kExtUsers: return kExtUsersFile;
    case UserFileId::kLastRead: return kLastReadFile;
  }
  return kUsersFile;
}

// Uses the spelling already in the directory, so an existing users.bbs is opened rather than
// doubled. A DosError thrown by TryOpen passes through as it is; a failed Create becomes
// UserFilesOpenError.
template <class Rec>
RecordFile<Rec> OpenOrCreate(const std::string& dir, UserFileId which) {
  std::string path = JoinPath(dir, MatchNameInDir(dir, FileName(which)));
  if (auto f = File::TryOpen(path, OpenMode::kReadWrite)) return RecordFile<Rec>(std::move(*f));
  // Only a missing file is created: a file that exists but cannot be
  // opened (permissions, a directory of that name) must not be truncated.
  if (FileExists(path) || DirectoryExists(path)) throw UserFilesOpenError(which);
  try {
    return RecordFile<Rec>(File::Create(path));
  } catch (const DosError&) {
    throw UserFilesOpenError(which);
  }
}

// Multi-byte fields; every byte outside them merges on its own.
struct Span {
  std::size_t offset, size;
};
// Offsets and sizes in bytes; the spans must stay inside the record and not overlap. A number has
// to move whole: if the sysop changes 255 to 254 while a node changes it to 256, merging byte by
// byte would store 510.
const std::vector<Span> kMainSpans = {
    {0, 36}, {36, 26}, {62, 16}, {78, 13}, {91, 13}, {104, 6}, {110, 9}, {124, 2}, {126, 2}, {128, 2},
    {130, 2}, {132, 2}, {134, 2}, {136, 2}, {138, 2}, {140, 2}, {142, 2}, {144, 2}, {146, 2}, {148, 2},
    {150, 2}, {153, 2}, {155, 3}};
const std::vector<Span> kExtSpans = {{0, 36},   {36, 9},  {45, 2},   {51, 6},   {57, 9},  {91, 80},
                                     {172, 2},  {185, 36}, {221, 4}, {225, 13}, {238, 9}, {247, 2},
                                     {250, 9},  {259, 9}};

// The comparison is between original and edited, not with fresh. Where the sysop changed nothing,
// fresh keeps what the node wrote; where both changed a field, the sysop's value wins.
template <std::size_t N>
void Merge(RecordBytes<N>& fresh, const RecordBytes<N>& original, const RecordBytes<N>& edited,
           const std::vector<Span>& spans) {
  std::vector<bool> inSpan(N, false);
  auto copyIfChanged = [&](std::size_t o, std::size_t n) {
    if (!std::equal(&original.raw[o], &original.raw[o] + n, &edited.raw[o]))
      std::copy_n(&edited.raw[o], n, &fresh.raw[o]);
  };
  for (const Span& s : spans) {
    copyIfChanged(s.offset, s.size);
    for (std::size_t i = 0; i < s.size; ++i) inSpan[s.offset + i] = true;
  }
  for (std::size_t i = 0; i < N; ++i)
    if (!inSpan[i]) copyIfChanged(i, 1);
}

// Takes the count once, so records appended during the scan are not visited. With 25 records and a
// block of 10 it reads 10, 10 and 5. block must be above 0, or the loop would not advance.
template <class Rec>
void Scan(const RecordFile<Rec>& file, int block, const std::function<bool(int, const Rec&)>& visit) {
  std::int64_t count = file.Count();
  std::vector<std::uint8_t> buf(static_cast<std::size_t>(block) * Rec::kSize);
  for (std::int64_t first = 0; first < count; first += block) {
    std::size_t want = static_cast<std::size_t>(std::min<std::int64_t>(block, count - first));
    // A file that shrank under us simply ends the scan.
    std::size_t got = const_cast<RecordFile<Rec>&>(file).file().ReadSomeAt(
                          static_cast<std::uint64_t>(first) * Rec::kSize, buf.data(), want * Rec::kSize) /
                      Rec::kSize;
    // got counts whole records only, since the division above drops a partial one.
    for (std::size_t i = 0; i < got; ++i) {
      Rec r;
      std::copy_n(&buf[i * Rec::kSize], Rec::kSize, r.raw.begin());
      if (!visit(static_cast<int>(first + static_cast<std::int64_t>(i)), r)) return;
    }
    if (got < want) return;
  }
}

}  // namespace

UserFilesOpenError::UserFilesOpenError(UserFileId which)
    : std::runtime_error(CantCreateText(which)), which_(which) {}

UserReadError::UserReadError(UserFileId which)
    : std::runtime_error(std::string("Unknown error while reading ") + FileName(which) + "."), which_(which) {}

std::string CantCreateText(UserFileId which) {
  return std::string("Error! Can't create new ") + FileName(which) + ".";
}

std::array<std::string, 5> ReadFailureText(UserFileId which) {
  if (which == UserFileId::kExtUsers)
    return {"Unknown error while reading VUSERS.BBS.",
            "Your User File may have been corrupted. Or you may also have a disk error",
            "that will prevent VNTXUSER to read your disk. You may try running COMPACT",
            "but I think that would not help you.. You may have to delete your", "VUSERS.BBS.. Sorry."};
  return {"Unknown error while reading USERS.BBS.",
          "Your user file may have been corrupted. Or you may also have a disk error",
          "that will prevent VNTXUSER to read your disk. You may try running COMPACT",
          "but I think that would not help you.. You may have to delete your user", "files.. Sorry."};
}

// USERS.BBS comes first, so a missing directory is reported under its name. If a later file fails,
// those already created stay.
UserFiles UserFiles::Open(const std::string& systemDir) {
  UserFiles u;
  u.dir_ = systemDir;
  u.users_ = OpenOrCreate<UserRecord>(systemDir, UserFileId::kUsers);
  u.ext_ = OpenOrCreate<UserExtRecord>(systemDir, UserFileId::kExtUsers);
  u.lastRead_ = OpenOrCreate<LastReadRecord>(systemDir, UserFileId::kLastRead);
  return u;
}

// Record numbers are stored as 16-bit signed values in the links, so the count stops at 32767.
int UserFiles::Count() const { return static_cast<int>(std::min<std::int64_t>(users_.Count(), 32767)); }
int UserFiles::ExtCount() const { return static_cast<int>(std::min<std::int64_t>(ext_.Count(), 32767)); }
int UserFiles::LastReadCount() const { return static_cast<int>(lastRead_.Count()); }

UserRecord UserFiles::ReadMain(int p) const {
  try {
    // UserReadError is no DosError, so it leaves the try block without being caught below.
    if (p < 0) throw UserReadError(UserFileId::kUsers);
    return users_.Read(p);
  } catch (const DosError&) {
    throw UserReadError(UserFileId::kUsers);
  }
}

UserExtRecord UserFiles::ReadExt(int q) const {
  try {
    if (q < 0) throw UserReadError(UserFileId::kExtUsers);
    return ext_.Read(q);
  } catch (const DosError&) {
    throw UserReadError(UserFileId::kExtUsers);
  }
}

void UserFiles::WriteMain(int p, const UserRecord& r) { users_.Write(p, r); }
void UserFiles::WriteExt(int q, const UserExtRecord& r) { ext_.Write(q, r); }
void UserFiles::WriteLastRead(int p, const LastReadRecord& r) { lastRead_.Write(p, r); }

// Compares the exact bytes, so a difference in case is no match. Returning false from the visitor
// ends the scan at the first hit.
std::optional<int> UserFiles::FindExtByName(const std::string& name) const {
  std::optional<int> found;
  ScanExt(10, [&](int q, const UserExtRecord& r) {
    if (r.Name() == name) {
      found = q;
      return false;
    }
    return true;
  });
  return found;
}

// A link is good when the extended record points back to p and carries the same name. Otherwise
// the user is linked to the first record with his name, or unlinked. The observer may be null.
LoadedUser UserFiles::Load(int p, const Colours& defaultColours, RepairObserver* observer) {
  LoadedUser u;
  u.pointer = p;
  u.main = ReadMain(p);
  int q = u.main.ExtPointer();
  bool linked = false;
  // Tested before ReadExt, which would throw for a record that is not there and so make the user
  // impossible to load.
  bool inRange = q >= 0 && q < ExtCount();
  if (inRange) {
    u.ext = ReadExt(q);
    linked = u.ext.UserPointer() == p && u.ext.Name() == u.main.Name();
  }
  // Writing -1 over a -1 would only race the nodes for nothing: a user
  // without an extended record needs no repair.
  if (!linked && q != -1) {
    if (observer) observer->RepairStarted();
    // The search runs only for a pointer inside the file. A pointer of 9 into a file of one record
    // is cleared even if that record has the right name.
    std::optional<int> found = inRange ? FindExtByName(u.main.Name()) : std::nullopt;
    if (found) {
      u.ext = ReadExt(*found);
      u.main.SetExtPointer(static_cast<std::int16_t>(*found));
      u.ext.SetUserPointer(static_cast<std::int16_t>(p));
      // If only this first write gets done, the next Load finds the link either good, when the old
      // pointer already led here, or still broken, and repairs it again.
      WriteExt(*found, u.ext);
      WriteMain(p, u.main);
      linked = true;
      if (observer) observer->RepairSucceeded();
    } else {
      u.main.SetExtPointer(-1);
      WriteMain(p, u.main);
      if (observer) observer->RepairUnlinked();
    }
    if (observer) observer->RepairEnded();
  }
  if (!linked) {
    // ext may hold another user's record, read through the wrong pointer, and must not reach the
    // caller.
    u.ext = UserExtRecord{};
    u.hasExt = false;
    return u;
  }
  u.hasExt = true;
  bool noColours = true;
  // One colour other than 0 is enough to leave all ten as they are, zeros included.
  for (int i = 0; i < 10; ++i) noColours = noColours && u.ext.Colour(i) == 0;
  if (noColours) {
    for (int i = 0; i < 10; ++i) u.ext.SetColour(i, defaultColours[static_cast<std::size_t>(i)]);
    // After a repair the pointer in main is the new one, so the colours go to the record found and
    // not to the old q.
    WriteExt(u.main.ExtPointer(), u.ext);
  }
  return u;
}

std::vector<std::string> UserFiles::PartialRecordNotes() const {
  std::vector<std::string> notes;
  // A remainder of 0 gives no note. One whole record followed by 100 bytes gives a note with 100,
  // provided a record is longer than that.
  auto note = [&](const char* name, std::uint64_t size, std::size_t recSize) {
    if (std::uint64_t extra = size % recSize)
      notes.push_back(std::string(name) + " ends in " + std::to_string(extra) +
                      " bytes that are no whole record; they are left as they are.");
  };
  note(kUsersFile, const_cast<RecordFile<UserRecord>&>(users_).file().Size(), UserRecord::kSize);
  note(kExtUsersFile, const_cast<RecordFile<UserExtRecord>&>(ext_).file().Size(), UserExtRecord::kSize);
  note(kLastReadFile, const_cast<RecordFile<LastReadRecord>&>(lastRead_).file().Size(), LastReadRecord::kSize);
  return notes;
}

// If the record can no longer be read, this throws before anything is written. The returned record
// can differ from edited, as it includes what the nodes changed meanwhile.
UserRecord UserFiles::SaveMain(int p, const UserRecord& original, const UserRecord& edited) {
  UserRecord fresh = ReadMain(p);
  MergeMain(fresh, original, edited);
  WriteMain(p, fresh);
  return fresh;
}

UserExtRecord UserFiles::SaveExt(int q, const UserExtRecord& original, const UserExtRecord& edited) {
  UserExtRecord fresh = ReadExt(q);
  MergeExt(fresh, original, edited);
  WriteExt(q, fresh);
  return fresh;
}

void UserFiles::ScanMain(int block, const std::function<bool(int, const UserRecord&)>& visit) const {
  Scan(users_, block, visit);
}
void UserFiles::ScanExt(int block, const std::function<bool(int, const UserExtRecord&)>& visit) const {
  Scan(ext_, block, visit);
}

void MergeMain(UserRecord& fresh, const UserRecord& original, const UserRecord& edited) {
  Merge(fresh, original, edited, kMainSpans);
}
void MergeExt(UserExtRecord& fresh, const UserExtRecord& original, const UserExtRecord& edited) {
  Merge(fresh, original, edited, kExtSpans);
}

// Without an extended record the alias key repeats the name key; with one, an empty alias is still
// hashed as the empty text.
NameIndexEntry EditorIndexEntry(const LoadedUser& user) {
  NameIndexEntry e;
  std::uint32_t nameKey = NameKey(vntx::UpperNational(user.main.Name()));
  e.SetNameKey(nameKey);
  e.SetAliasKey(user.hasExt ? NameKey(vntx::UpperNational(user.ext.Alias())) : nameKey);
  e.SetU8(8, 0);
  return e;
}

void UpdateNameIndex(const std::string& systemDir, int p, const LoadedUser& user) {
  std::string path = JoinPath(systemDir, MatchNameInDir(systemDir, kNameIndexFile));
  auto f = File::TryOpen(path, OpenMode::kReadWrite);
  if (!f) return;
  RecordFile<NameIndexEntry> index(std::move(*f));
  // p equal to the count is allowed and appends the entry of a user just added. With 3 entries, p
  // = 3 extends the file and p = 5 is ignored.
  if (p > index.Count()) return;
  index.Write(p, EditorIndexEntry(user));
}

}  // namespace vntx::useredit
