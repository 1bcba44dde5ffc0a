// Where directories are stored: DOS form on a mapped drive, host path
// with a warning otherwise; too long or empty refused.
#include "install/paths.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>

#include "support/tempdir.h"

namespace vntx::install {
namespace {

namespace fs = std::filesystem;

// Relative names are resolved against the current directory, so each test runs inside BBS below a
// scratch root. Drive mappings from the caller's environment are cleared first; a test sets the
// ones it needs.
class PathsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    old_ = fs::current_path();
    fs::create_directories(root_.Join("BBS"));
    fs::current_path(root_.Join("BBS"));
    for (char c = 'A'; c <= 'Z'; ++c) ::unsetenv((std::string("VNTX_DRIVE_") + c).c_str());
  }
  // Leaves the scratch directory before root_ is destroyed, which happens after TearDown.
  void TearDown() override {
    fs::current_path(old_);
    ::unsetenv("VNTX_DRIVE_C");
    ::unsetenv("VNTX_DRIVE_D");
  }
  vntx::testing::TempDir root_{"vntx-paths"};
  fs::path old_;
};

TEST_F(PathsTest, StoredFormFollowsTheDriveMapping) {
  ::setenv("VNTX_DRIVE_C", root_.path().c_str(), 1);
  // The current directory is C:\BBS here, so ..\OTHER climbs to C:\OTHER, and \ROOTED takes the
  // current drive but not the directory. Outer blanks and a final separator are dropped.
  struct Case {
    const char* text;
    const char* stored;
  } cases[] = {
      {"TEXT", "C:\\BBS\\TEXT"},
      {"TEXT\\", "C:\\BBS\\TEXT"},
      {"  MENU  ", "C:\\BBS\\MENU"},
      {"..\\OTHER", "C:\\OTHER"},
      {"C:\\BBS\\TEXT\\", "C:\\BBS\\TEXT"},
      {"\\ROOTED", "C:\\ROOTED"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    ResolvedDir d = ResolveDir(c.text, 66);
    EXPECT_EQ(d.problem, DirProblem::kNone);
    EXPECT_TRUE(d.dosForm);
    EXPECT_EQ(d.stored, c.stored);
  }
  // A host path below the drive's root gets the DOS form too.
  ResolvedDir host = ResolveDir(root_.Join("BBS/NODES"), 66);
  EXPECT_EQ(host.stored, "C:\\BBS\\NODES");
  EXPECT_EQ(host.host, root_.Join("BBS/NODES"));
  // The stored form has no final separator; it is added only on request.
  EXPECT_EQ(WithTrailingSeparator(host), "C:\\BBS\\NODES\\");
}

TEST_F(PathsTest, UnmappedStartDirectoryGivesTheHostPathAndAWarning) {
  // The limit is generous because the host path includes the scratch directory, whose length
  // depends on the machine.
  ResolvedDir d = ResolveDir("TEXT", 200);
  EXPECT_EQ(d.problem, DirProblem::kNone);
  EXPECT_FALSE(d.dosForm);
  EXPECT_EQ(d.stored, root_.Join("BBS/TEXT"));
  EXPECT_EQ(WithTrailingSeparator(d), root_.Join("BBS/TEXT/"));
  EXPECT_NE(HostPathWarning(d).find("DOS nodes cannot use it"), std::string::npos);
}

TEST_F(PathsTest, RefusedNeverCut) {
  ::setenv("VNTX_DRIVE_C", root_.path().c_str(), 1);
  // 3 + 60 + 1 + 10 makes 74 characters against a limit of 66. The refused path is still reported
  // in full, not cut to fit.
  std::string longName = "C:\\" + std::string(60, 'X') + "\\" + std::string(10, 'Y');
  ResolvedDir tooLong = ResolveDir(longName, 66);
  EXPECT_EQ(tooLong.problem, DirProblem::kTooLong);
  EXPECT_EQ(tooLong.stored.size(), 74u);
  EXPECT_NE(ProblemText(tooLong, "TextPath").find("too long"), std::string::npos);
  // Exactly the field's length fits; the separator counts when kept.
  std::string fits = "C:\\" + std::string(63, 'Z');
  // 3 + 63 is exactly 66. With the third argument set the separator counts too, which makes 67.
  EXPECT_EQ(ResolveDir(fits, 66).problem, DirProblem::kNone);
  EXPECT_EQ(ResolveDir(fits, 66, true).problem, DirProblem::kTooLong);

  EXPECT_EQ(ResolveDir("", 66).problem, DirProblem::kEmpty);
  EXPECT_EQ(ResolveDir("   ", 66).problem, DirProblem::kEmpty);
  // Only C is mapped, and the message has to name the variable that is missing for D.
  ResolvedDir noDrive = ResolveDir("D:\\TEXT", 66);
  EXPECT_EQ(noDrive.problem, DirProblem::kNoDrive);
  EXPECT_NE(ProblemText(noDrive, "TextPath").find("VNTX_DRIVE_D"), std::string::npos);
}

}  // namespace
}  // namespace vntx::install
