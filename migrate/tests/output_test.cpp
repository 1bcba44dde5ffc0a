// Switching a plan into the output directory: all or nothing.
#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>

#include "migrate/output.h"
#include "platform/fileio.h"
#include "support/tempdir.h"

namespace vntx::migrate {
namespace {

using vntx::testing::TakeSnapshot;
using vntx::testing::TempDir;

// Commits small plans into temporary directories and checks which files are replaced, kept or left
// alone. SmallPlan holds two files and a user count of 2; CommitPlan uses that count to judge or
// create LASTREAD.BBS, which the plan doesn't contain. The tests compare directory snapshots taken
// before and after, so a stray work file would show up as well.
Plan SmallPlan() {
  Plan p;
  p.Add("CONFIG.BBS").assign(9711, 1);
  p.Add("USERS.BBS").assign(2 * 158, 2);
  p.users = 2;
  return p;
}

TEST(Output, LastReadStaysOnlyWithOneRecordPerUser) {
  struct Case {
    std::size_t oldSize;  // bytes of the LASTREAD.BBS there, or none
    bool exists;
    std::size_t newSize;
    bool kept;
  } cases[] = {{800, true, 800, true}, {400, true, 800, false}, {801, true, 800, false}, {0, false, 800, false}};
  for (const auto& c : cases) {
    TempDir dir;
    std::string old(c.oldSize, 'x');
    if (c.exists) dir.Write("LASTREAD.BBS", old);
    CommitPlan(SmallPlan(), dir.path(), {});
    std::string now = dir.Read("LASTREAD.BBS");
    EXPECT_EQ(now.size(), c.newSize) << c.oldSize;
    EXPECT_EQ(now == old, c.kept) << c.oldSize;
    if (!c.kept) {
      EXPECT_EQ(now, std::string(c.newSize, '\0'));
    }
  }
}

TEST(Output, NamesInAnotherCaseAreReplacedNotDoubled) {
  TempDir dir;
  dir.Write("config.bbs", "old");
  CommitPlan(SmallPlan(), dir.path(), {});
  auto s = TakeSnapshot(dir.path());
  EXPECT_EQ(s.count("CONFIG.BBS"), 0u);
  // The new contents go under the name already on disk, so a case-sensitive file system doesn't
  // end up with two configurations.
  EXPECT_EQ(s["config.bbs"].size(), 9711u);
}

TEST(Output, UsersOldIsKeptAndNeverReplaced) {
  TempDir dir;
  dir.Write("USERS.BBS", "original users");
  CommitOptions keep;
  keep.keepUsersAsOld = true;
  CommitPlan(SmallPlan(), dir.path(), keep);
  EXPECT_EQ(dir.Read("USERS.OLD"), "original users");
  EXPECT_EQ(dir.Read("USERS.BBS").size(), 316u);
  auto before = TakeSnapshot(dir.path());
  // USERS.OLD now exists, so the second commit has to throw before it touches anything; otherwise
  // the converted users would replace the original ones.
  EXPECT_THROW(CommitPlan(SmallPlan(), dir.path(), keep), DosError);
  EXPECT_EQ(TakeSnapshot(dir.path()), before);
}

// A Ctrl-C that arrives while the files are written leaves none of them.
TEST(Output, InterruptBeforeTheSwitchWritesNothing) {
  TempDir dir;
  dir.Write("CONFIG.BBS", "old");
  auto before = TakeSnapshot(dir.path());
  sigset_t set, old;
  sigemptyset(&set);
  sigaddset(&set, SIGINT);
  // Blocking comes before raise, so the signal stays pending and doesn't end the test program.
  // CommitPlan has to notice it in that state and return normally.
  sigprocmask(SIG_BLOCK, &set, &old);
  raise(SIGINT);
  CommitPlan(SmallPlan(), dir.path(), {});
  EXPECT_EQ(TakeSnapshot(dir.path()), before);
  timespec zero{0, 0};
  // Takes the pending signal off with no waiting. This has to happen before the old mask returns,
  // or SIGINT would be delivered then.
  EXPECT_EQ(sigtimedwait(&set, nullptr, &zero), SIGINT);
  sigprocmask(SIG_SETMASK, &old, nullptr);
}

TEST(Output, FilesToReplaceNamesWhatIsThere) {
  TempDir dir;
  dir.Write("nameidx.bbs", "");
  dir.Write("CONFIG.BBS", "");
  auto found = FilesToReplace(dir.path(), {"CONFIG.BBS", "NAMEIDX.BBS", "BOARDS.BBS"});
  ASSERT_EQ(found.size(), 2u);
  // Results follow the order of the names asked for, with the spelling found on disk. Empty files
  // count as present, and BOARDS.BBS, which isn't there, is left out.
  EXPECT_EQ(found[0], dir.path() + "/CONFIG.BBS");
  EXPECT_EQ(found[1], dir.path() + "/nameidx.bbs");
}

}  // namespace
}  // namespace vntx::migrate
