/*
 * Runs the user file code against real files in a temporary directory. A typical case writes whole
 * records with WriteRecords, opens the directory through UserFiles, acts, and then reads the
 * result back with ReadRecord, which uses a handle of its own and so sees what reached the file.
 * Recorder counts the repair callbacks, which tells a repaired link from a cleared one. The later
 * cases cover merging a save with a node's write and updating single entries of the name index.
 */
#include "userfiles.h"

#include <gtest/gtest.h>

#include "platform/doserror.h"

#include "newuser.h"
#include "platform/fileio.h"
#include "records/namekey.h"
#include "support/tempdir.h"

namespace vntx::useredit {
namespace {

using TempDir = vntx::testing::SlashedTempDir;

// Ten different non-zero values, so a default that lands in the wrong slot shows: slot 0 must hold
// 1 and slot 9 must hold 10.
constexpr Colours kDefaults = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};

// ext is the record number in VUSERS.BBS, counted from 0; -1 stands for no extended record.
UserRecord Main(const std::string& name, int ext) {
  UserRecord r;
  r.SetName(name);
  r.SetCity("Town");
  r.SetExtPointer(static_cast<std::int16_t>(ext));
  return r;
}

// owner is the user number the record points back to. The link holds only when this number and the
// name both match the main record. A colour of 0 makes a record without colours.
UserExtRecord Ext(const std::string& name, int owner, std::uint8_t colour = 7) {
  UserExtRecord e;
  e.SetName(name);
  e.SetUserPointer(static_cast<std::int16_t>(owner));
  for (int i = 0; i < 10; ++i) e.SetColour(i, colour);
  return e;
}

// Writes the records as whole files.
template <class Rec>
void WriteRecords(const TempDir& d, const std::string& name, const std::vector<Rec>& recs) {
  std::string bytes;
  for (const auto& r : recs) bytes.append(reinterpret_cast<const char*>(r.raw.data()), Rec::kSize);
  d.Write(name, bytes);
}

// Opens the file anew for each call, so the value comes from the file and not from the UserFiles
// object under test.
template <class Rec>
Rec ReadRecord(const TempDir& d, const std::string& name, int n) {
  RecordFile<Rec> f(File::Open(d / name, OpenMode::kRead));
  return f.Read(n);
}

// Started and ended frame a repair; between them either fixed or unlinked is counted, according to
// whether a record with the user's name was found.
struct Recorder : RepairObserver {
  int started = 0, fixed = 0, unlinked = 0, ended = 0;
  void RepairStarted() override { ++started; }
  void RepairUnlinked() override { ++unlinked; }
  void RepairSucceeded() override { ++fixed; }
  void RepairEnded() override { ++ended; }
};

TEST(UserFilesOpen, CreatesMissingFilesEmpty) {
  TempDir d;
  auto files = UserFiles::Open(d.path());
  EXPECT_EQ(files.Count(), 0);
  EXPECT_TRUE(FileExists(d / "USERS.BBS"));
  EXPECT_TRUE(FileExists(d / "VUSERS.BBS"));
  EXPECT_TRUE(FileExists(d / "LASTREAD.BBS"));
  // The name index is not one of the files Open creates.
  EXPECT_FALSE(FileExists(d / "NAMEIDX.BBS"));
}

TEST(UserFilesOpen, FindsLowerCaseNames) {
  TempDir d;
  WriteRecords<UserRecord>(d, "users.bbs", {Main("A", -1)});
  auto files = UserFiles::Open(d.path());
  EXPECT_EQ(files.Count(), 1);
  // Were the name not matched to the existing spelling, a second, empty USERS.BBS would stand
  // beside users.bbs on a case-sensitive file system.
  EXPECT_FALSE(FileExists(d / "USERS.BBS"));
}

TEST(UserFilesOpen, UnwritableDirectoryNamesTheFile) {
  TempDir d;
  std::string missing = d / "no/such/dir/";
  try {
    UserFiles::Open(missing);
    FAIL();
  } catch (const UserFilesOpenError& e) {
    // USERS.BBS is opened first, so it is the file named when the directory itself is missing.
    EXPECT_EQ(e.which(), UserFileId::kUsers);
    EXPECT_STREQ(e.what(), "Error! Can't create new USERS.BBS.");
  }
}

TEST(UserFilesOpen, AnUnopenableFileIsNeverTruncated) {
  TempDir d;
  WriteRecords<UserRecord>(d, "USERS.BBS", {Main("A", -1)});
  std::filesystem::create_directory(d / "VUSERS.BBS");
  // A directory is no file to create over: it is named for what it is.
  try {
    UserFiles::Open(d.path());
    FAIL();
  } catch (const DosError& e) {
    EXPECT_EQ(e.detail(), "VUSERS.BBS is not a regular file");
  }
  // USERS.BBS was already open when VUSERS.BBS failed; its one record must still be there.
  EXPECT_EQ(d.Read("USERS.BBS").size(), UserRecord::kSize);
}

TEST(UserLoad, GoodLinkLoadsBoth) {
  TempDir d;
  WriteRecords<UserRecord>(d, "USERS.BBS", {Main("Tero Esimerkki", 0)});
  WriteRecords<UserExtRecord>(d, "VUSERS.BBS", {Ext("Tero Esimerkki", 0)});
  auto files = UserFiles::Open(d.path());
  Recorder rec;
  auto u = files.Load(0, kDefaults, &rec);
  EXPECT_TRUE(u.hasExt);
  EXPECT_EQ(u.ext.Colour(0), 7);
  EXPECT_EQ(rec.started, 0);
}

TEST(UserLoad, BrokenLinkRelinksByName) {
  TempDir d;
  // User 1 points at user 0's extended record; its own is record 1.
  WriteRecords<UserRecord>(d, "USERS.BBS", {Main("Ari Malli", 0), Main("Tero Esimerkki", 0)});
  // Record 1 has the right name but points back to user 5, so the repair has to correct both
  // directions of the link.
  WriteRecords<UserExtRecord>(d, "VUSERS.BBS", {Ext("Ari Malli", 0), Ext("Tero Esimerkki", 5)});
  auto files = UserFiles::Open(d.path());
  Recorder rec;
  auto u = files.Load(1, kDefaults, &rec);
  EXPECT_TRUE(u.hasExt);
  EXPECT_EQ(u.main.ExtPointer(), 1);
  EXPECT_EQ(rec.started, 1);
  EXPECT_EQ(rec.fixed, 1);
  EXPECT_EQ(ReadRecord<UserRecord>(d, "USERS.BBS", 1).ExtPointer(), 1);
  EXPECT_EQ(ReadRecord<UserExtRecord>(d, "VUSERS.BBS", 1).UserPointer(), 1);
  // The other user's record is untouched.
  EXPECT_EQ(ReadRecord<UserExtRecord>(d, "VUSERS.BBS", 0).UserPointer(), 0);
}

TEST(UserLoad, CaseDifferenceCountsAsBrokenAndUnfixable) {
  TempDir d;
  WriteRecords<UserRecord>(d, "USERS.BBS", {Main("Ari Malli", 0)});
  // Names are compared byte for byte, both in the link check and in the search. The pointers agree
  // here, but the search finds no "Ari Malli", and the link is cleared.
  WriteRecords<UserExtRecord>(d, "VUSERS.BBS", {Ext("ARI MALLI", 0)});
  auto files = UserFiles::Open(d.path());
  Recorder rec;
  auto u = files.Load(0, kDefaults, &rec);
  EXPECT_FALSE(u.hasExt);
  EXPECT_EQ(rec.started, 1);
  EXPECT_EQ(rec.fixed, 0);
  EXPECT_EQ(u.main.ExtPointer(), -1);
  EXPECT_EQ(ReadRecord<UserRecord>(d, "USERS.BBS", 0).ExtPointer(), -1);
  EXPECT_EQ(u.ext, UserExtRecord{});
}

TEST(UserLoad, PointerOutsideExtFileIsWrittenBackAsNone) {
  TempDir d;
  // Pointer 9 is outside a file of one record. Record 0 would match by name, yet a pointer out of
  // range is cleared without a search.
  WriteRecords<UserRecord>(d, "USERS.BBS", {Main("Ari Malli", 9)});
  WriteRecords<UserExtRecord>(d, "VUSERS.BBS", {Ext("Ari Malli", 0)});
  auto files = UserFiles::Open(d.path());
  Recorder rec;
  auto u = files.Load(0, kDefaults, &rec);
  EXPECT_FALSE(u.hasExt);
  // Announced before the write, no search, and said to be cleared.
  EXPECT_EQ(rec.started, 1);
  EXPECT_EQ(rec.fixed, 0);
  EXPECT_EQ(rec.unlinked, 1);
  EXPECT_EQ(ReadRecord<UserRecord>(d, "USERS.BBS", 0).ExtPointer(), -1);
}

TEST(UserLoad, NoExtRecordIsNotRewritten) {
  TempDir d;
  WriteRecords<UserRecord>(d, "USERS.BBS", {Main("Ari Malli", -1)});
  auto files = UserFiles::Open(d.path());
  auto before = std::filesystem::last_write_time(d / "USERS.BBS");
  // No observer is passed, which Load allows.
  auto u = files.Load(0, kDefaults);
  EXPECT_FALSE(u.hasExt);
  EXPECT_EQ(std::filesystem::last_write_time(d / "USERS.BBS"), before);
}

TEST(UserLoad, ZeroColoursGetDefaultsWritten) {
  TempDir d;
  WriteRecords<UserRecord>(d, "USERS.BBS", {Main("Ari Malli", 0)});
  // The last argument sets all ten colours to 0, the condition for filling in the defaults.
  WriteRecords<UserExtRecord>(d, "VUSERS.BBS", {Ext("Ari Malli", 0, 0)});
  auto files = UserFiles::Open(d.path());
  auto u = files.Load(0, kDefaults);
  EXPECT_EQ(u.ext.Colour(9), 10);
  EXPECT_EQ(ReadRecord<UserExtRecord>(d, "VUSERS.BBS", 0).Colour(0), 1);
}

TEST(UserLoad, UnreadableRecordsNameTheirFile) {
  TempDir d;
  UserRecord good = Main("Ari Malli", 0);
  std::string bytes(reinterpret_cast<const char*>(good.raw.data()), UserRecord::kSize);
  d.Write("USERS.BBS", bytes + bytes.substr(0, 100));  // a cut-off second record
  WriteRecords<UserExtRecord>(d, "VUSERS.BBS", {Ext("Ari Malli", 0)});
  auto files = UserFiles::Open(d.path());
  // The 100 trailing bytes make no whole record, so they do not count, and reading record 1 must
  // fail.
  EXPECT_EQ(files.Count(), 1);
  try {
    files.Load(1, kDefaults);
    FAIL();
  } catch (const UserReadError& e) {
    EXPECT_EQ(e.which(), UserFileId::kUsers);
  }
  // Index 4 is the last of the five lines, where the text for VUSERS.BBS differs from the one for
  // USERS.BBS.
  EXPECT_EQ(ReadFailureText(UserFileId::kExtUsers)[4], "VUSERS.BBS.. Sorry.");
}

TEST(UserFilesGrowth, CountFollowsTheNodes) {
  TempDir d;
  WriteRecords<UserRecord>(d, "USERS.BBS", {Main("A", -1)});
  auto files = UserFiles::Open(d.path());
  EXPECT_EQ(files.Count(), 1);
  // A node appends a user while the editor runs.
  WriteRecords<UserRecord>(d, "USERS.BBS", {Main("A", -1), Main("B", -1)});
  // The files were opened before the second user was written; a count remembered from then would
  // still be 1.
  EXPECT_EQ(files.Count(), 2);
  EXPECT_EQ(files.Load(1, kDefaults).main.Name(), "B");
}

TEST(SaveMerge, NodeChangesToOtherFieldsSurvive) {
  TempDir d;
  UserRecord r = Main("Ari Malli", -1);
  r.SetCalls(10);
  WriteRecords<UserRecord>(d, "USERS.BBS", {r});
  auto files = UserFiles::Open(d.path());
  // Kept unchanged as the base of the merge: a field counts as edited where the edited copy
  // differs from this one.
  auto original = files.Load(0, kDefaults).main;
  UserRecord edited = original;
  edited.SetSecurity(100);
  edited.SetCity("Ab");  // shorter text: the whole field goes over
  // Meanwhile the node logs a call.
  UserRecord node = original;
  node.SetCalls(11);
  files.WriteMain(0, node);
  auto saved = files.SaveMain(0, original, edited);
  auto onDisk = ReadRecord<UserRecord>(d, "USERS.BBS", 0);
  EXPECT_EQ(onDisk, saved);
  // Both original and edited hold 10 calls, so the merge sees no change there and keeps the node's
  // 11.
  EXPECT_EQ(onDisk.Calls(), 11);
  EXPECT_EQ(onDisk.Security(), 100);
  EXPECT_EQ(onDisk.City(), "Ab");
  // The city field starts at byte 36 with its length, so "Town" has its w at 36 + 3. "Ab" replaces
  // the length and two letters; the w stays behind it and is copied with the field.
  EXPECT_EQ(onDisk.raw[36 + 3], 'w');  // bytes after the text carried from the edit
}

TEST(NameIndex, EditorKeys) {
  TempDir d;
  LoadedUser u;
  u.main.SetName("Tero \x84ssi");
  // No extended record: both keys from the name.
  auto e = EditorIndexEntry(u);
  EXPECT_EQ(e.NameKey(), NameKey("TERO \x8E" "SSI"));
  EXPECT_EQ(e.AliasKey(), e.NameKey());
  // Extended record with an empty alias: the key of the empty text.
  u.hasExt = true;
  EXPECT_EQ(EditorIndexEntry(u).AliasKey(), 0xFFFFFFFFu);
  u.ext.SetAlias("z\x82ro");
  // The editor's upper-casing leaves 0x82 alone, unlike the index table.
  EXPECT_EQ(EditorIndexEntry(u).AliasKey(), NameKey("Z\x82RO"));
  EXPECT_NE(EditorIndexEntry(u).AliasKey(), IndexKey("z\x82ro"));
}

TEST(NameIndex, WritesOnlyItsEntry) {
  TempDir d;
  // Three entries of nine bytes each, filled with a marker that shows any write outside the chosen
  // entry.
  d.Write("NAMEIDX.BBS", std::string(27, '\x55'));
  LoadedUser u;
  u.main.SetName("Ari Malli");
  UpdateNameIndex(d.path(), 1, u);
  std::string idx = d.Read("NAMEIDX.BBS");
  ASSERT_EQ(idx.size(), 27u);
  EXPECT_EQ(idx.substr(0, 9), std::string(9, '\x55'));
  EXPECT_EQ(idx.substr(18), std::string(9, '\x55'));
  // Entry 1 covers bytes 9 to 17: two keys of four bytes and a closing zero byte.
  EXPECT_EQ(idx[17], '\0');
  std::uint32_t key = NameKey("ARI MALLI");
  // Keys are stored with the low byte first.
  EXPECT_EQ(static_cast<std::uint8_t>(idx[9]), key & 0xFF);
  // An entry past the end would leave a hole: nothing is written.
  UpdateNameIndex(d.path(), 5, u);
  EXPECT_EQ(d.Read("NAMEIDX.BBS").size(), 27u);
  // The entry right after the end is written (a user just added).
  UpdateNameIndex(d.path(), 3, u);
  // Entry 3 starts at byte 27, exactly the old end, and brings the file to 4 * 9 = 36 bytes.
  EXPECT_EQ(d.Read("NAMEIDX.BBS").size(), 36u);
}

TEST(NameIndex, MissingIndexIsLeftAlone) {
  TempDir d;
  LoadedUser u;
  UpdateNameIndex(d.path(), 0, u);
  EXPECT_FALSE(FileExists(d / "NAMEIDX.BBS"));
}

}  // namespace
}  // namespace vntx::useredit
