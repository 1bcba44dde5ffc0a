/*
 * Writes sample systems and a generated user base into temporary directories and checks them from
 * the outside. The checks go from sizes and record counts to links between user records, then to
 * stored paths, which are mapped back and looked up on the host. Each test makes its own
 * directory, so they share no files and can run in any order.
 */
#include "tools/mksample/mksample.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>

#include "packer/tests/base.h"
#include "platform/dospath.h"
#include "platform/fileio.h"
#include "records/areas.h"
#include "records/config.h"

namespace vntx {
namespace {

using testing::ReadBytes;
using testing::ReadRecords;
using testing::TempDir;

// The record sizes are written out as numbers and not taken from the record types, so a changed
// layout shows up here.
TEST(SampleSystem, EveryFileWithItsRecordSize) {
  TempDir t;
  ASSERT_EQ(mksample::WriteSampleSystem(t.path()), 0);
  struct Case {
    const char* file;
    std::size_t record;
    std::size_t count;  // 0: any number
  };
  const Case cases[] = {{"CONFIG.BBS", 9711, 1},  {"VCONFIG.BBS", 5788, 1}, {"USERS.BBS", 158, 12},
                        {"VUSERS.BBS", 684, 12},  {"NAMEIDX.BBS", 9, 12},   {"LASTREAD.BBS", 400, 12},
                        {"BOARDS.BBS", 70, 200},  {"MSGINFO.BBS", 406, 1},  {"FLSEARCH.BBS", 253, 3},
                        {"LIMITS.BBS", 73, 0},    {"SYSINFO.BBS", 168, 1},  {"VUSERON.BBS", 76, 2},
                        {"CALLERS.BBS", 154, 0}};
  for (const auto& c : cases) {
    auto size = ReadBytes(t / c.file).size();
    // An empty file would pass the remainder check below, so it is ruled out first.
    EXPECT_GT(size, 0u) << c.file;
    EXPECT_EQ(size % c.record, 0u) << c.file;
    if (c.count) {
      EXPECT_EQ(size / c.record, c.count) << c.file;
    }
  }
}

// Compares the one intended fault with what CheckUserBase reports, so any other inconsistency also
// fails the test.
TEST(SampleSystem, UserBaseHoldsOnlyTheIntendedBrokenLink) {
  TempDir t;
  mksample::WriteSampleSystem(t.path());
  EXPECT_EQ(testing::CheckUserBase(t.path()), "user 7 points beyond VUSERS.BBS\n");
  auto users = ReadRecords<UserRecord>(t / "USERS.BBS");
  int deleted = 0, noKill = 0, noExt = 0;
  for (const auto& u : users) {
    deleted += u.IsDeleted();
    // Two users are deleted, and one of them also carries the no-kill attribute.
    noKill += u.IsDeleted() && u.IsNoKill();
    // The user with the broken link stores 999 and not -1, so he is not counted here.
    noExt += u.ExtPointer() == -1;
  }
  EXPECT_EQ(deleted, 2);
  EXPECT_EQ(noKill, 1);
  EXPECT_EQ(noExt, 1);
  EXPECT_EQ(users[2].Name(), "\x90lise Dupr\x82");
}

// Takes the paths out of the records instead of building them from the directory, which shows that
// the stored text leads to real files.
TEST(SampleSystem, StoredPathsWorkOnThisHost) {
  TempDir t;
  mksample::WriteSampleSystem(t.path());
  ExtConfig x;
  ASSERT_EQ(LoadSingleRecord(t / "VCONFIG.BBS", x), LoadResult::kOk);
  EXPECT_TRUE(DirectoryExists(MapDosPath(x.UserInfoPath())));
  EXPECT_TRUE(FileExists(JoinPath(MapDosPath(x.NodePath()), "VUSERON.BBS")));
  EXPECT_TRUE(FileExists(JoinPath(MapDosPath(x.MsgBasePath()), "MSGINFO.BBS")));
  for (const auto& a : ReadRecords<FileAreaRecord>(t / "FLSEARCH.BBS")) {
    EXPECT_TRUE(FileExists(JoinPath(MapDosPath(a.FileListDir()), "FILES.BBS"))) << a.AreaName();
    auto dirBbs = ReadBytes(JoinPath(MapDosPath(a.AreaPath()), "DIR.BBS"));
    EXPECT_EQ(std::string(dirBbs.begin(), dirBbs.end()), a.AreaName());
  }
}

// The path text is checked first, as that needs no mapping. The drive then gets its root through
// the environment.
TEST(SampleSystem, DosPathsOnADrive) {
  TempDir t;
  mksample::SampleOptions o;
  o.drive = 'K';
  ASSERT_EQ(mksample::WriteSampleSystem(t.path(), o), 'K');
  MainConfig c;
  ASSERT_EQ(LoadSingleRecord(t / "CONFIG.BBS", c), LoadResult::kOk);
  EXPECT_EQ(c.TextPath(), "K:\\TEXT\\");
  ::setenv("VNTX_DRIVE_K", t.path().c_str(), 1);
  // Needs the variable set just above. It is removed afterwards because the environment is shared
  // by the whole test process.
  EXPECT_TRUE(DirectoryExists(MapDosPath(c.MenuPath())));
  ::unsetenv("VNTX_DRIVE_K");
}

// Ten percent of 5000 users is 500. The limits of 400 and 600 leave room for a share that is not
// met exactly, while the number of records must be exact.
TEST(GeneratedBase, ConsistentWithTheAskedShareDeleted) {
  TempDir t;
  mksample::GeneratedOptions o;
  o.users = 5000;
  o.deletedPercent = 10;
  mksample::WriteGeneratedUserBase(t.path(), o);
  EXPECT_EQ(testing::CheckUserBase(t.path()), "");
  auto users = ReadRecords<UserRecord>(t / "USERS.BBS");
  ASSERT_EQ(users.size(), 5000u);
  int deleted = 0;
  for (const auto& u : users) deleted += u.IsDeleted();
  EXPECT_GT(deleted, 400);
  EXPECT_LT(deleted, 600);
}

}  // namespace
}  // namespace vntx
