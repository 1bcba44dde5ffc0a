// VNTXUSER in a real terminal (tmux) on the sample system.
#include <gtest/gtest.h>

#include "platform/fileio.h"
#include "records/namekey.h"
#include "records/userbase.h"
#include "tempdir.h"
#include "tmuxsession.h"

namespace vntx::useredit {
namespace {

using testing::TempDir;
using testing::TmuxSession;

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
  std::string Command(const std::string& args = "") {
    return "VNTX_NOW='2026-12-16 10:00' TERM=xterm-256color " + std::string(VNTX_BIN_DIR) + "/VNTXUSER " + args;
  }
  template <class Rec>
  Rec Record(const std::string& file, int n) {
    RecordFile<Rec> f(File::Open(dir_ / file, OpenMode::kRead));
    return f.Read(n);
  }
  TempDir dir_;
};

TEST_F(EndToEnd, PageThroughUsersAndLeave) {
  TmuxSession t(dir_.path(), Command());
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
  t.Keys("Right");
  ASSERT_TRUE(t.WaitFor("User #    0/")) << t.Screen();
  t.Keys("F10");
  ASSERT_TRUE(t.WaitFor("EXITED 0")) << t.Screen();
  EXPECT_NE(t.Screen().find("VNTXUSER 1.17"), std::string::npos);
}

TEST_F(EndToEnd, AltDMarksTheUserDeletedOnDisk) {
  TmuxSession t(dir_.path(), Command("2"));
  ASSERT_TRUE(t.WaitFor("User #    2/")) << t.Screen();
  bool before = Record<UserRecord>("USERS.BBS", 2).IsDeleted();
  t.Keys("M-d");
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (Record<UserRecord>("USERS.BBS", 2).IsDeleted() == before && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_NE(Record<UserRecord>("USERS.BBS", 2).IsDeleted(), before);
  t.Keys("Escape");
  ASSERT_TRUE(t.WaitFor("EXITED 0")) << t.Screen();
}

}  // namespace
}  // namespace vntx::useredit
