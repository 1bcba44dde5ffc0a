// What MIGRATE must never do: overwrite the only copy of the users, write
// half a system, change its sources, or leave files the other programs
// have to repair.
#include <gtest/gtest.h>

#include <filesystem>

#include "migrate/tests/runner.h"
#include "migrate/tests/sources.h"
#include "packer/tests/base.h"
#include "records/userbase_txn.h"
#include "support/tempdir.h"

namespace vntx::migrate {
namespace {

using testing::Exec;
using testing::Migrate;
using vntx::testing::Snapshot;
using vntx::testing::TakeSnapshot;
using vntx::testing::TempDir;
namespace fs = std::filesystem;

// Sanitizer builds are slower: the kill test takes every third checkpoint.
#if defined(__SANITIZE_ADDRESS__)
constexpr int kKillStep = 3;
#else
// The step is added to the checkpoint number, starting at 1: a step of 1 tries 1, 2, 3 and so on,
// a step of 3 tries 1, 4, 7.
constexpr int kKillStep = 1;
#endif

// A missing file gives the same empty text as an empty one, so comparisons through this helper
// need an expected text that isn't empty.
std::string Text(const Snapshot& s, const std::string& name) {
  auto it = s.find(name);
  return it == s.end() ? "" : std::string(it->second.begin(), it->second.end());
}

// Gives each test its own input and output directory under one temporary root. A test fills the
// input with a source system, may put an older system in the output, pipes in the whole dialogue
// and compares snapshots of the directories.
class Safety : public ::testing::Test {
 protected:
  TempDir root_{"migrate-safe"};
  std::string in_ = root_ / "in";
  std::string out_ = root_ / "out";
  void SetUp() override {
    fs::create_directory(in_);
    fs::create_directory(out_);
  }
  // An output directory holding files of an older system.
  void OldSystem() {
    // Each file holds its own name after "old ", so a snapshot shows which file changed and a
    // mixture of old and new contents can't pass for either.
    for (const char* n : {"CONFIG.BBS", "VCONFIG.BBS", "BOARDS.BBS", "ECHOORIG.CTL", "NAMEIDX.BBS", "LASTREAD.BBS",
                          "USERS.BBS", "VUSERS.BBS", "LIMITS.BBS", "FLSEARCH.BBS"})
      fixture::SaveText(out_, n, std::string("old ") + n);
  }
  // Package number, input directory and output directory come first; `more` holds the answers to
  // the questions after them. With nothing in `more`, a run that still asks something reaches the
  // end of its input.
  std::string Answers(const std::string& pkg, const std::string& more = "") {
    return pkg + "\n" + in_ + "\n" + out_ + "\n" + more;
  }
};

TEST_F(Safety, OutputCheckListsEveryFileAndNoLeavesAllAlone) {
  fixture::WriteQuickBbs(in_);
  OldSystem();
  Snapshot before = TakeSnapshot(out_);
  Snapshot sources = TakeSnapshot(in_);
  auto r = Migrate(root_.path(), Answers("1", "n\n"));
  EXPECT_EQ(r.code, 1) << r.out;
  // The newline after the name makes sure the path ends there, so a longer file name beginning the
  // same way doesn't match.
  for (const char* n : {"CONFIG.BBS", "VCONFIG.BBS", "BOARDS.BBS", "ECHOORIG.CTL", "NAMEIDX.BBS", "LASTREAD.BBS",
                        "VUSERS.BBS", "LIMITS.BBS", "FLSEARCH.BBS"})
    EXPECT_NE(r.out.find(out_ + "/" + n + "\n"), std::string::npos) << n << "\n" << r.out;
  EXPECT_NE(r.out.find("An error has occured"), std::string::npos);
  EXPECT_EQ(TakeSnapshot(out_), before);
  EXPECT_EQ(TakeSnapshot(in_), sources);
}

TEST_F(Safety, ReplacesOldSystemWhenTold) {
  fixture::WriteQuickBbs(in_);
  OldSystem();
  Snapshot sources = TakeSnapshot(in_);
  auto r = Migrate(root_.path(), Answers("1", "y\ny\n"));
  ASSERT_EQ(r.code, 0) << r.out;
  Snapshot after = TakeSnapshot(out_);
  // The ten old names are the ten new ones; an eleventh file would be a leftover.
  EXPECT_EQ(after.size(), 10u);  // nothing left under a work name
  EXPECT_EQ(after.count("USERS.OLD"), 0u);
  // 158 bytes for each of the three users gives 474, and the last-read file has 400 for each, 1200
  // together.
  EXPECT_EQ(after["USERS.BBS"].size(), 3u * 158);
  EXPECT_EQ(after["LASTREAD.BBS"].size(), 3u * 400);
  EXPECT_EQ(vntx::testing::CheckUserBase(out_), "");
  EXPECT_EQ(TakeSnapshot(in_), sources);
}

TEST_F(Safety, LastReadWithOneRecordPerUserStays) {
  fixture::WriteQuickBbs(in_);
  std::string lastRead(3 * 400, 'x');
  fixture::SaveText(out_, "LASTREAD.BBS", lastRead);
  // No further answers are given, so this also shows that a last-read file of the right size
  // raises no question.
  auto r = Migrate(root_.path(), Answers("1"));
  ASSERT_EQ(r.code, 0) << r.out;
  EXPECT_EQ(Text(TakeSnapshot(out_), "LASTREAD.BBS"), lastRead);
}

TEST_F(Safety, SameDirectoryTwiceNeverLosesTheOriginalUsers) {
  fixture::WriteQuickBbs(in_);
  std::string original = Text(TakeSnapshot(in_), "USERS.BBS");
  // Input and output are the same directory here, the one case where writing USERS.BBS would
  // destroy the source it was converted from.
  auto same = [&](const std::string& more) { return Migrate(root_.path(), "1\n" + in_ + "\n" + in_ + "\n" + more); };

  auto first = same("");
  ASSERT_EQ(first.code, 0) << first.out;
  EXPECT_NE(first.out.find("to USERS.OLD"), std::string::npos) << first.out;
  Snapshot afterFirst = TakeSnapshot(in_);
  EXPECT_EQ(Text(afterFirst, "USERS.OLD"), original);

  // A second run must not rename the converted users over USERS.OLD.
  auto refused = same("y\nn\n");
  EXPECT_EQ(refused.code, 1) << refused.out;
  EXPECT_NE(refused.out.find("Move or delete USERS.OLD"), std::string::npos) << refused.out;
  EXPECT_EQ(TakeSnapshot(in_), afterFirst);

  auto again = same("y\ny\n");
  ASSERT_EQ(again.code, 0) << again.out;
  Snapshot afterAgain = TakeSnapshot(in_);
  EXPECT_EQ(Text(afterAgain, "USERS.OLD"), original);
  // Running again over its own result gives the same bytes in every file, so a repeated conversion
  // doesn't convert the users twice.
  EXPECT_EQ(afterAgain, afterFirst);
}

// Each case starts from a complete source system, spoils one thing in it and names the text
// MIGRATE must print. The output must then be byte for byte what it was.
TEST_F(Safety, MissingSourcesAndRefusalsWriteNothing) {
  struct Case {
    const char* name;
    const char* pkg;
    std::function<void(const std::string&)> spoil;
    const char* says;
  } cases[] = {
      {"no MSGCFG.DAT", "1", [](const std::string& d) { fs::remove(d + "/MSGCFG.DAT"); }, "MSGCFG.DAT' -=> File not found"},
      {"no ALIAS.BBS", "1", [](const std::string& d) { fs::remove(d + "/ALIAS.BBS"); }, "ALIAS.BBS' -=> File not found"},
      {"no LIMITS.CTL", "1", [](const std::string& d) { fs::remove(d + "/LIMITS.CTL"); },
       "Error opening LIMITS.CTL for reading"},
      {"no EVENTS.RA", "2", [](const std::string& d) { fs::remove(d + "/EVENTS.RA"); }, "EVENTS.RA' -=> File not found"},
      {"no USERSXI.BBS", "2", [](const std::string& d) { fs::remove(d + "/USERSXI.BBS"); }, "USERSXI.BBS' -=> File not found"},
      {"too many users", "1",
       [](const std::string& d) { fs::resize_file(d + "/USERS.BBS", 32768u * 158); }, "links at most 32767"},
      {"message base on an unmapped drive", "1",
       [](const std::string& d) {
         // With USERS.BBS gone from the input directory, the run depends on the path written into
         // the configuration below, and that points to a drive with no host directory.
         fs::remove(d + "/USERS.BBS");
         std::vector<std::uint8_t> q = ReadWholeFile(d + "/QUICKCFG.DAT");
         fixture::S(q, 822, "Q:\\QBBS\\MSG");
         fixture::Save(d, "QUICKCFG.DAT", q);
       },
       "VNTX_DRIVE_Q"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The last case damaged its sources and the next may need another package, so the input
    // directory is built anew each time.
    fs::remove_all(in_);
    fs::create_directory(in_);
    if (std::string(c.pkg) == "1")
      fixture::WriteQuickBbs(in_);
    else
      fixture::WriteRemoteAccess(in_);
    c.spoil(in_);
    OldSystem();
    Snapshot before = TakeSnapshot(out_);
    // The y answers are supplied although the run must fail; without them it could stop for want
    // of an answer and the test would prove nothing about the sources.
    auto r = Exec({testing::Bin("MIGRATE")}, root_.path(), Answers(c.pkg, "y\ny\n"), {{"VNTX_DRIVE_Q="}});
    EXPECT_EQ(r.code, 1) << r.out;
    EXPECT_NE(r.out.find(c.says), std::string::npos) << r.out;
    EXPECT_EQ(TakeSnapshot(out_), before);
  }
}

TEST_F(Safety, MissingEventsOnlyShowTheErrorLine) {
  fixture::WriteQuickBbs(in_);
  fs::remove(in_ + "/EVENTCFG.DAT");
  auto r = Migrate(root_.path(), Answers("1"));
  ASSERT_EQ(r.code, 0) << r.out;
  EXPECT_NE(r.out.find("EVENTCFG.DAT' -=> File not found"), std::string::npos) << r.out;
  auto cfg = ReadWholeFile(out_ + "/CONFIG.BBS");
  // The range is 570 bytes, the room for 30 events of 19 bytes. With no event file it must stay
  // zero.
  for (std::size_t i = 1341; i < 1911; ++i) ASSERT_EQ(cfg[i], 0) << i;
}

TEST_F(Safety, DialogueAnswers) {
  fixture::WriteQuickBbs(in_);
  // Host paths keep their letter case; a drive without a host directory
  // and a missing directory ask again; the answers running out stop.
  std::string mixed = root_ / "Mixed Case";
  // From here on in_ no longer exists; the runs below have to use the new path.
  fs::rename(in_, mixed);
  // The first two directories are refused and asked for again, the third is taken. Its trailing
  // slash must be gone from the line checked below.
  auto r = Exec({testing::Bin("MIGRATE")}, root_.path(), "1\nR:\\BBS\n" + root_ / "nope" + "\n" + mixed + "/\n" + out_ + "\n",
                {{"VNTX_DRIVE_R="}});
  EXPECT_EQ(r.code, 0) << r.out;
  EXPECT_NE(r.out.find("VNTX_DRIVE_R"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("nope' -=> Path not found"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("Input Directory  : " + mixed + "\n"), std::string::npos) << r.out;

  auto blank = Migrate(root_.path(), "\n");
  EXPECT_EQ(blank.code, 0) << blank.out;
  EXPECT_NE(blank.out.find("User abort!"), std::string::npos);

  Snapshot before = TakeSnapshot(out_);
  // The first run filled out_, so the output check has something to ask about. The end of input
  // must count as a refusal.
  auto cut = Migrate(root_.path(), "1\n" + mixed + "\n" + out_ + "\n");  // no answer to the output check
  EXPECT_EQ(cut.code, 1) << cut.out;
  EXPECT_EQ(TakeSnapshot(out_), before);
}

TEST_F(Safety, KilledAtEveryCheckpointLeavesOldOrNew) {
  fixture::WriteQuickBbs(in_);
  OldSystem();
  TempDir saved("migrate-old");
  vntx::testing::CopyDir(out_, saved.path());
  Snapshot before = TakeSnapshot(out_);
  // An undisturbed run gives the snapshot every killed run is measured against, so two runs on the
  // same sources have to produce identical bytes.
  auto full = Migrate(root_.path(), Answers("1", "y\ny\n"));
  ASSERT_EQ(full.code, 0) << full.out;
  Snapshot after = TakeSnapshot(out_);
  int sawBefore = 0, sawAfter = 0;
  // k is the checkpoint at which MIGRATE kills itself. Once k is larger than the number of
  // checkpoints, the run ends normally and the loop stops; 400 is just an upper bound.
  for (int k = 1; k < 400; k += kKillStep) {
    fs::remove_all(out_);
    fs::create_directory(out_);
    // The previous run left out_ changed or half switched, so the old system is put back before
    // each kill.
    vntx::testing::CopyDir(saved.path(), out_);
    auto r = Migrate(root_.path(), Answers("1", "y\ny\n"), {{"VNTX_TXN_KILL_AT=" + std::to_string(k)}});
    if (r.exited) {
      EXPECT_EQ(r.code, 0) << r.out;
      EXPECT_EQ(TakeSnapshot(out_), after);
      break;
    }
    ASSERT_EQ(r.signal, SIGKILL) << "checkpoint " << k;
    // A kill in the middle of the switch may leave work for recovery, so the comparison comes
    // after it. What counts is the state the next program would see.
    RecoverUserBase(out_);
    Snapshot now = TakeSnapshot(out_);
    if (now == before)
      ++sawBefore;
    else if (now == after)
      ++sawAfter;
    else
      ADD_FAILURE() << "checkpoint " << k << " left a mixture";
  }
  // Kills must land on both sides of the switch. If one counter stayed at zero, the loop would
  // have tested just half of the promise.
  EXPECT_GT(sawBefore, 0);
  EXPECT_GT(sawAfter, 0);
}

// The limit applies to the size of a single file, not to their sum, so the failure comes from one
// large file while smaller ones can still be written.
TEST_F(Safety, FullDiskLeavesTheOldFiles) {
  fixture::WriteRemoteAccess(in_);
  OldSystem();
  Snapshot before = TakeSnapshot(out_);
  testing::RunOptions o;
  o.fileSizeLimit = 12000;  // CONFIG.BBS fits, BOARDS.BBS does not
  auto r = Migrate(root_.path(), Answers("2", "y\ny\n"), o);
  EXPECT_EQ(r.code, 1) << r.out;
  EXPECT_NE(r.out.find("Error: '"), std::string::npos) << r.out;
  EXPECT_EQ(TakeSnapshot(out_), before);
}

TEST_F(Safety, PackerAndSorterAcceptTheResult) {
  fixture::WriteQuickBbs(in_, 20);
  auto r = Migrate(root_.path(), Answers("1"));
  ASSERT_EQ(r.code, 0) << r.out;
  EXPECT_EQ(vntx::testing::CheckUserBase(out_), "");
  Snapshot converted = TakeSnapshot(out_);

  // Nothing is deleted without the No-Kill flag, so packing changes no
  // byte of the user files: the index is already the packer's.
  auto packed = Exec({testing::Bin("COMPACT")}, out_, "", {{"VNTX_NOW=2026-12-16 10:00"}});
  // The packer gets a fixed time, so the result doesn't depend on the day the test runs.
  ASSERT_EQ(packed.code, 0) << packed.out;
  Snapshot afterPack = TakeSnapshot(out_);
  for (const char* n : {"USERS.BBS", "VUSERS.BBS", "NAMEIDX.BBS", "LASTREAD.BBS"})
    EXPECT_EQ(afterPack[n], converted[n]) << n;

  auto sorted = Exec({testing::Bin("LINEUP"), "SEC-", "LAST+"}, out_, "", {{"VNTX=" + out_}});
  EXPECT_EQ(sorted.code, 0) << sorted.out;
  EXPECT_EQ(vntx::testing::CheckUserBase(out_), "");
  // Sorting may reorder the records, but the size must stay at 23 users times 158 bytes, 3634,
  // with none lost or doubled.
  EXPECT_EQ(TakeSnapshot(out_)["USERS.BBS"].size(), converted["USERS.BBS"].size());
}

}  // namespace
}  // namespace vntx::migrate
