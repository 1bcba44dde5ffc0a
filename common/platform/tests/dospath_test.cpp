/*
 * Runs the DOS path mapping against a real directory tree, since matching names in any case
 * depends on what is on disk. The fixture builds the tree in the temp directory, points
 * VNTX_DRIVE_C at it and leaves drive D unset; its tests compare mapped paths with host paths
 * under root_. The tests for record paths and base names need no tree and run without the fixture.
 */
#include "platform/dospath.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include "platform/doserror.h"

namespace fs = std::filesystem;

namespace vntx {
namespace {

class DosPathTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id in the name keeps test processes running at the same time out of each other's
    // trees.
    root_ = fs::temp_directory_path() / ("vntx-dospath-" + std::to_string(::getpid()));
    fs::create_directories(root_ / "BBS" / "Files");
    std::ofstream(root_ / "BBS" / "USERS.BBS") << "x";
    old_ = fs::current_path();
    ::setenv("VNTX_DRIVE_C", root_.c_str(), 1);
    ::unsetenv("VNTX_DRIVE_D");
  }
  void TearDown() override {
    // Some tests change into the tree, so the old directory is restored before the tree is
    // deleted.
    fs::current_path(old_);
    ::unsetenv("VNTX_DRIVE_C");
    fs::remove_all(root_);
  }
  fs::path root_;
  fs::path old_;
};

TEST_F(DosPathTest, DriveLetterAndAnyCase) {
  EXPECT_EQ(MapDosPath("C:\\BBS\\USERS.BBS"), (root_ / "BBS/USERS.BBS").string());
  EXPECT_EQ(MapDosPath("c:\\bbs\\users.bbs"), (root_ / "BBS/USERS.BBS").string());
  EXPECT_EQ(MapDosPath("C:/bbs/files/"), (root_ / "BBS/Files/").string());
}

TEST_F(DosPathTest, MissingComponentKeptAsWritten) {
  EXPECT_EQ(MapDosPath("C:\\BBS\\NEW.BBS"), (root_ / "BBS/NEW.BBS").string());
  // Nothing below a missing directory can be matched, so x and Y keep their case and only the
  // separators change.
  EXPECT_EQ(MapDosPath("C:\\nodir\\x\\Y"), (root_ / "nodir/x/Y").string());
}

TEST_F(DosPathTest, UnmappedDriveNamesTheSetting) {
  try {
    MapDosPath("D:\\X");
    FAIL();
  } catch (const DosError& e) {
    EXPECT_EQ(e.code(), dos::kInvalidDrive);
    EXPECT_NE(e.detail().find("VNTX_DRIVE_D"), std::string::npos);
  }
}

TEST_F(DosPathTest, RelativeAndRootOfCurrentDrive) {
  fs::current_path(root_ / "BBS");
  // A relative DOS path stays relative to the current directory; one that starts with a backslash
  // gets the full path of the drive's root.
  EXPECT_EQ(MapDosPath("users.bbs"), "USERS.BBS");
  EXPECT_EQ(MapDosPath("..\\bbs\\files"), "../BBS/Files");
  EXPECT_EQ(MapDosPath("\\BBS\\USERS.BBS"), (root_ / "BBS/USERS.BBS").string());
}

TEST_F(DosPathTest, HostPathUsedAsItIs) {
  EXPECT_EQ(MapDosPath((root_ / "BBS/USERS.BBS").string()), (root_ / "BBS/USERS.BBS").string());
}

TEST_F(DosPathTest, NormaliseDir) {
  fs::current_path(root_);
  EXPECT_EQ(NormaliseDir("C:\\BBS"), (root_ / "BBS/").string());
  EXPECT_EQ(NormaliseDir("C:\\BBS\\"), (root_ / "BBS/").string());
  EXPECT_EQ(NormaliseDir("bbs\\files"), (root_ / "BBS/Files/").string());
  EXPECT_EQ(NormaliseDir("bbs\\..\\BBS\\."), (root_ / "BBS/").string());
  EXPECT_EQ(NormaliseDir(""), root_.string() + "/");  // root of the current drive
  EXPECT_EQ(NormaliseDir((root_ / "BBS").string()), (root_ / "BBS/").string());
}

// DOS stops ".." at the root of a drive; so must the mapping, or a path
// from a data file reaches beside the drive's directory.
TEST_F(DosPathTest, DotDotStopsAtTheRootOfTheDrive) {
  // In C:\BBS\..\..\X the first ".." cancels BBS and the second has nothing left to cancel, which
  // leaves X under the root. Relative paths count from BBS, one level down: in files\..\..\..\X
  // the first ".." cancels files, one is kept, and the last is dropped, giving ../X.
  fs::current_path(root_ / "BBS");
  struct Case {
    const char* dos;
    std::string host;
  } cases[] = {
      {"C:\\..\\ESCAPED\\AREA", (root_ / "ESCAPED/AREA").string()},
      {"C:\\..\\..\\..\\INFO", (root_ / "INFO").string()},
      {"C:\\BBS\\..\\..\\X", (root_ / "X").string()},
      {"C:\\BBS\\.\\files\\..\\USERS.BBS", (root_ / "BBS/USERS.BBS").string()},
      {"c:/../bbs/", (root_ / "BBS/").string()},
      {"\\..\\..\\BBS\\USERS.BBS", (root_ / "BBS/USERS.BBS").string()},
      {"..\\..\\..\\BBS", "../BBS"},  // the current directory is one level down
      {"files\\..\\..\\..\\X", "../X"},
  };
  for (const auto& c : cases) EXPECT_EQ(MapDosPath(c.dos), c.host) << c.dos;
  EXPECT_EQ(NormaliseDir("C:\\..\\.."), root_.string() + "/");
}

TEST_F(DosPathTest, NulInAPathIsRefused) {
  try {
    // The explicit length of 18 takes in the 16 characters of the path, the NUL and the X; without
    // it the string would end at the NUL.
    MapDosPath(std::string("C:\\BBS\\USERS.BBS\0X", 18));
    FAIL();
  } catch (const DosError& e) {
    EXPECT_EQ(e.code(), dos::kPathNotFound);
  }
}

TEST(PathFromRecord, ControlCharactersAreRefusedNamingFileRecordAndField) {
  RecordPlace at{"FLSEARCH.BBS", "area 3", "AreaPath"};
  EXPECT_EQ(PathFromRecord("C:\\FILES\\NEW", at), "C:\\FILES\\NEW");
  EXPECT_EQ(PathFromRecord("C:\\\x8E\x99", at), "C:\\\x8E\x99");  // CP437 letters are names
  for (std::string bad : {std::string("USERS.BBS\0", 10), std::string("A\tB"), std::string("X\x7F"),
                          std::string("C:\\\x1B[2J")}) {
    try {
      PathFromRecord(bad, at);
      // ADD_FAILURE does not leave the test, so the remaining strings are still tried.
      ADD_FAILURE() << bad;
    } catch (const DosError& e) {
      EXPECT_EQ(e.code(), dos::kPathNotFound);
      EXPECT_EQ(e.file(), "FLSEARCH.BBS");
      std::string text = PathErrorText(e);
      EXPECT_NE(text.find("FLSEARCH.BBS, area 3, AreaPath"), std::string::npos) << text;
      EXPECT_NE(text.find("nothing is read or written"), std::string::npos) << text;
    }
  }
}

TEST(BaseName, Cases) {
  EXPECT_EQ(BaseName("C:\\A\\B.TXT"), "B.TXT");
  EXPECT_EQ(BaseName("a/b/c"), "c");
  EXPECT_EQ(BaseName("C:X"), "X");
  EXPECT_EQ(BaseName("plain"), "plain");
}

}  // namespace
}  // namespace vntx
