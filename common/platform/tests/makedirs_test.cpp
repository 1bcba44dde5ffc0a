// The directory maker: every missing level, DOS drive mapping, any letter
// case for the levels that exist, the DOS result of the last level.
#include "platform/makedirs.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>

#include "platform/doserror.h"
#include "platform/fileio.h"
#include "support/tempdir.h"

namespace fs = std::filesystem;

namespace vntx {
namespace {

class MakeDirsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    old_ = fs::current_path();
    ::setenv("VNTX_DRIVE_C", dir_.path().c_str(), 1);
    ::unsetenv("VNTX_DRIVE_Q");
    fs::current_path(dir_.path());
  }
  void TearDown() override {
    fs::current_path(old_);
    ::unsetenv("VNTX_DRIVE_C");
  }
  bool IsDir(const std::string& sub) const { return fs::is_directory(dir_.Join(sub)); }
  testing::TempDir dir_{"vntx-makedirs"};
  fs::path old_;
};

TEST_F(MakeDirsTest, MakesEveryMissingLevelOfEachForm) {
  struct Case {
    const char* path;
    const char* made;  // below the scratch directory
  } cases[] = {
      {"C:\\BBS\\FILES\\NEW", "BBS/FILES/NEW"},
      {"C:/A/B/", "A/B"},
      {"REL\\ONE\\TWO", "REL/ONE/TWO"},  // below the current directory
      {"\\ROOTED\\X", "ROOTED/X"},       // the root of the current drive
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(MakeDirectoryLevels(c.path), 0);
    EXPECT_TRUE(IsDir(c.made));
  }
  std::string host = dir_.Join("HOST/DEEP/LEVEL");
  EXPECT_EQ(MakeDirectoryLevels(host), 0);
  EXPECT_TRUE(IsDir("HOST/DEEP/LEVEL"));
}

TEST_F(MakeDirsTest, ExistingLevelsInOtherCaseAreFoundNotDoubled) {
  fs::create_directories(dir_.Join("Bbs/Text"));
  EXPECT_EQ(MakeDirectoryLevels("C:\\BBS\\TEXT\\ENGLISH"), 0);
  EXPECT_TRUE(IsDir("Bbs/Text/ENGLISH"));
  EXPECT_FALSE(IsDir("BBS"));
}

TEST_F(MakeDirsTest, LastLevelResultIsTheDosCode) {
  EXPECT_EQ(MakeDirectoryLevels("C:\\HERE"), 0);
  EXPECT_EQ(MakeDirectoryLevels("C:\\HERE"), dos::kAccessDenied);  // exists already
  dir_.Write("AFILE", "x");
  EXPECT_NE(MakeDirectoryLevels("C:\\AFILE\\BELOW"), 0);  // a file is in the way
  EXPECT_FALSE(IsDir("AFILE/BELOW"));
}

TEST_F(MakeDirsTest, UnmappedDriveMakesNothing) {
  try {
    MakeDirectoryLevels("Q:\\NOWHERE");
    FAIL() << "no error for an unmapped drive";
  } catch (const DosError& e) {
    EXPECT_EQ(e.code(), dos::kInvalidDrive);
  }
  EXPECT_FALSE(IsDir("NOWHERE"));
}

TEST(CreateFileIfMissing, WritesWholeNewFileAndNeverReplaces) {
  testing::TempDir dir("vntx-newfile");
  std::string path = dir.Join("NEW.BBS");
  EXPECT_TRUE(CreateFileIfMissing(path, "abc", 3));
  EXPECT_EQ(dir.Read("NEW.BBS"), "abc");
  EXPECT_FALSE(CreateFileIfMissing(path, "xyz!", 4));
  EXPECT_EQ(dir.Read("NEW.BBS"), "abc");
  // A dangling link or a directory of that name is taken too.
  ASSERT_EQ(::symlink("nowhere", dir.Join("LINK.BBS").c_str()), 0);
  EXPECT_FALSE(CreateFileIfMissing(dir.Join("LINK.BBS"), "x", 1));
  EXPECT_FALSE(fs::exists(dir.Join("nowhere")));
  fs::create_directory(dir.Join("ADIR"));
  EXPECT_FALSE(CreateFileIfMissing(dir.Join("ADIR"), "x", 1));
  // No work file is left behind.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 3);
  EXPECT_THROW(CreateFileIfMissing(dir.Join("NODIR/X.BBS"), "x", 1), DosError);
}

}  // namespace
}  // namespace vntx
