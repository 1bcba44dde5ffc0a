/*
 * Tests how new users and extended records are built and appended, and how settings and system
 * information are read from their files. BuildNewUser only fills records in memory from numbers it
 * is given, while AddUser takes those numbers from the open files and writes the records. A user's
 * main and extended record point at each other by record number. The reading tests cover missing
 * and cut-off files as well as complete ones, since these fall back to defaults.
 */
#include "newuser.h"

#include <gtest/gtest.h>

#include "platform/fileio.h"
#include "settings.h"
#include "support/tempdir.h"

namespace vntx::useredit {
namespace {

using TempDir = vntx::testing::SlashedTempDir;

// The one-digit hour and minute make zero padding visible: the stored time must read "09:05".
DateTime Now() {
  DateTime t;
  t.year = 2026;
  t.month = 12;
  t.day = 16;
  t.hour = 9;
  t.minute = 5;
  return t;
}

EditorSettings Settings() {
  EditorSettings s;
  s.newUserSecurity = 10;
  s.newUserCredit = 3;
  // Four different values, so that a mix-up between the flag sets would show.
  s.newUserFlags.sets = {1, 2, 3, 4};
  s.newUserPassword = "Welcome";
  return s;
}

TEST(NewUser, RecordsAsTheEditorBuildsThem) {
  // The numbers 4 and 2 differ on purpose: 4 is the user's own number and lands in the extended
  // record, 2 is the extended record's number and lands in the main one.
  LoadedUser u = BuildNewUser(Settings(), Now(), 4, 2);
  EXPECT_EQ(u.main.Name(), "New User");
  EXPECT_EQ(u.main.Password(), "Welcome");
  EXPECT_EQ(u.main.City(), "Unknown");
  EXPECT_EQ(u.main.DataPhone(), "None");
  EXPECT_EQ(u.main.HomePhone(), "None");
  EXPECT_EQ(u.main.ScreenLength(), 24);
  EXPECT_EQ(u.main.Security(), 10);
  EXPECT_EQ(u.main.Credit(), 3);
  EXPECT_EQ(u.main.Flags().sets[3], 4);
  EXPECT_EQ(u.main.Age(), 255);
  EXPECT_EQ(u.main.LastDate(), "12-16-26");
  EXPECT_EQ(u.main.LastTime(), "09:05");
  EXPECT_EQ(u.main.ExtPointer(), 2);
  EXPECT_EQ(u.ext.Name(), "New User");
  EXPECT_EQ(u.ext.Comment(), "Not yet commented");
  EXPECT_EQ(u.ext.Birthday(), "00.00.00");
  EXPECT_EQ(u.ext.FirstDate(), "12-16-26");
  EXPECT_EQ(u.ext.UserPointer(), 4);
  EXPECT_EQ(u.ext.Colour(0), kFallbackColours[0]);
  // Everything else stays zero, reserved bytes included.
  EXPECT_EQ(u.main.raw[150], 0);
  EXPECT_EQ(u.ext.raw[300], 0);
}

TEST(NewUser, NoPasswordSettingMeansEmpty) {
  EditorSettings s;
  EXPECT_EQ(BuildNewUser(s, Now(), 0, 0).main.Password(), "");
}

TEST(AddUser, AppendsWithLastReadWhenCountsMatch) {
  TempDir d;
  auto files = UserFiles::Open(d.path());
  auto u = AddUser(files, Settings(), Now());
  EXPECT_EQ(u.pointer, 0);
  EXPECT_EQ(files.Count(), 1);
  EXPECT_EQ(files.ExtCount(), 1);
  EXPECT_EQ(files.LastReadCount(), 1);
  // With no users and no last-read records the counts match at 0, so a zeroed 400-byte record is
  // appended along with the user.
  EXPECT_EQ(d.Read("LASTREAD.BBS"), std::string(400, '\0'));
  auto loaded = files.Load(0, kFallbackColours);
  EXPECT_TRUE(loaded.hasExt);
  EXPECT_EQ(loaded.main, u.main);
}

TEST(AddUser, ShortLastReadGetsNoRecord) {
  TempDir d;
  {
    // The inner scope ends this UserFiles before LASTREAD.BBS is emptied, and the test goes on
    // with a fresh one.
    auto files = UserFiles::Open(d.path());
    AddUser(files, Settings(), Now());
  }
  d.Write("LASTREAD.BBS", "");
  auto files = UserFiles::Open(d.path());
  auto u = AddUser(files, Settings(), Now());
  EXPECT_EQ(u.pointer, 1);
  EXPECT_EQ(u.main.ExtPointer(), 1);
  // One user against no last-read records is a mismatch. A record appended now would become number
  // 0, which belongs to the first user, so none is written.
  EXPECT_EQ(files.LastReadCount(), 0);
}

TEST(AddUser, TakesThePointerFromTheFileNow) {
  TempDir d;
  auto files = UserFiles::Open(d.path());
  AddUser(files, Settings(), Now());
  // A node appends a user behind the editor's back.
  std::string users = d.Read("USERS.BBS");
  // Doubling the file makes two users while files stays open. Pointer 2 for the next user shows
  // that the count is taken from the file again; a count remembered from the first call would give
  // 1 and overwrite a record.
  d.Write("USERS.BBS", users + users);
  auto u = AddUser(files, Settings(), Now());
  EXPECT_EQ(u.pointer, 2);
  EXPECT_EQ(files.Count(), 3);
}

TEST(ExtRecord, AddedAtTheEndAndLinked) {
  TempDir d;
  auto files = UserFiles::Open(d.path());
  AddUser(files, Settings(), Now());
  UserRecord plain;
  plain.SetName("Ari Malli");
  // An extended pointer of -1 marks a user without an extended record, so Load reports hasExt as
  // false.
  plain.SetExtPointer(-1);
  files.WriteMain(1, plain);
  files.WriteLastRead(1, LastReadRecord{});
  auto u = files.Load(1, kFallbackColours);
  ASSERT_FALSE(u.hasExt);
  u = AddExtRecord(files, u, kFallbackColours, Now());
  // AddUser already made extended record 0, so the new one is number 1, by chance also the number
  // of its user.
  EXPECT_EQ(u.main.ExtPointer(), 1);
  auto again = files.Load(1, kFallbackColours);
  EXPECT_TRUE(again.hasExt);
  EXPECT_EQ(again.ext.Name(), "Ari Malli");
  // The birthday stays empty here, unlike the "00.00.00" a brand-new user gets.
  EXPECT_EQ(again.ext.Birthday(), "");
  EXPECT_EQ(again.ext.UserPointer(), 1);
}

TEST(Settings, NewUserPasswordEntry) {
  EXPECT_EQ(ParseNewUserPassword(""), "");
  // The first line is a comment and must not win; the blanks around the equals sign and the
  // carriage return are not part of the password.
  EXPECT_EQ(ParseNewUserPassword("; NewUserPassword = x\nNewUserPassword = Open Sesame\r\n"), "Open Sesame");
  // The key matches in any letter case, and the 17 letters are cut to 15.
  EXPECT_EQ(ParseNewUserPassword("newuserpassword=abcdefghijklmnopq"), "abcdefghijklmno");
  EXPECT_EQ(ParseNewUserPassword("Other = 1\n"), "");
}

TEST(Settings, FallbacksWithoutConfigFiles) {
  TempDir d;
  auto s = LoadEditorSettings(d.path());
  EXPECT_EQ(s.newUserSecurity, 5);
  EXPECT_EQ(s.newUserCredit, 0);
  EXPECT_EQ(s.defaultColours, kFallbackColours);
  EXPECT_EQ(s.editorPassword, "");
  EXPECT_EQ(s.newUserPassword, "");
}

TEST(Settings, ReadFromConfigFiles) {
  TempDir d;
  std::string cfg(9711, '\0');
  cfg[626] = 20;
  cfg[628] = 7;
  cfg[630] = static_cast<char>(0x81);
  d.Write("CONFIG.BBS", cfg);
  std::string vcfg(5788, '\0');
  // Bytes 1792 to 1801 hold the ten default colours, here 1 to 10, so colour 9 must come back as
  // 10.
  for (int i = 0; i < 10; ++i) vcfg[static_cast<std::size_t>(1792 + i)] = static_cast<char>(i + 1);
  // The password is stored as a length byte followed by its characters.
  vcfg[2699] = 3;
  vcfg.replace(2700, 3, "abc");
  d.Write("VCONFIG.BBS", vcfg);
  d.Write("VNTXUSER.CFG", "NewUserPassword=Guest\n");
  auto s = LoadEditorSettings(d.path());
  EXPECT_EQ(s.newUserSecurity, 20);
  EXPECT_EQ(s.newUserCredit, 7);
  EXPECT_EQ(s.newUserFlags.sets[0], 0x81);
  EXPECT_EQ(s.defaultColours[9], 10);
  EXPECT_EQ(s.editorPassword, "abc");
  EXPECT_EQ(s.newUserPassword, "Guest");
  // A cut-off CONFIG.BBS counts as missing.
  d.Write("CONFIG.BBS", cfg.substr(0, 700));
  // The first 700 bytes still contain the 20 at offset 626, yet the fallback 5 is returned: a
  // short file is rejected as a whole, not read as far as it goes.
  EXPECT_EQ(LoadEditorSettings(d.path()).newUserSecurity, 5);
}

}  // namespace
}  // namespace vntx::useredit

#include "systeminfo.h"

namespace vntx::useredit {
namespace {

TEST(Settings, PasswordTypedInUtf8IsStoredInCp437) {
  // The two UTF-8 bytes C3 A4 become the single CP437 byte 84.
  EXPECT_EQ(ParseNewUserPassword("NewUserPassword = p\xC3\xA4iv\xC3\xA4\n"), "p\x84iv\x84");
}

TEST(SystemInfo, MissingShortAndSaved) {
  TempDir d;
  EXPECT_EQ(LoadSysInfo(d.path()).TotalCalls(), 0);
  // Filled with ones rather than zeros, so that a count read from the short file would not pass
  // for 0.
  d.Write("SYSINFO.BBS", std::string(100, '\x01'));
  EXPECT_EQ(LoadSysInfo(d.path()).TotalCalls(), 0);
  std::string rec(168, '\0');
  rec[0] = 5;
  rec[100] = 'R';  // reserved bytes go back as they were
  d.Write("SYSINFO.BBS", rec + "tail");
  EXPECT_EQ(LoadSysInfo(d.path()).TotalCalls(), 5);
  SaveSysInfo(d.path(), 999999999, "Ari Malli");
  std::string saved = d.Read("SYSINFO.BBS");
  // Saving writes exactly one 168-byte record: the "tail" after it is dropped, while the byte at
  // offset 100 survives.
  ASSERT_EQ(saved.size(), 168u);
  EXPECT_EQ(saved[100], 'R');
  auto r = LoadSysInfo(d.path());
  EXPECT_EQ(r.TotalCalls(), 999999999);
  EXPECT_EQ(r.LastCaller(), "Ari Malli");
  EXPECT_EQ(LoadMsgInfo(d.path()).TotalMsgs(), 0);
}

}  // namespace
}  // namespace vntx::useredit
