// Whole runs in-process: results on disk, messages, errorlevels.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "base_fixture.h"
#include "fake_screen.h"
#include "platform/doserror.h"
#include "platform/freememory.h"
#include "records/userbase_txn.h"
#include "reference_sort.h"
#include "sorter/lineup.h"

namespace vntx::lineup {
namespace {

using vntx::testing::Bytes;
using vntx::testing::ReadBytes;
using vntx::testing::TakeSnapshot;
using vntx::testing::TempDir;
using vntx::testing::WriteBytes;
namespace tb = testbase;

// Runs the sorter in-process on a user base in a temporary directory and checks the files, the
// recorded screen and the returned level. A typical test writes a base, calls Run, then compares
// the disk with the old base rearranged by the reference sort, or with a snapshot where nothing
// may change. Directory and screen are new for each test. The derived fixtures add a table of
// early exits and the countdown shown when a side file is missing.
class LineupRun : public ::testing::Test {
 protected:
  // The override outlives the fixture object; left set, it would limit the memory of the tests
  // that follow.
  void TearDown() override { SetFreeMemoryForTests(std::nullopt); }
  int Run(std::vector<std::string> args, std::optional<std::string> cfg = std::nullopt) {
    RunSettings run;
    run.args = std::move(args);
    run.systemDir = dir.path() + "/";
    run.configText = std::move(cfg);
    return RunLineup(run, screen);
  }
  TempDir dir;
  FakeScreen screen;
};

const SortSpec kSecLastFirst = {{SortKey::kSecurity, true}, {SortKey::kLast, false}, {SortKey::kFirst, false}};

TEST_F(LineupRun, SortsAllFourFilesInStep) {
  auto old = tb::MakeBase(700);
  tb::WriteBase(dir.path(), old);
  ASSERT_EQ(Run({"SEC-", "LAST+", "FIRST+"}), level::kSaved);
  // The expected order comes from the users kept in memory, since the run has already rewritten
  // the files.
  auto order = reference::ComputeOrder(old.users, kSecLastFirst, SysopRule{});
  auto now = tb::ReadBase(dir.path());
  EXPECT_TRUE(tb::SameBase(now, tb::Expected(old, order)));
  EXPECT_EQ(tb::Inconsistency(now), "");
  EXPECT_EQ(now.users[0], old.users[0]);  // the first user is the sysop
  EXPECT_TRUE(screen.Has("\xFE Saving user base information - DO NOT INTERRUPT!"));
  EXPECT_TRUE(screen.Has("  \xF9 LASTREAD.BBS"));
  EXPECT_FALSE(vntx::testing::Exists(dir / "USERBASE.TXN"));
}

TEST_F(LineupRun, SlowLastReadPathGivesTheSameFiles) {
  auto old = tb::MakeBase(500, 7);
  tb::WriteBase(dir.path(), old);
  // Room for the user records but not for all LASTREAD records at once.
  SetFreeMemoryForTests(500 * 300);
  ASSERT_EQ(Run({"CALLS-", "CITY"}), level::kSaved);
  EXPECT_TRUE(screen.Has("  \xF9 LASTREAD.BBS (Slow)"));
  auto order = reference::ComputeOrder(old.users, {{SortKey::kCalls, true}, {SortKey::kCity, false}}, SysopRule{});
  EXPECT_TRUE(tb::SameBase(tb::ReadBase(dir.path()), tb::Expected(old, order)));
}

TEST_F(LineupRun, SysopsFromTheConfigurationComeFirst) {
  auto old = tb::MakeBase(200, 3);
  tb::WriteBase(dir.path(), old);
  std::string cfg = "; sysops\n  SYSOPSEC 30\nSYSOPNAME " + old.users[150].Name() + "\nSORTBY LAST FIRST\n";
  ASSERT_EQ(Run({}, cfg), level::kSaved);
  SysopRule rule{{ArgUpper(old.users[150].Name())}, {30}};
  auto order = reference::ComputeOrder(old.users, {{SortKey::kLast, false}, {SortKey::kFirst, false}}, rule);
  EXPECT_TRUE(tb::SameBase(tb::ReadBase(dir.path()), tb::Expected(old, order)));
  auto now = tb::ReadBase(dir.path());
  EXPECT_TRUE(now.users[0].Security() == 30 || now.users[0].Name() == old.users[150].Name());
}

TEST_F(LineupRun, NothingMovesNothingIsRewritten) {
  auto old = tb::MakeBase(50);
  tb::WriteBase(dir.path(), old);
  // The first run puts the base in order. SEC- exchanges ties, and the ascending LAST and FIRST
  // passes must bring them back for the second run to find nothing to move.
  ASSERT_EQ(Run({"SEC-", "LAST+", "FIRST+"}), level::kSaved);
  struct stat before[4], after[4];
  const char* names[] = {"USERS.BBS", "VUSERS.BBS", "NAMEIDX.BBS", "LASTREAD.BBS"};
  for (int i = 0; i < 4; ++i) stat((dir / names[i]).c_str(), &before[i]);
  ASSERT_EQ(Run({"SEC-", "LAST+", "FIRST+"}), level::kSaved);
  for (int i = 0; i < 4; ++i) {
    stat((dir / names[i]).c_str(), &after[i]);
    // A new file renamed into place would have another inode even with the same contents, so this
    // catches a needless rewrite.
    EXPECT_EQ(before[i].st_ino, after[i].st_ino) << names[i] << " was replaced";
  }
}

TEST_F(LineupRun, OnlyBackPointersChangeInVusers) {
  auto old = tb::MakeBase(300, 5);
  tb::WriteBase(dir.path(), old);
  Bytes before = ReadBytes(dir / "VUSERS.BBS");
  ASSERT_EQ(Run({"CITY-"}), level::kSaved);
  Bytes after = ReadBytes(dir / "VUSERS.BBS");
  ASSERT_EQ(before.size(), after.size());
  for (std::size_t i = 0; i < before.size(); ++i) {
    // Offset within the record. VUSERS records keep their places, and just the two bytes at 172
    // and 173, which hold the back pointer, may differ.
    auto off = i % UserExtRecord::kSize;
    if (off != 172 && off != 173) {
      ASSERT_EQ(before[i], after[i]) << "byte " << i;
    }
  }
}

TEST_F(LineupRun, TailBytesAndExtraRecordsStay) {
  auto old = tb::MakeBase(40, 9);
  tb::WriteBase(dir.path(), old);
  Bytes users = ReadBytes(dir / "USERS.BBS");
  // Three bytes do not make a user, so they are not sorted and have to remain at the very end.
  users.insert(users.end(), {1, 2, 3});  // a broken last record
  WriteBytes(dir / "USERS.BBS", users);
  Bytes lastRead = ReadBytes(dir / "LASTREAD.BBS");
  // A LASTREAD file longer than the base is accepted; a shorter one is refused, as the next test
  // shows.
  lastRead.insert(lastRead.end(), 400, 0xAB);  // one record more than users
  WriteBytes(dir / "LASTREAD.BBS", lastRead);
  ASSERT_EQ(Run({"LAST"}), level::kSaved);
  Bytes u = ReadBytes(dir / "USERS.BBS");
  ASSERT_EQ(u.size(), users.size());
  EXPECT_EQ(Bytes(u.end() - 3, u.end()), (Bytes{1, 2, 3}));
  Bytes l = ReadBytes(dir / "LASTREAD.BBS");
  ASSERT_EQ(l.size(), lastRead.size());
  EXPECT_EQ(Bytes(l.end() - 400, l.end()), Bytes(400, 0xAB));
}

TEST_F(LineupRun, ShortSideFileCountsAsUnopenable) {
  auto old = tb::MakeBase(30);
  tb::WriteBase(dir.path(), old);
  Bytes lastRead = ReadBytes(dir / "LASTREAD.BBS");
  // One record of 400 bytes too few for the 30 users. The file exists and could be opened, but it
  // is reported as if it could not.
  lastRead.resize(lastRead.size() - 400);
  WriteBytes(dir / "LASTREAD.BBS", lastRead);
  auto snap = TakeSnapshot(dir.path());
  // STOPIFERROR ends the run before anything is written, so the second run below starts from the
  // same base.
  EXPECT_EQ(Run({"LAST"}, "STOPIFERROR\n"), level::kSideFileStop);
  EXPECT_TRUE(screen.Has("\xFE Note: Cannot open LASTREAD.BBS."));
  EXPECT_TRUE(screen.Has("     -> Last read pointers in message areas will NOT be sorted."));
  EXPECT_EQ(TakeSnapshot(dir.path()), snap);
  // Without STOPIFERROR plain output waits for nobody and sorts the rest.
  FakeScreen again;
  RunSettings run;
  run.args = {"LAST"};
  run.systemDir = dir.path() + "/";
  EXPECT_EQ(RunLineup(run, again), level::kSaved);
  EXPECT_EQ(ReadBytes(dir / "LASTREAD.BBS"), lastRead);
  EXPECT_NE(ReadBytes(dir / "USERS.BBS"), snap["USERS.BBS"]);
}

TEST_F(LineupRun, MissingVusersLeavesPointersAlone) {
  auto old = tb::MakeBase(60);
  tb::WriteBase(dir.path(), old);
  std::remove((dir / "VUSERS.BBS").c_str());
  ASSERT_EQ(Run({"LAST"}), level::kSaved);
  EXPECT_TRUE(screen.Has("\xFE Note: Cannot open VUSERS.BBS."));
  EXPECT_TRUE(screen.Has("     -> User pointers in USERS.BBS & VUSERS.BBS will NOT be changed."));
  EXPECT_FALSE(vntx::testing::Exists(dir / "VUSERS.BBS"));
}

// One row for each early exit. The line must equal a complete finished line, since Has does not
// search within lines.
struct LevelCase {
  const char* what;
  std::vector<std::string> args;
  std::optional<std::string> cfg;
  int users;  // -1: no USERS.BBS, -2: USERS.BBS is a directory
  int level;
  const char* line;
};

class LineupLevels : public LineupRun, public ::testing::WithParamInterface<LevelCase> {};

TEST_P(LineupLevels, EndsWithItsLevelAndTouchesNothing) {
  const auto& c = GetParam();
  if (c.users >= 0) tb::WriteBase(dir.path(), tb::MakeBase(static_cast<std::size_t>(c.users)));
  if (c.users == -2) mkdir((dir / "USERS.BBS").c_str(), 0755);
  // Taken after the base is written and before the run, so the comparison shows the run's changes
  // alone.
  auto snap = TakeSnapshot(dir.path());
  EXPECT_EQ(Run(c.args, c.cfg), c.level);
  EXPECT_TRUE(screen.Has(c.line)) << screen.All();
  EXPECT_EQ(TakeSnapshot(dir.path()), snap);
  // Begin and End have to pair up on the early exits too.
  EXPECT_EQ(screen.ends, screen.begins);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LineupLevels,
    ::testing::Values(
        LevelCase{"help", {"LAST", "/?"}, {}, 5, level::kUsage, "\xFE Usage: LINEUP [<option><method> ...]"},
        LevelCase{"no keys anywhere", {}, "SORTBY last\n", 5, level::kUsage, "\xFE Usage: LINEUP [<option><method> ...]"},
        LevelCase{"nothing identified", {"XYZ"}, {}, 5, level::kNoKey, "\xFE Sorting by: Nothing!"},
        LevelCase{"no USERS.BBS", {"LAST"}, {}, -1, level::kUsersUnopenable, "\xFE Critical error:"},
        // A directory is no file in use: it is named for what it is.
        LevelCase{"USERS.BBS refused", {"LAST"}, {}, -2, level::kUsersUnopenable,
                  "  USERS.BBS is not a regular file! Nothing was changed."},
        LevelCase{"empty base", {"LAST"}, {}, 0, level::kNoUsers,
                  "\xFE USERS.BBS holds no users; there is nothing to sort."},
        LevelCase{"too many users", {"LAST"}, {}, 32768, level::kNoMemory,
                  "  Too many users (32768) to sort, at most 32767! Nothing was changed."}),
    [](const auto& param) {
      std::string n = param.param.what;
      // googletest allows just letters, digits and underscores in these names: "no USERS.BBS"
      // becomes no_USERS_BBS. The cast matters because isalnum is undefined for negative values
      // other than EOF.
      for (auto& ch : n)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return n;
    });

TEST_F(LineupRun, NotEnoughMemoryClosesAndEnds) {
  tb::WriteBase(dir.path(), tb::MakeBase(100));
  auto snap = TakeSnapshot(dir.path());
  // One record short: 100 users at 158 bytes take 15800 bytes, and 15642 are free. 15800 / 1024 is
  // 15.4, reported as 15KB.
  SetFreeMemoryForTests(158 * 99);
  EXPECT_EQ(Run({"LAST"}), level::kNoMemory);
  EXPECT_TRUE(screen.Has("\xFE Critical error:"));
  EXPECT_TRUE(screen.Has("  Not enough memory (15KB) to sort users!"));
  EXPECT_EQ(TakeSnapshot(dir.path()), snap);
}

TEST_F(LineupRun, CannotOpenUsersNamesThePath) {
  EXPECT_EQ(Run({"LAST"}), level::kUsersUnopenable);
  // Guards the size() - 2 below, which would wrap round with fewer lines.
  ASSERT_GE(screen.pieces.size(), 2u);
  auto critical = screen.pieces[screen.pieces.size() - 2];
  EXPECT_EQ(critical[0].attr, attr::kBlinkRed);
  EXPECT_EQ(critical.back().attr, attr::kLightRed);
  EXPECT_EQ(screen.lines.back(), "  Cannot open " + dir.path() + "/USERS.BBS!");
}

// A missing directory has to end like a missing file, with a level returned and no DosError
// thrown.
TEST_F(LineupRun, MissingSystemDirectoryIsAnUnopenableUsersFile) {
  RunSettings run;
  run.args = {"LAST"};
  run.systemDir = dir.path() + "/missing/";
  EXPECT_EQ(RunLineup(run, screen), level::kUsersUnopenable);
  EXPECT_EQ(screen.lines.back(), "  Cannot open " + dir.path() + "/missing/USERS.BBS!");
}

TEST_F(LineupRun, FinishesAnInterruptedRunFirst) {
  auto old = tb::MakeBase(30);
  tb::WriteBase(dir.path(), old);
  // No USERBASE.TXN lies beside it, so recovery rolls back and removes the work file; the
  // requested sort then goes on in the same run.
  WriteBytes(dir / "VTXN0.$$$", Bytes(100, 1));  // work file of a run killed before its commit
  ASSERT_EQ(Run({"LAST"}), level::kSaved);
  EXPECT_TRUE(screen.Has(std::string("\xFE ") + std::string(RecoveryNote(RecoveryResult::kRolledBack))));
  EXPECT_FALSE(vntx::testing::Exists(dir / "VTXN0.$$$"));
}

TEST_F(LineupRun, ListsTheKeysAndUnknownArguments) {
  tb::WriteBase(dir.path(), tb::MakeBase(10));
  // The unknown word is reported and skipped, so the numbering starts with the second argument.
  // Letter case does not matter, and only a trailing sign sets the direction: the hyphen inside
  // dl-kbytes belongs to the name.
  ASSERT_EQ(Run({"xyz", "security-", "dl-kbytes", "Ul-Times+"}), level::kSaved);
  EXPECT_TRUE(screen.Has("\xFE Parameter \"xyz\" not identified!"));
  EXPECT_TRUE(screen.Has("  1) Security Level (Descending)"));
  EXPECT_TRUE(screen.Has("  2) Download Kilobytes (Ascending)"));
  EXPECT_TRUE(screen.Has("  3) Upload Times (Ascending)"));
  EXPECT_TRUE(screen.Has("\xFE Loading the whole user base (10 users) to memory."));
}

// Provokes the question whether to go on: without NAMEIDX.BBS a side file cannot be opened, and
// with terminal set the run waits for a key instead of carrying on at once.
class Countdown : public LineupRun {
 protected:
  void SetUp() override {
    tb::WriteBase(dir.path(), tb::MakeBase(20));
    std::remove((dir / "NAMEIDX.BBS").c_str());
    screen.terminal = true;
  }
};

TEST_F(Countdown, EscapeQuits) {
  // Two waits time out and the third returns Escape, by which time the counter has shown 60, 59
  // and 58.
  screen.keys = {std::nullopt, std::nullopt, kEscape};
  auto snap = TakeSnapshot(dir.path());
  EXPECT_EQ(Run({"LAST"}), level::kSideFileStop);
  EXPECT_EQ(TakeSnapshot(dir.path()), snap);
  std::vector<std::pair<int, std::string>> shown = {{78, "60"}, {78, "59"}, {78, "58"}};
  EXPECT_EQ(std::vector(screen.columnWrites.begin(), screen.columnWrites.begin() + 3), shown);
  EXPECT_TRUE(screen.Has("  in 60 seconds to quit or any other key to continue with sorting.  Seconds:"));
}

TEST_F(Countdown, AnyOtherKeyGoesOn) {
  screen.keys = {'x'};
  EXPECT_EQ(Run({"LAST"}), level::kSaved);
  EXPECT_EQ(screen.waits, 1);
}

TEST_F(Countdown, NoKeyInSixtySecondsGoesOn) {
  // With no scripted keys the sixty waits time out one after another, and silence counts as leave
  // to go on.
  EXPECT_EQ(Run({"LAST"}), level::kSaved);
  EXPECT_EQ(screen.waits, 60);
  bool sawZero = false;
  // The number is padded to two columns, so a 9 written over 10 leaves no stale digit.
  for (const auto& [col, text] : screen.columnWrites) sawZero |= col == 78 && text == " 0";
  EXPECT_TRUE(sawZero);
}

// The terminal is set and could ask, but the configured stop takes precedence. The keyword is
// accepted in lower case.
TEST_F(Countdown, StopIfErrorDoesNotAsk) {
  EXPECT_EQ(Run({"LAST"}, "stopiferror\n"), level::kSideFileStop);
  EXPECT_EQ(screen.waits, 0);
}

TEST(RuntimeErrors, NamedBeforeTheReport) {
  // A journal that cannot be read is a runtime error of the recovery.
  TempDir dir;
  tb::WriteBase(dir.path(), tb::MakeBase(5));
  mkdir((dir / "USERBASE.TXN").c_str(), 0755);
  FakeScreen screen;
  RunSettings run;
  run.args = {"LAST"};
  run.systemDir = dir.path() + "/";
  try {
    // Called directly because Run goes through RunLineup. This variant has to put the error text
    // on the screen and still let the DosError reach its caller.
    RunLineupReportingErrors(run, screen);
    FAIL() << "no runtime error";
  } catch (const DosError& e) {
    EXPECT_EQ(screen.lines.back(), std::string(DosErrorText(e.code())));
  }
}

}  // namespace
}  // namespace vntx::lineup
