/*
 * Exercises transactions that change several user files together, and the recovery that finishes
 * or undoes them after a crash. The fixture builds a known state and runs one transaction using
 * the various kinds of change, while Expected derives the result from a snapshot taken beforehand.
 * Comparing whole directories means that a leftover work file or journal fails a test as surely as
 * wrong contents. Crashes are produced by killing a forked child at numbered checkpoints and
 * recovering in the parent. Other tests write the journal by hand, with a checksum made by NameKey
 * over the lines before it.
 */
#include "records/userbase_txn.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <functional>

#include "platform/doserror.h"
#include "records/namekey.h"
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
  // A second directory, so snapshots of dir do not cover the info file and tests have to check it
  // separately.
  TempDir info;
  Fixture() {
    WriteBytes(dir / "USERS.BBS", Fill(158 * 3, 'u'));
    WriteBytes(dir / "LASTREAD.BBS", Fill(400 * 3, 'l'));
    WriteBytes(dir / "LASTREAD.BAK", Fill(10, 'b'));
    ::chmod((dir / "USERS.BBS").c_str(), 0640);
    WriteBytes(info / "5C7CFCB7.inf", Fill(5, 'i'));
    WriteBytes(dir / "VUSERS.BBS", Fill(kExtSize, 'v'));
  }
  // VUSERS.BBS is patched in place, at spots far enough apart to be
  // written one after the other, one of them twice (the later wins).
  static constexpr std::size_t kExtSize = 300000;
  // The last patch ends exactly at the end of the file, the furthest place a two-byte patch can
  // go.
  static constexpr std::size_t kPatchAt[] = {10, 150000, kExtSize - 2};
  // The whole run: new USERS.BBS and LASTREAD.BBS, the old USERS.BBS kept
  // as USERS.BAK, LASTREAD.BAK removed, the info file removed.
  void Run() {
    // Work is only collected until Commit at the end, so the order in which files are staged, kept
    // and removed here does not show in the directory before that.
    UserBaseTxn txn(dir.path());
    StagedFile& u = txn.Stage(kUsersFile);
    Bytes nu = Fill(158 * 2, 'U');
    // The two writes must follow each other, giving a file of 316 bytes.
    for (int i = 0; i < 2; ++i) u.Write(nu.data() + i * 158, 158);
    StagedFile& l = txn.Stage(kLastReadFile);
    File old = File::Open(dir / "LASTREAD.BBS", OpenMode::kRead);
    // Skips the first 400-byte record and takes the other two, so the new file has 800 bytes.
    l.CopyFrom(old, 400, 800);
    unsigned char x = 'X';
    // Offset 0 is that of the staged file, not of the source: the result is 'X' followed by 799
    // times 'l'.
    l.PatchAt(0, &x, 1);
    txn.KeepAs(kUsersFile, "USERS.BAK");
    txn.Remove("LASTREAD.BAK");
    txn.RemoveHostFile(info / "5C7CFCB7.inf");
    // The loop below patches this same spot again. If "ab" won, the contents would differ from
    // Expected.
    txn.PatchInPlace(kExtUsersFile, kPatchAt[0], "ab", 2);
    for (std::size_t at : kPatchAt) txn.PatchInPlace(kExtUsersFile, at, "PQ", 2);
    txn.Commit();
  }
  // How many of the patches VUSERS.BBS has now.
  int PatchesIn() const {
    // Indexes without a bounds check, so VUSERS.BBS must still have its full size.
    Bytes v = ReadBytes(dir / "VUSERS.BBS");
    int n = 0;
    for (std::size_t at : kPatchAt) n += v[at] == 'P' && v[at + 1] == 'Q';
    return n;
  }
};

Snapshot Expected(const Snapshot& before) {
  Snapshot s = before;
  // Has to come before the next line, since the backup holds the old contents.
  s["USERS.BAK"] = s["USERS.BBS"];
  s["USERS.BBS"] = Fill(158 * 2, 'U');
  Bytes l = Fill(800, 'l');
  l[0] = 'X';
  s["LASTREAD.BBS"] = l;
  s.erase("LASTREAD.BAK");
  Bytes& v = s["VUSERS.BBS"];
  for (std::size_t at : Fixture::kPatchAt) {
    v[at] = 'P';
    v[at + 1] = 'Q';
  }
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
  // The mode was set on the old file, so the newly written one must have taken it over.
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  ASSERT_EQ(::stat((f.dir / "USERS.BAK").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);  // the old file itself
  // A completed commit leaves no journal behind for recovery to act on.
  EXPECT_EQ(RecoverUserBase(f.dir.path()), RecoveryResult::kClean);
}

TEST(UserBaseTxn, PatchesMustFitAndCannotShareABackup) {
  Fixture f;
  UserBaseTxn txn(f.dir.path());
  // Two bytes from the last position would end one byte past the end, and a patch may not make the
  // file longer.
  EXPECT_THROW(txn.PatchInPlace(kExtUsersFile, Fixture::kExtSize - 1, "ab", 2), std::logic_error);
  txn.PatchInPlace(kExtUsersFile, 0, "ab", 2);
  // The conflict is tried in both orders: here the file is patched first and then kept or staged,
  // while USERS.BBS below is kept first and then patched.
  EXPECT_THROW(txn.KeepAs(kExtUsersFile, "VUSERS.BAK"), std::logic_error);
  EXPECT_THROW(txn.Stage(kExtUsersFile), std::logic_error);
  txn.KeepAs(kUsersFile, "USERS.BAK");
  EXPECT_THROW(txn.PatchInPlace(kUsersFile, 0, "ab", 2), std::logic_error);
  // A missing file depends on the disk and gives a DosError; the conflicts above are mistakes of
  // the caller and give a logic_error.
  EXPECT_THROW(txn.PatchInPlace("NOSUCH.BBS", 0, "ab", 2), DosError);
}

TEST(UserBaseTxn, AFileWithAnotherNameIsCopiedNotPatched) {
  Fixture f;
  // A hard link gives the same data a second name. Patching in place would change what VUSERS.LNK
  // shows as well, so the transaction has to give VUSERS.BBS a copy of its own.
  ASSERT_EQ(::link((f.dir / "VUSERS.BBS").c_str(), (f.dir / "VUSERS.LNK").c_str()), 0);
  Snapshot before = TakeSnapshot(f.dir.path());
  f.Run();
  Snapshot want = Expected(before);
  want["VUSERS.LNK"] = before["VUSERS.LNK"];
  EXPECT_EQ(TakeSnapshot(f.dir.path()), want);
}

TEST(UserBaseTxn, LargeCopiesAreExact) {
  TempDir dir;
  Bytes src(700000);
  // The i / 251 term breaks the 256-byte cycle of i * 7, so a block copied from 256 bytes too
  // early or too late does not match.
  for (std::size_t i = 0; i < src.size(); ++i) src[i] = static_cast<unsigned char>(i * 7 + i / 251);
  WriteBytes(dir / "SRC.DAT", src);
  {
    UserBaseTxn txn(dir.path());
    StagedFile& out = txn.Stage("OUT.DAT");
    File in = File::Open(dir / "SRC.DAT", OpenMode::kRead);
    out.Write("head", 4);
    out.CopyFrom(in, 3, 500000);       // through the kernel
    out.CopyFrom(in, 600000, 100);     // through the buffer
    out.CopyFrom(in, 100000, 600000);  // to the end
    // The size counts what has been appended so far, before the commit: 1100104 bytes.
    EXPECT_EQ(out.Size(), 4u + 500000 + 100 + 600000);
    // The range would end at 750000, past the 700000 bytes of the source.
    EXPECT_THROW(out.CopyFrom(in, 650000, 100000), DosError);  // short source
    txn.Commit();
  }
  Bytes want{'h', 'e', 'a', 'd'};
  want.insert(want.end(), src.begin() + 3, src.begin() + 500003);
  want.insert(want.end(), src.begin() + 600000, src.begin() + 600100);
  want.insert(want.end(), src.begin() + 100000, src.end());
  Bytes got = ReadBytes(dir / "OUT.DAT");
  // The failed copy may have appended part of its range; what came before
  // it is exact.
  ASSERT_GE(got.size(), want.size() - 600000);
  EXPECT_TRUE(std::equal(want.begin(), want.begin() + 4 + 500000 + 100, got.begin()));
}

TEST(UserBaseTxn, WithoutCommitNothingChanges) {
  Fixture f;
  Snapshot before = TakeSnapshot(f.dir.path());
  {
    // The inner block makes the transaction end, uncommitted, before the directory is compared.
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
  // Names of this pattern belong to the transaction's own work files, so a caller may not stage
  // one.
  EXPECT_THROW(txn.Stage("VTXN7.$$$"), std::logic_error);
}

// Kills a child at checkpoint k of the run; true when the run finished.
bool RunKilledAt(Fixture& f, long k) {
  pid_t pid = ::fork();
  // The child must leave through _exit. A normal return would run the destructors in its copy of
  // the fixture and delete the directories the parent still needs.
  if (pid == 0) {
    SetTxnKillAtForTests(k);
    f.Run();
    ::_exit(0);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  // A normal exit means k lies beyond the last checkpoint, which tells the caller to stop.
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return true;
  // Death by any other signal, or a failing exit code, would be an error in the run itself and not
  // the planned kill.
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "checkpoint " << k;
  return false;
}

TEST(UserBaseTxn, KilledAnywhereRecoversToBeforeOrAfter) {
  int sawBefore = 0, sawAfter = 0, sawHalfPatched = 0;
  // 200 is only an upper bound; the loop stops at the first k the child survives. A new fixture
  // for each k keeps one crash from affecting the next.
  for (long k = 1; k < 200; ++k) {
    Fixture f;
    Snapshot before = TakeSnapshot(f.dir.path());
    Snapshot after = Expected(before);
    bool finished = RunKilledAt(f, k);
    // Counted before recovery runs, because recovery would complete or undo the patches.
    int patches = f.PatchesIn();
    if (patches > 0 && patches < 3) ++sawHalfPatched;
    // Nothing is written in place before the commit point, and the journal
    // stays until every patch is in.
    if (patches > 0 && patches < 3) {
      EXPECT_TRUE(testing::Exists(f.dir / kUserBaseJournal)) << k;
    }
    RecoveryResult r = RecoverUserBase(f.dir.path());
    Snapshot now = TakeSnapshot(f.dir.path());
    bool infoGone = !testing::Exists(f.info / "5C7CFCB7.inf");
    // Only two outcomes are allowed. If the directory is as before, the info file must still be
    // there and recovery must not claim to have finished anything.
    if (now == before) {
      ++sawBefore;
      EXPECT_FALSE(infoGone) << k;
      EXPECT_NE(r, RecoveryResult::kRolledForward) << k;
    } else {
      ++sawAfter;
      // Anything not equal to the old state must equal the full new state, with no journal or work
      // file left.
      EXPECT_EQ(now, after) << "checkpoint " << k;
      EXPECT_TRUE(infoGone) << k;
    }
    if (finished) break;
  }
  // Guards against passing without a real trial: if the kills stopped working, these counts would
  // stay too low.
  EXPECT_GT(sawBefore, 2);
  EXPECT_GT(sawAfter, 2);
  EXPECT_GT(sawHalfPatched, 0);  // killed between patches, then recovered
}

TEST(UserBaseTxn, RecoveryWritesPatchesAgainAndSkipsDamagedOnes) {
  Fixture f;
  Snapshot before = TakeSnapshot(f.dir.path());
  // The F line names a file and the P line gives a patch for it: offset 5 and the bytes in hex,
  // 4142 being "AB". The END line closes the journal with the checksum of everything above it.
  std::string body = "VNTX USERBASE TXN 1\nF\tVUSERS.BBS\nP\t5\t4142\n";
  std::string good = body + "END\t" + [&] {
    // Eight hex digits and the terminating zero.
    char buf[9];
    std::snprintf(buf, sizeof buf, "%08X", static_cast<unsigned>(NameKey(body)));
    return std::string(buf);
  }() + "\n";
  // Torn: the same journal with its checksum missing commits nothing.
  std::string torn = good.substr(0, good.size() - 5);
  // Cutting five characters takes the newline and the last four digits, so the END line is there
  // but its checksum is incomplete.
  WriteBytes(f.dir / kUserBaseJournal, Bytes(torn.begin(), torn.end()));
  EXPECT_EQ(RecoverUserBase(f.dir.path()), RecoveryResult::kRolledBack);
  EXPECT_EQ(TakeSnapshot(f.dir.path()), before);
  // Committed: written, and written again (already there) after a crash
  // during recovery, with the same result.
  Snapshot after = before;
  after["VUSERS.BBS"][5] = 'A';
  after["VUSERS.BBS"][6] = 'B';
  // The second round meets a file that already holds the patch. Writing fixed bytes at a fixed
  // offset again changes nothing, so a repeat does no harm.
  for (int round = 0; round < 2; ++round) {
    WriteBytes(f.dir / kUserBaseJournal, Bytes(good.begin(), good.end()));
    EXPECT_EQ(RecoverUserBase(f.dir.path()), RecoveryResult::kRolledForward);
    EXPECT_EQ(TakeSnapshot(f.dir.path()), after);
  }
}

TEST(UserBaseTxn, DamagedJournalCommitsNothing) {
  Fixture f;
  // The name begins like a work file's, but recovery must leave it alone, so it is written before
  // the snapshot.
  WriteBytes(f.dir / "VTXNOTES.$$$", Fill(2, 'n'));  // not one of ours
  Snapshot before = TakeSnapshot(f.dir.path());
  // Written after the snapshot, so the comparison below holds only if recovery deletes this
  // leftover. The journal's R line must not be carried out either, or USERS.BBS would hold the
  // three 'z' bytes.
  WriteBytes(f.dir / "VTXN0.$$$", Fill(3, 'z'));
  std::string text = "VNTX USERBASE TXN 1\nR\tVTXN0.$$$\tUSERS.BBS\nEND\t00000000\n";
  WriteBytes(f.dir / kUserBaseJournal, Bytes(text.begin(), text.end()));
  EXPECT_EQ(RecoverUserBase(f.dir.path()), RecoveryResult::kRolledBack);
  EXPECT_EQ(TakeSnapshot(f.dir.path()), before);
  EXPECT_FALSE(RecoveryNote(RecoveryResult::kRolledBack).empty());
}

// Closes a body with a matching END line. The checksum covers the body with its last newline but
// not the END line itself.
std::string Journal(const std::string& body) {
  char buf[9];
  std::snprintf(buf, sizeof buf, "%08X", static_cast<unsigned>(NameKey(body)));
  return body + "END\t" + buf + "\n";
}

// What would fail after the commit point is refused before it, naming the
// file the sysop knows, and nothing changes.
TEST(UserBaseTxn, TargetsThatCannotBeReplacedAreRefusedBeforeTheCommit) {
  // spoil alters the fixture before the run; name and why are the file and the reason the error
  // must give.
  struct Case {
    const char* what;
    std::function<void(Fixture&)> spoil;
    const char* name;
    const char* why;
  } cases[] = {
      {"a directory for a backup", [](Fixture& f) { ::mkdir((f.dir / "USERS.BAK").c_str(), 0777); }, "USERS.BAK",
       "is not a regular file"},
      {"a FIFO for a backup", [](Fixture& f) { ::mkfifo((f.dir / "USERS.BAK").c_str(), 0666); }, "USERS.BAK",
       "is not a regular file"},
      {"a directory for a file to remove", [](Fixture& f) {
         ::unlink((f.dir / "LASTREAD.BAK").c_str());
         ::mkdir((f.dir / "LASTREAD.BAK").c_str(), 0777);
       }, "LASTREAD.BAK", "is not a regular file"},
      {"a read-only file to patch", [](Fixture& f) { ::chmod((f.dir / "VUSERS.BBS").c_str(), 0444); }, "VUSERS.BBS",
       "is read-only"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Fixture f;
    c.spoil(f);
    if (std::string(c.why) == "is read-only" && ::access((f.dir / "VUSERS.BBS").c_str(), W_OK) == 0)
      continue;  // root writes anyway
    // Taken after the spoiling, so only what the refused run does can make a difference.
    Snapshot before = TakeSnapshot(f.dir.path());
    try {
      f.Run();
      // Reached only if the run did not throw. The try block is used because the file and the text
      // of the exception are checked too.
      ADD_FAILURE() << "committed";
    } catch (const DosError& e) {
      EXPECT_EQ(e.file(), f.dir / c.name);
      EXPECT_EQ(e.detail(), std::string(c.name) + " " + c.why + "; nothing was changed");
    }
    EXPECT_EQ(TakeSnapshot(f.dir.path()), before);
    // The info file lies outside the snapshot, so its survival is checked by itself.
    EXPECT_TRUE(testing::Exists(f.info / "5C7CFCB7.inf"));
  }
}

// A file put in the way after the commit point: recovery retries, then
// says which file and that the next run finishes the change; once it is
// gone the next run does.
TEST(UserBaseTxn, AFileInTheWayAfterTheCommitIsNamedAndTheNextRunFinishes) {
  Fixture f;
  // Stands for a state just after the commit point: the work file is complete and the valid
  // journal says to rename it to USERS.BAK.
  WriteBytes(f.dir / "VTXN00-0.$$$", Fill(7, 'n'));
  std::string text = Journal("VNTX USERBASE TXN 1\nR\tVTXN00-0.$$$\tUSERS.BAK\n");
  WriteBytes(f.dir / kUserBaseJournal, Bytes(text.begin(), text.end()));
  ::mkdir((f.dir / "USERS.BAK").c_str(), 0777);
  // With a file in it, the directory cannot be removed by a plain rmdir or replaced by a rename.
  WriteBytes(f.dir / "USERS.BAK/X", Fill(1, 'x'));
  try {
    RecoverUserBase(f.dir.path());
    ADD_FAILURE() << "recovered through a directory";
  } catch (const DosError& e) {
    EXPECT_EQ(e.file(), f.dir / "USERS.BAK");
    EXPECT_NE(e.detail().find("USERS.BAK is in the way"), std::string::npos) << e.detail();
    EXPECT_NE(e.detail().find("the next run finishes the change once USERS.BAK is removed"), std::string::npos)
        << e.detail();
    // Work file names mean nothing to the reader of the message, so they must not appear in it.
    EXPECT_EQ(e.detail().find("VTXN"), std::string::npos) << e.detail();
  }
  // The journal has to outlive the failed recovery, since the next run learns from it what is left
  // to do.
  EXPECT_TRUE(testing::Exists(f.dir / kUserBaseJournal));
  ::unlink((f.dir / "USERS.BAK/X").c_str());
  ::rmdir((f.dir / "USERS.BAK").c_str());
  EXPECT_EQ(RecoverUserBase(f.dir.path()), RecoveryResult::kRolledForward);
  // The seven bytes of the work file have arrived under the final name, which shows that the
  // rename was finished and not dropped.
  EXPECT_EQ(ReadBytes(f.dir / "USERS.BAK"), Fill(7, 'n'));
  EXPECT_FALSE(testing::Exists(f.dir / kUserBaseJournal));
}

}  // namespace
}  // namespace vntx
