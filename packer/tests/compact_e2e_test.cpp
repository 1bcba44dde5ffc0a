// The real COMPACT executable on real directories: the sample system, exit
// codes, and runs killed at every step of their work.
#include <sys/stat.h>
#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <fstream>

#include "packer/tests/base.h"
#include "records/userbase_txn.h"
#include "support/process.h"
#include "tools/mksample/mksample.h"

namespace vntx {
namespace {

using testing::Bytes;
using testing::CheckUserBase;
using testing::ReadBytes;
using testing::Snapshot;
using testing::TakeSnapshot;
using testing::TempDir;

namespace fs = std::filesystem;

// Sanitizer builds run the same cases on smaller bases.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

using Result = testing::ProgramResult;
using testing::Bin;

// Runs a program in `dir` with extra environment settings, at a fixed
// "now". With killAfterMs >= 0 the program is killed with SIGKILL after
// that time.
Result Exec(const std::vector<std::string>& argv, const std::string& dir,
            const std::vector<std::string>& env = {}, int killAfterMs = -1) {
  testing::ProgramOptions o;
  o.env = {"VNTX_NOW=2026-12-16 10:00"};
  o.env.insert(o.env.end(), env.begin(), env.end());
  o.killAfterMs = killAfterMs;
  o.collectErrors = true;  // the runtime error report too
  return testing::RunProgram(argv, dir, o);
}

// The whole state a run may change: the files of the directory and the
// info files.
Snapshot State(const std::string& dir) {
  Snapshot s = TakeSnapshot(dir);
  if (fs::exists(dir + "/USERINFO"))
    for (auto& [name, bytes] : TakeSnapshot(dir + "/USERINFO")) s["USERINFO/" + name] = bytes;
  return s;
}

std::string Describe(const Snapshot& a, const Snapshot& b) { return testing::DescribeDifferences(a, b); }

TEST(CompactProgram, PacksTheSampleSystem) {
  TempDir root;
  std::string dir = root / "sample";
  Result mk = Exec({Bin("MKSAMPLE"), dir}, root.path());
  ASSERT_EQ(mk.code, 0) << mk.out;
  Snapshot before = State(dir);
  Result r = Exec({Bin("COMPACT"), "-B"}, dir);
  ASSERT_EQ(r.code, 0) << r.out;
  EXPECT_EQ(r.out.rfind("COMPACT v1.0", 0), 0u);
  EXPECT_NE(r.out.find("Making backups...\n"), std::string::npos);
  EXPECT_NE(r.out.find("Deleted 1 user(s).\n"), std::string::npos);
  Snapshot after = State(dir);
  EXPECT_EQ(after["USERS.BAK"], before["USERS.BBS"]);
  EXPECT_EQ(after["VUSERS.BAK"], before["VUSERS.BBS"]);
  EXPECT_EQ(after["LASTREAD.BAK"], before["LASTREAD.BBS"]);
  EXPECT_EQ(CheckUserBase(dir), "");
  EXPECT_EQ(after["USERS.BBS"].size(), before["USERS.BBS"].size() - 158);
  EXPECT_EQ(after["VUSERS.BBS"].size(), before["VUSERS.BBS"].size() - 2 * 684);  // Dexter's and the orphan
  EXPECT_FALSE(fs::exists(dir + "/USERINFO/" + UserInfoFileName("Dexter Deleted")));
  EXPECT_TRUE(fs::exists(dir + "/USERINFO/" + UserInfoFileName("Ari Malli")));
  // A second run finds nothing more to remove.
  Result again = Exec({Bin("COMPACT")}, dir);
  EXPECT_EQ(again.code, 0);
  EXPECT_NE(again.out.find("Deleted 0 user(s).\n"), std::string::npos);
}

TEST(CompactProgram, ExitCodes) {
  TempDir root;
  std::string dir = root / "sys";
  fs::create_directories(dir);
  Result help = Exec({Bin("COMPACT"), "/?"}, dir);
  EXPECT_EQ(help.code, 1);
  EXPECT_NE(help.out.find("Compact Help"), std::string::npos);
  Result missing = Exec({Bin("COMPACT")}, dir);
  EXPECT_EQ(missing.code, 1);
  EXPECT_NE(missing.out.find("Error: USERS.BBS not found."), std::string::npos);
}

// A directory where a backup goes is refused before anything changes,
// with its own name; a FIFO in place of a user file is never waited on.
TEST(CompactProgram, TargetsAndFilesThatAreNotRegularFiles) {
  TempDir root;
  std::string dir = root / "sample";
  ASSERT_EQ(Exec({Bin("MKSAMPLE"), dir}, root.path()).code, 0);
  fs::create_directory(dir + "/VUSERS.BAK");
  Snapshot before = State(dir);
  Result r = Exec({Bin("COMPACT"), "-B"}, dir);
  EXPECT_NE(r.code, 0);
  EXPECT_EQ(State(dir), before);
  EXPECT_NE(r.out.find("VUSERS.BAK is not a regular file; nothing was changed"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("VTXN"), std::string::npos) << r.out;
  fs::remove(dir + "/VUSERS.BAK");
  EXPECT_EQ(Exec({Bin("COMPACT"), "-B"}, dir).code, 0);

  fs::remove(dir + "/VUSERS.BBS");
  ASSERT_EQ(::mkfifo((dir + "/VUSERS.BBS").c_str(), 0666), 0);
  r = Exec({Bin("COMPACT")}, dir);
  EXPECT_NE(r.code, 0);
  EXPECT_NE(r.out.find("VUSERS.BBS is not a regular file"), std::string::npos) << r.out;
}

// ---- interrupted runs ----

class KilledRuns : public ::testing::Test {
 protected:
  void SetUp() override {
    mksample::GeneratedOptions o;
    o.users = kSanitized ? 600 : 1100;  // more than one read chunk per file
    o.deletedPercent = 10;
    mksample::WriteGeneratedUserBase(base_ / "base", o);
  }
  // A fresh copy of the base in work/.
  std::string Fresh() {
    std::string work = base_ / "work";
    fs::remove_all(work);
    fs::copy(base_ / "base", work, fs::copy_options::recursive);
    // Paths inside VCONFIG.BBS name the base directory; point them here.
    ExtConfig x;
    EXPECT_EQ(LoadSingleRecord(work + "/VCONFIG.BBS", x), LoadResult::kOk);
    x.SetUserInfoPath(work + "/USERINFO");
    testing::WriteBytes(work + "/VCONFIG.BBS", Bytes(x.raw.begin(), x.raw.end()));
    return work;
  }
  // Kills COMPACT at every checkpoint in turn; after each kill the files
  // must be, after recovery, exactly as before the run or as after it.
  void KillEverywhere(const std::vector<std::string>& args, bool rerun) {
    std::string work = Fresh();
    Snapshot before = State(work);
    std::vector<std::string> argv = {Bin("COMPACT")};
    argv.insert(argv.end(), args.begin(), args.end());
    Result full = Exec(argv, work);
    ASSERT_EQ(full.code, 0) << full.out;
    Snapshot after = State(work);
    ASSERT_NE(before, after);
    int sawBefore = 0, sawAfter = 0;
    for (int k = 1; k < 500; ++k) {
      work = Fresh();
      Result r = Exec(argv, work, {"VNTX_TXN_KILL_AT=" + std::to_string(k)});
      if (r.exited) {
        EXPECT_EQ(r.code, 0) << r.out;
        EXPECT_EQ(State(work), after);
        break;
      }
      ASSERT_EQ(r.signal, SIGKILL) << "checkpoint " << k;
      if (rerun) {
        // The next run of the program itself must find a sound base and
        // finish the job.
        bool finished = State(work) == after;
        Result next = Exec(argv, work);
        ASSERT_EQ(next.code, 0) << next.out;
        if (!finished) {
          EXPECT_NE(next.out.find("Note: an interrupted run"), std::string::npos) << "checkpoint " << k;
        }
        EXPECT_EQ(State(work), after) << "checkpoint " << k << ":" << Describe(State(work), after);
        continue;
      }
      RecoveryResult rec = RecoverUserBase(work);
      Snapshot now = State(work);
      if (now == before) {
        ++sawBefore;
        EXPECT_NE(rec, RecoveryResult::kRolledForward) << k;
      } else {
        ++sawAfter;
        EXPECT_EQ(now, after) << "checkpoint " << k << ":" << Describe(now, after);
        EXPECT_NE(rec, RecoveryResult::kRolledBack) << k;  // clean when killed after the last step
      }
      EXPECT_EQ(CheckUserBase(work), "") << "checkpoint " << k;
    }
    if (!rerun) {
      EXPECT_GT(sawBefore, 5);
      EXPECT_GT(sawAfter, 2);
    }
  }
  TempDir base_;
};

TEST_F(KilledRuns, InPlace) { KillEverywhere({}, false); }
TEST_F(KilledRuns, WithBackups) { KillEverywhere({"-B"}, false); }
TEST_F(KilledRuns, WithBackupsRemovedAndKillDays) { KillEverywhere({"-B", "-R", "-D400"}, false); }
TEST_F(KilledRuns, NextRunFinishesTheJob) { KillEverywhere({}, true); }

// A few real kill -9 at moments the program does not choose.
TEST(CompactProgram, RealKillsLeaveBeforeOrAfter) {
  TempDir root;
  mksample::GeneratedOptions o;
  o.users = kSanitized ? 3000 : 8000;
  mksample::WriteGeneratedUserBase(root / "base", o);
  std::string work = root / "work";
  auto fresh = [&] {
    fs::remove_all(work);
    fs::copy(root / "base", work, fs::copy_options::recursive);
    ExtConfig x;
    LoadSingleRecord(work + "/VCONFIG.BBS", x);
    x.SetUserInfoPath(work + "/USERINFO");
    testing::WriteBytes(work + "/VCONFIG.BBS", Bytes(x.raw.begin(), x.raw.end()));
  };
  for (const char* flag : {"-B", "-R"}) {
    fresh();
    Snapshot before = State(work);
    ASSERT_EQ(Exec({Bin("COMPACT"), flag}, work).code, 0);
    Snapshot after = State(work);
    for (int delay : {0, 10, 30, 80}) {
      fresh();
      Result r = Exec({Bin("COMPACT"), flag}, work, {}, delay);
      RecoverUserBase(work);
      Snapshot now = State(work);
      EXPECT_TRUE(now == before || now == after) << flag << " killed after " << delay << " ms (exited " << r.exited
                                                 << "):" << Describe(now, after);
      EXPECT_EQ(CheckUserBase(work), "");
    }
  }
}

}  // namespace
}  // namespace vntx
