// VNTXUSER in a real terminal (tmux) on the sample system.
#include <gtest/gtest.h>

#include "platform/fileio.h"
#include "records/namekey.h"
#include "records/userbase.h"
#include "support/tempdir.h"
#include "support/tmux.h"

namespace vntx::useredit {
namespace {

using TempDir = vntx::testing::SlashedTempDir;
using testing::TmuxSession;

// Builds a fresh sample system in a temporary directory for each test, so tests may change the
// files freely. Without tmux or the built programs a test is skipped, not failed.
class EndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!testing::HaveTmux()) GTEST_SKIP() << "tmux is not installed";
    std::string bin = VNTX_BIN_DIR;
    if (!FileExists(bin + "/MKSAMPLE") || !FileExists(bin + "/VNTXUSER")) GTEST_SKIP() << "programs not built";
    ASSERT_EQ(std::system((bin + "/MKSAMPLE " + dir_.path() + " >/dev/null").c_str()), 0);
    // The help file lives beside the configuration in the current directory.
    std::system(("cp " + bin + "/VNTXUSER.HLP " + dir_.path()).c_str());
  }
  // VNTX_NOW fixes the clock, so dates on screen are predictable. The echo makes the exit code
  // visible as text to wait for, and the sleep keeps the session open so the last screen can still
  // be read.
  std::string Command(const std::string& args = "") {
    return "VNTX_NOW='2026-12-16 10:00' TERM=xterm-256color " + std::string(VNTX_BIN_DIR) + "/VNTXUSER " + args +
           "; echo EXITED $?; sleep 600";
  }
  template <class Rec>
  Rec Record(const std::string& file, int n) {
    // Opening the file anew on each call gives what is on disk now, which the polling loop below
    // depends on.
    RecordFile<Rec> f(File::Open(dir_ / file, OpenMode::kRead));
    return f.Read(n);
  }
  TempDir dir_;
};

TEST_F(EndToEnd, PageThroughUsersAndLeave) {
  TmuxSession t(Command(), 80, 25, dir_.path());
  ASSERT_TRUE(t.ok());
  ASSERT_TRUE(t.WaitFor("User #    0/")) << t.Screen();
  EXPECT_TRUE(t.WaitFor("16.12.26  10:00"));
  EXPECT_TRUE(t.WaitFor("1 Help │2 Edit"));
  std::string first = t.Screen();
  t.Keys("Right");
  ASSERT_TRUE(t.WaitFor("User #    1/")) << t.Screen();
  t.Keys("PgDn");
  ASSERT_TRUE(t.WaitFor("General information")) << t.Screen();
  t.Keys("End");
  ASSERT_TRUE(t.WaitFor("Total calls to system")) << t.Screen();
  // End has gone to the last user, so Right wraps round to user 0.
  t.Keys("Right");
  ASSERT_TRUE(t.WaitFor("User #    0/")) << t.Screen();
  t.Keys("F10");
  ASSERT_TRUE(t.WaitFor("EXITED 0")) << t.Screen();
  EXPECT_NE(t.Screen().find("VNTXUSER 1.17"), std::string::npos);
}

TEST_F(EndToEnd, AltDMarksTheUserDeletedOnDisk) {
  TmuxSession t(Command("2"), 80, 25, dir_.path());
  ASSERT_TRUE(t.WaitFor("User #    2/")) << t.Screen();
  // The mark is compared with its earlier state, so the test holds whichever way the sample user
  // starts.
  bool before = Record<UserRecord>("USERS.BBS", 2).IsDeleted();
  t.Keys("M-d");
  // The editor writes in another process and no new screen text is awaited, so the file is polled
  // every 50 ms for at most 20 seconds.
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (Record<UserRecord>("USERS.BBS", 2).IsDeleted() == before && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_NE(Record<UserRecord>("USERS.BBS", 2).IsDeleted(), before);
  t.Keys("Escape");
  ASSERT_TRUE(t.WaitFor("EXITED 0")) << t.Screen();
}

TEST_F(EndToEnd, SearchJumpEditNameAndSecuritySave) {
  // Copies taken before the editor starts are the base for the byte-by-byte comparisons at the
  // end.
  std::string usersBefore = dir_.Read("USERS.BBS");
  std::string extBefore = dir_.Read("VUSERS.BBS");
  std::string indexBefore = dir_.Read("NAMEIDX.BBS");
  TmuxSession t(Command(), 80, 25, dir_.path());
  ASSERT_TRUE(t.WaitFor("User #    0/12")) << t.Screen();
  // Search by name: "or" is in two names, listed alphabetically.
  t.Keys("F4");
  ASSERT_TRUE(t.WaitFor("Choose a field to search by")) << t.Screen();
  t.Keys("Enter");
  ASSERT_TRUE(t.WaitFor("Enter Part of Name to Search for:")) << t.Screen();
  // With -l tmux sends the text as it stands and does not look it up as key names.
  t.Keys("-l or");
  t.Keys("Enter");
  ASSERT_TRUE(t.WaitFor("Select user")) << t.Screen();
  std::string list = t.Screen();
  // Cut off what precedes the list title, so a name elsewhere on the record screen cannot decide
  // the order.
  list = list.substr(list.find("Select user"));
  EXPECT_LT(list.find("Cora Cosysop"), list.find("Sysop Vantorix"));
  // Down and Up cancel out, so Enter takes the entry that was selected when the list opened.
  t.Keys("Down Up");
  t.Keys("Enter");
  ASSERT_TRUE(t.WaitFor("User #   10/12")) << t.Screen();
  // Jump to user 1 and edit his name and security level.
  t.Keys("1");
  ASSERT_TRUE(t.WaitFor("Enter User Pointer:")) << t.Screen();
  // The digit that opened the box is already its first character, so Enter alone accepts pointer
  // 1.
  t.Keys("Enter");
  ASSERT_TRUE(t.WaitFor("User #    1/12")) << t.Screen();
  t.Keys("F2");
  ASSERT_TRUE(t.WaitFor("ESC Exit")) << t.Screen();
  t.Keys("-l 'ari malli-nen'");
  // Four Tabs lead from the name past alias, city and password to the security level.
  t.Keys("Tab Tab Tab Tab");
  t.Keys("C-y");
  t.Keys("-l 250");
  t.Keys("Escape");
  ASSERT_TRUE(t.WaitFor("Do you want to save changes ?")) << t.Screen();
  t.Keys("y");
  ASSERT_TRUE(t.WaitFor("Ari Malli-Nen")) << t.Screen();
  ASSERT_TRUE(t.WaitFor("[250  ]")) << t.Screen();
  t.Keys("F10");
  ASSERT_TRUE(t.WaitFor("EXITED 0")) << t.Screen();

  // USERS.BBS: record 1 changed in its name and security only.
  std::string users = dir_.Read("USERS.BBS");
  ASSERT_EQ(users.size(), usersBefore.size());
  UserRecord u = Record<UserRecord>("USERS.BBS", 1);
  EXPECT_EQ(u.Name(), "Ari Malli-Nen");
  EXPECT_EQ(u.Security(), 250);
  for (std::size_t i = 0; i < users.size(); ++i) {
    std::size_t rec = i / UserRecord::kSize, off = i % UserRecord::kSize;
    // Offsets below 36 hold the name, 132 and 133 the security level. With 158-byte records, byte
    // 290 is offset 132 of record 1 and may differ, while byte 132 belongs to record 0 and may
    // not.
    bool edited = rec == 1 && (off < 36 || off == 132 || off == 133);
    if (!edited) {
      EXPECT_EQ(users[i], usersBefore[i]) << "USERS.BBS byte " << i;
    }
  }
  // VUSERS.BBS: the name of Ari's extended record (record 0), nothing else.
  std::string ext = dir_.Read("VUSERS.BBS");
  ASSERT_EQ(ext.size(), extBefore.size());
  EXPECT_EQ(Record<UserExtRecord>("VUSERS.BBS", 0).Name(), "Ari Malli-Nen");
  // Ari's extended record is the first in the file, so his name ends before byte 36 and all later
  // bytes, other users' records included, must be as before.
  for (std::size_t i = 36; i < ext.size(); ++i) EXPECT_EQ(ext[i], extBefore[i]) << "VUSERS.BBS byte " << i;
  // NAMEIDX.BBS: entry 1 rewritten with the editor's keys.
  std::string index = dir_.Read("NAMEIDX.BBS");
  ASSERT_EQ(index.size(), indexBefore.size());
  NameIndexEntry e = Record<NameIndexEntry>("NAMEIDX.BBS", 1);
  EXPECT_EQ(e.NameKey(), NameKey("ARI MALLI-NEN"));
  EXPECT_EQ(e.AliasKey(), NameKey("ARI"));
  // Byte 8 is the last of the nine-byte entry, after the two four-byte keys.
  EXPECT_EQ(e.U8(8), 0);
  for (std::size_t i = 0; i < index.size(); ++i) {
    // Entry 1 takes bytes 9 to 17; all others must be untouched.
    if (i / 9 != 1) {
      EXPECT_EQ(index[i], indexBefore[i]) << "NAMEIDX.BBS byte " << i;
    }
  }
}

// The terminal delivers each ä as two UTF-8 bytes, but the record must hold the single CP437 byte
// 0x84. The screen check covers the way back from the record to Unicode.
TEST_F(EndToEnd, UnicodeTypedIsStoredAsCp437) {
  TmuxSession t(Command("1"), 80, 25, dir_.path());
  ASSERT_TRUE(t.WaitFor("User #    1/12")) << t.Screen();
  t.Keys("F2");
  ASSERT_TRUE(t.WaitFor("ESC Exit")) << t.Screen();
  t.Keys("Tab Tab");
  t.Keys("-l 'Jyväskylä'");
  t.Keys("Escape");
  ASSERT_TRUE(t.WaitFor("Do you want to save changes ?")) << t.Screen();
  t.Keys("y");
  ASSERT_TRUE(t.WaitFor("[Jyväskylä")) << t.Screen();
  t.Keys("F10");
  ASSERT_TRUE(t.WaitFor("EXITED 0")) << t.Screen();
  EXPECT_EQ(Record<UserRecord>("USERS.BBS", 1).City(), "Jyv\x84skyl\x84");
}

}  // namespace
}  // namespace vntx::useredit
