#include "records/userbase_txn.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>

#include "support/tempdir.h"
#include "records/userbase.h"

namespace vntx {
namespace {

using testing::Bytes;
using testing::ReadBytes;
using testing::Snapshot;
using testing::TakeSnapshot;
using testing::TempDir;
using testing::WriteBytes;

Bytes Fill(std::size_t n, unsigned char v) { return Bytes(n, v); }

// A before state: two user files, an old backup, an info file elsewhere.
struct Fixture {
  TempDir dir;
  TempDir info;
  Fixture() {
    WriteBytes(dir / "USERS.BBS", Fill(158 * 3, 'u'));
    WriteBytes(dir / "LASTREAD.BBS", Fill(400 * 3, 'l'));
    WriteBytes(dir / "LASTREAD.BAK", Fill(10, 'b'));
    ::chmod((dir / "USERS.BBS").c_str(), 0640);
    WriteBytes(info / "5C7CFCB7.inf", Fill(5, 'i'));
  }
  // The whole run: new USERS.BBS and LASTREAD.BBS, the old USERS.BBS kept
  // as USERS.BAK, LASTREAD.BAK removed, the info file removed.
  void Run() {
    UserBaseTxn txn(dir.path());
    StagedFile& u = txn.Stage(kUsersFile);
    Bytes nu = Fill(158 * 2, 'U');
    for (int i = 0; i < 2; ++i) u.Write(nu.data() + i * 158, 158);
    StagedFile& l = txn.Stage(kLastReadFile);
    File old = File::Open(dir / "LASTREAD.BBS", OpenMode::kRead);
    l.CopyFrom(old, 400, 800);
    unsigned char x = 'X';
    l.PatchAt(0, &x, 1);
    txn.KeepAs(kUsersFile, "USERS.BAK");
    txn.Remove("LASTREAD.BAK");
    txn.RemoveHostFile(info / "5C7CFCB7.inf");
    txn.Commit();
  }
};

Snapshot Expected(const Snapshot& before) {
  Snapshot s = before;
  s["USERS.BAK"] = s["USERS.BBS"];
  s["USERS.BBS"] = Fill(158 * 2, 'U');
  Bytes l = Fill(800, 'l');
  l[0] = 'X';
  s["LASTREAD.BBS"] = l;
  s.erase("LASTREAD.BAK");
  return s;
}

TEST(UserBaseTxn, CommitMakesEveryChangeAndKeepsTheMode) {
  Fixture f;
  Snapshot before = TakeSnapshot(f.dir.path());
  f.Run();
  EXPECT_EQ(TakeSnapshot(f.dir.path()), Expected(before));
  EXPECT_FALSE(testing::Exists(f.info / "5C7CFCB7.inf"));
  struct stat st {};
  ASSERT_EQ(::stat((f.dir / "USERS.BBS").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  ASSERT_EQ(::stat((f.dir / "USERS.BAK").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);  // the old file itself
  EXPECT_EQ(RecoverUserBase(f.dir.path()), RecoveryResult::kClean);
}

TEST(UserBaseTxn, WithoutCommitNothingChanges) {
  Fixture f;
  Snapshot before = TakeSnapshot(f.dir.path());
  {
    UserBaseTxn txn(f.dir.path());
    txn.Stage(kUsersFile).Write("abc", 3);
    txn.KeepAs(kUsersFile, "USERS.BAK");
    txn.Remove("LASTREAD.BAK");
  }
  EXPECT_EQ(TakeSnapshot(f.dir.path()), before);
}

TEST(UserBaseTxn, ANameMayBeUsedOnce) {
  Fixture f;
  UserBaseTxn txn(f.dir.path());
  txn.Stage(kUsersFile);
  EXPECT_THROW(txn.Remove(kUsersFile), std::logic_error);
  EXPECT_THROW(txn.Stage("VTXN7.$$$"), std::logic_error);
}

// Kills a child at checkpoint k of the run; true when the run finished.
bool RunKilledAt(Fixture& f, long k) {
  pid_t pid = ::fork();
  if (pid == 0) {
    SetTxnKillAtForTests(k);
    f.Run();
    ::_exit(0);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return true;
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "checkpoint " << k;
  return false;
}

TEST(UserBaseTxn, KilledAnywhereRecoversToBeforeOrAfter) {
  int sawBefore = 0, sawAfter = 0;
  for (long k = 1; k < 100; ++k) {
    Fixture f;
    Snapshot before = TakeSnapshot(f.dir.path());
    Snapshot after = Expected(before);
    bool finished = RunKilledAt(f, k);
    RecoveryResult r = RecoverUserBase(f.dir.path());
    Snapshot now = TakeSnapshot(f.dir.path());
    bool infoGone = !testing::Exists(f.info / "5C7CFCB7.inf");
    if (now == before) {
      ++sawBefore;
      EXPECT_FALSE(infoGone) << k;
      EXPECT_NE(r, RecoveryResult::kRolledForward) << k;
    } else {
      ++sawAfter;
      EXPECT_EQ(now, after) << "checkpoint " << k;
      EXPECT_TRUE(infoGone) << k;
    }
    if (finished) break;
  }
  EXPECT_GT(sawBefore, 2);
  EXPECT_GT(sawAfter, 2);
}

TEST(UserBaseTxn, DamagedJournalCommitsNothing) {
  Fixture f;
  WriteBytes(f.dir / "VTXNOTES.$$$", Fill(2, 'n'));  // not one of ours
  Snapshot before = TakeSnapshot(f.dir.path());
  WriteBytes(f.dir / "VTXN0.$$$", Fill(3, 'z'));
  std::string text = "VNTX USERBASE TXN 1\nR\tVTXN0.$$$\tUSERS.BBS\nEND\t00000000\n";
  WriteBytes(f.dir / kUserBaseJournal, Bytes(text.begin(), text.end()));
  EXPECT_EQ(RecoverUserBase(f.dir.path()), RecoveryResult::kRolledBack);
  EXPECT_EQ(TakeSnapshot(f.dir.path()), before);
  EXPECT_FALSE(RecoveryNote(RecoveryResult::kRolledBack).empty());
}

}  // namespace
}  // namespace vntx
