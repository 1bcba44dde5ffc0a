/*
 * Runs the user base packer on small made-up bases and checks the files it leaves behind. Most
 * tests write a base with WriteBase, start RunCompact through Run, then read the records back or
 * compare a snapshot taken before the run with one taken after it. A result of 0 goes with a
 * packed base; 1 goes with the help text or a refusal, and then the directory must be unchanged. A
 * disk that fills up during the run shows as a DosError instead. The fixture pins the clock,
 * because the age tests count days from today.
 */
#include "packer/compact.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/mount.h>
#include <unistd.h>

#include <filesystem>
#include <sstream>

#include "packer/options.h"
#include "packer/tests/base.h"
#include "platform/clock.h"
#include "platform/doserror.h"

namespace vntx::packer {
namespace {

using testing::Bytes;
using testing::CheckUserBase;
using testing::ExtUser;
using testing::MainUser;
using testing::ReadBytes;
using testing::ReadRecords;
using testing::TakeSnapshot;
using testing::TempDir;
using testing::WriteBase;
using testing::WriteBytes;

constexpr std::uint8_t kDel = UserRecord::kDeleted;
// Outranks kDeleted: a record with both bits set survives the pack, and the -D and -S tests pass
// it by as well.
constexpr std::uint8_t kNoKill = UserRecord::kNoKill;

// gtest builds a new fixture object for each test, so each one starts with its own directory and
// an empty stream.
class CompactTest : public ::testing::Test {
 protected:
  // With today fixed, a date such as 11-16-26 stays exactly 30 days back whenever the tests run.
  void SetUp() override { SetNowForTests(DateTime{2026, 12, 16, 10, 0, 0, 3}); }
  // The override is not held by the fixture object, so it has to be cleared here or it would reach
  // later tests.
  void TearDown() override { SetNowForTests(std::nullopt); }
  // Empties the stream first, so after a second run in the same test Out() shows the second run's
  // text alone.
  int Run(std::vector<std::string> args) {
    out_.str("");
    return RunCompact(args, dir_.path(), out_);
  }
  std::string Out() const { return out_.str(); }
  std::string P(const std::string& name) const { return dir_ / name; }
  // Gives the names in file order, so comparing the list also checks that packing keeps the users
  // in sequence.
  std::vector<std::string> Names() const {
    std::vector<std::string> n;
    for (const auto& u : ReadRecords<UserRecord>(P("USERS.BBS"))) n.push_back(u.Name());
    return n;
  }
  TempDir dir_;
  std::ostringstream out_;
};

// ---- command line ----

TEST(CompactArguments, SecondCharacterDecides) {
  struct Case {
    std::vector<std::string> args;
    bool b, o, r;
    // A sec of -1 means that no security test was asked for; 0 cannot mean that, since -S0 is a
    // real limit.
    int days, sec;
  };
  // The first character is not looked at: "xr" works like "-R". "B" has no second character and
  // "--B" has a dash there, so neither sets anything. A repeated option overrides the earlier one,
  // so -D10 -D20 gives 20 and -S1 -S-1 switches the security test off again.
  const Case cases[] = {
      {{}, false, false, false, 0, -1},
      {{"-B", "/o", "xr"}, true, true, true, 0, -1},
      {{"-D100", "-s5"}, false, false, false, 100, 5},
      {{"-Dxyz", "-S"}, false, false, false, 0, 0},      // not a number gives 0
      {{"-S70000", "-D-5"}, false, false, false, -5, 0},  // out of range is no number
      {{"-D10", "-D20", "-S1", "-S-1"}, false, false, false, 20, -1},
      {{"B", "-X", "--B"}, false, false, false, 0, -1},
      {{"-d 30"}, false, false, false, 30, -1},
  };
  for (const auto& c : cases) {
    CompactOptions o = ParseArguments(c.args);
    EXPECT_FALSE(o.help);
    EXPECT_EQ(o.backup, c.b);
    EXPECT_EQ(o.skipBackupsOnLowSpace, c.o);
    EXPECT_EQ(o.removeBackups, c.r);
    EXPECT_EQ(o.killDays, c.days) << c.args.size();
    EXPECT_EQ(o.killSecurity, c.sec);
  }
  EXPECT_TRUE(ParseArguments({"-B", "X?"}).help);
  // A lone question mark counts as help although it has no second character, unlike a lone "B".
  EXPECT_TRUE(ParseArguments({"?"}).help);
}

TEST_F(CompactTest, HelpTouchesNothing) {
  // Bob is marked deleted, so a run that went on past the help would alter USERS.BBS and show in
  // the snapshot.
  WriteBase(dir_.path(), {{"Ann"}, {"Bob", kDel}}, {});
  auto before = TakeSnapshot(dir_.path());
  for (const char* arg : {"-?", "X?", "?"}) {
    // -B stands first to show that help wins over an option already read.
    EXPECT_EQ(Run({"-B", arg}), 1);
    std::string out = Out();
    // rfind with position 0 tries the start of the text alone, so this checks that the output
    // begins with the banner and the help.
    EXPECT_EQ(out.rfind(std::string(kBanner) + "\n\nCompact Help\n\nCommand line is: COMPACT [-B] [-O] [-R] [-D###] [-S#####]\n", 0), 0u);
    EXPECT_NE(out.find("      100 days, remove all users which have smaller security level than 5.\n"), std::string::npos);
  }
  EXPECT_EQ(TakeSnapshot(dir_.path()), before);
}

TEST_F(CompactTest, MissingFilesStopWithNothingChanged) {
  struct Case {
    const char* remove;
    const char* message;
  };
  for (Case c : {Case{"USERS.BBS", "Error: USERS.BBS not found.\n"}, Case{"VUSERS.BBS", "Error: VUSERS.BBS not found.\n"},
                 Case{"VCONFIG.BBS", "Error: VCONFIG.BBS not found.\n"}}) {
    // Each round starts from a freshly written base, because the round before took one file away.
    WriteBase(dir_.path(), {{"Ann"}, {"Bob", kDel}}, {{"Ann"}});
    std::filesystem::remove(P(c.remove));
    auto before = TakeSnapshot(dir_.path());
    EXPECT_EQ(Run({}), 1) << c.remove;
    EXPECT_NE(Out().find(c.message), std::string::npos) << Out();
    EXPECT_EQ(TakeSnapshot(dir_.path()), before);
  }
}

TEST_F(CompactTest, ShortVconfigIsReportedNotUsed) {
  WriteBase(dir_.path(), {{"Ann"}, {"Bob", kDel}}, {{"Ann"}});
  // The file exists but holds no complete record, so the run has to stop just as it does when the
  // file is missing.
  WriteBytes(P("VCONFIG.BBS"), Bytes(100, 0));
  auto before = TakeSnapshot(dir_.path());
  EXPECT_EQ(Run({}), 1);
  EXPECT_NE(Out().find("Error: VCONFIG.BBS is shorter than one record"), std::string::npos);
  EXPECT_EQ(TakeSnapshot(dir_.path()), before);
}

// ---- the passes ----

TEST_F(CompactTest, PacksRelinksAndRebuildsTheIndex) {
  // A main user is given as name, attributes, security level, last call and number of the extended
  // record; an extended one as name, alias and number of the main user. Bob goes, so Ann, Cat, Dan
  // and Eve become users 0 to 3. Bob's and Zed's extended records go too, which leaves Ann, Cat
  // and Eve as 0 to 2.
  WriteBase(dir_.path(),
            {{"Ann", 0, 10, "12-01-26", 1},
             {"Bob", kDel, 10, "12-01-26", 0},
             {"Cat", kDel | kNoKill, 10, "12-01-26", 2},
             {"Dan", 0, 10, "12-01-26", -1},
             {"Eve", 0, 10, "12-01-26", 99}},  // broken link
            {{"Bob", "", 1}, {"Ann", "Annie", 0}, {"Cat", "", 2}, {"Eve", "", 0}, {"Zed", "Z", 6}});
  // The old records are kept in memory, because the run replaces the files they came from.
  auto oldUsers = ReadRecords<UserRecord>(P("USERS.BBS"));
  auto oldExts = ReadRecords<UserExtRecord>(P("VUSERS.BBS"));
  ASSERT_EQ(Run({}), 0);
  EXPECT_EQ(Out(), std::string(kBanner) +
                       "\n\nReading and Packing USERS.BBS, Packing LASTREAD.BBS...\n"
                       "Reading, Packing and Updating VUSERS.BBS...\nUpdating USERS.BBS...\n"
                       "Rebuilding name index file\nDeleted 1 user(s).\n");
  EXPECT_EQ(Names(), (std::vector<std::string>{"Ann", "Cat", "Dan", "Eve"}));
  auto users = ReadRecords<UserRecord>(P("USERS.BBS"));
  auto exts = ReadRecords<UserExtRecord>(P("VUSERS.BBS"));
  ASSERT_EQ(exts.size(), 3u);
  EXPECT_EQ(exts[0].Name(), "Ann");
  EXPECT_EQ(exts[1].Name(), "Cat");
  EXPECT_EQ(exts[2].Name(), "Eve");
  // The links 1, 2, -1 and 99 become 0, 1, -1 and 2. Eve's 99 lies past the end of the file, yet
  // her record is found by its name; Dan has none and stays at -1.
  EXPECT_EQ(users[0].ExtPointer(), 0);
  EXPECT_EQ(users[1].ExtPointer(), 1);
  EXPECT_EQ(users[2].ExtPointer(), -1);
  EXPECT_EQ(users[3].ExtPointer(), 2);
  EXPECT_EQ(users[1].Attributes(), kDel | kNoKill);  // survives, still marked
  EXPECT_EQ(CheckUserBase(dir_.path()), "");
  // Everything but the pointers travels byte for byte, reserved bytes too.
  UserRecord eve = oldUsers[4];
  eve.SetExtPointer(2);
  EXPECT_EQ(users[3], eve);
  // Dan had no link before and has none after, so his record needs no field adjusted to compare
  // equal.
  EXPECT_EQ(users[2], oldUsers[3]);
  UserExtRecord annExt = oldExts[1];
  EXPECT_EQ(exts[0], annExt);  // UserPointer 0 already
  UserExtRecord eveExt = oldExts[3];
  eveExt.SetUserPointer(3);
  EXPECT_EQ(exts[2], eveExt);
  auto idx = ReadRecords<NameIndexEntry>(P("NAMEIDX.BBS"));
  // Ann is indexed under her alias as well. Where there is no alias, the alias key repeats the
  // name key.
  EXPECT_EQ(idx[0].AliasKey(), IndexKey("ANNIE"));
  EXPECT_EQ(idx[2].AliasKey(), idx[2].NameKey());
  auto lr = ReadBytes(P("LASTREAD.BBS"));
  ASSERT_EQ(lr.size(), 4 * 400u);
  for (int k = 0; k < 4; ++k) {
    // `from` is the old number of the user who is now number k. Cat moved from 2 to 1, so byte 1 *
    // 400 + 5 must hold 2 * 13 + 5 = 31; a LASTREAD.BBS packed out of step with USERS.BBS would
    // show another value here.
    int from = (std::vector<int>{0, 2, 3, 4})[k];
    EXPECT_EQ(lr[k * 400 + 5], static_cast<std::uint8_t>(from * 13 + 5));
  }
}

TEST_F(CompactTest, UnmatchedExtendedRecordsDropAndPointersFollowNames) {
  // Ann's pointer names Bob's record; an extended record that nobody
  // pointed to but that carries Ann's name is hers.
  WriteBase(dir_.path(), {{"Ann", 0, 10, "12-01-26", 0}, {"Bob", kDel}}, {{"Bob"}, {"Gone"}, {"Ann", "A"}});
  ASSERT_EQ(Run({}), 0);
  auto exts = ReadRecords<UserExtRecord>(P("VUSERS.BBS"));
  // Bob's record leaves with him and Gone matches no user, so Ann's moves from place 2 to place 0
  // and her pointer has to follow it.
  ASSERT_EQ(exts.size(), 1u);
  EXPECT_EQ(exts[0].Name(), "Ann");
  EXPECT_EQ(ReadRecords<UserRecord>(P("USERS.BBS"))[0].ExtPointer(), 0);
  EXPECT_EQ(CheckUserBase(dir_.path()), "");
}

TEST_F(CompactTest, ExtendedNamesCompareExactly) {
  // The pointer leads to the right place, but the names differ in case, so the record counts as a
  // stranger's and is dropped.
  WriteBase(dir_.path(), {{"Ann Lee", 0, 10, "12-01-26", 0}}, {{"ANN LEE", "x"}});
  ASSERT_EQ(Run({}), 0);
  EXPECT_TRUE(ReadBytes(P("VUSERS.BBS")).empty());
  auto u = ReadRecords<UserRecord>(P("USERS.BBS"));
  EXPECT_EQ(u[0].ExtPointer(), -1);
  // The alias "x" went with the extended record, so the alias key falls back to the user's own
  // name.
  EXPECT_EQ(ReadRecords<NameIndexEntry>(P("NAMEIDX.BBS"))[0].AliasKey(), IndexKey("Ann Lee"));
}

TEST_F(CompactTest, DaysTestWithTheYearWindow) {
  // Today is 12-16-26.
  struct Case {
    const char* date;
    std::uint8_t attr;
    bool kept;
  };
  // The limit is "more than 30 days", so exactly 30 is kept. Two-digit years fall in a window: 99
  // is read as 1999 and 05 as 2005, but 80 as 2080. A date that cannot be read keeps its user.
  const Case cases[] = {
      {"12-10-26", 0, true},        // six days
      {"11-16-26", 0, true},        // exactly 30 days
      {"11-15-26", 0, false},       // 31 days
      {"12-31-99", 0, false},       // 1999
      {"01-15-05", 0, false},       // 2005
      {"12-31-80", 0, true},        // 2080: the future never kills
      {"01-01-27", 0, true},        // tomorrow
      {"", 0, true},                // no date: never counts as old
      {"13-01-26", 0, true},        // no such month
      {"02-30-25", 0, true},        // no such day
      {"ab-cd-ef", 0, true},        // not numbers
      {" 1- 5-05", 0, false},       // leading spaces are numbers
      {"01-15-05", kNoKill, true},  // no-kill
  };
  std::vector<MainUser> users;
  // The running number keeps the names apart: 01-15-05 stands in the table twice, once kept and
  // once not, and the lookup below goes by name.
  for (const auto& c : cases) users.push_back({std::string("U") + c.date + std::to_string(users.size()), c.attr, 10, c.date});
  WriteBase(dir_.path(), users, {});
  ASSERT_EQ(Run({"-D30"}), 0);
  EXPECT_NE(Out().find("Deleting users who haven't called in 30 days...\n"), std::string::npos);
  auto names = Names();
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    bool kept = std::find(names.begin(), names.end(), users[i].name) != names.end();
    EXPECT_EQ(kept, cases[i].kept) << "LastDate \"" << cases[i].date << "\"";
  }
}

TEST_F(CompactTest, SecurityTestIsSigned) {
  // Users go when their level is below the limit, so S5 stays under -S5. Big's 40000 becomes 40000
  // - 65536 = -25536, while Top's 32000 still fits a signed 16-bit number.
  std::vector<MainUser> users = {{"S0", 0, 0},     {"S4", 0, 4},         {"S5", 0, 5},    {"S6", 0, 6},
                                 {"Big", 0, 40000}, {"NoKill", kNoKill, 1}, {"Top", 0, 32000}};
  WriteBase(dir_.path(), users, {});
  ASSERT_EQ(Run({"-S5"}), 0);
  EXPECT_NE(Out().find("Deleting users which have smaller security level than 5...\n"), std::string::npos);
  // 40000 read as a signed 16-bit number is negative.
  EXPECT_EQ(Names(), (std::vector<std::string>{"S5", "S6", "NoKill", "Top"}));
  WriteBase(dir_.path(), users, {});
  ASSERT_EQ(Run({"-S0"}), 0);
  // S0 stays because 0 is not below 0. Without -S all seven would remain, so a limit of 0 differs
  // from no limit.
  EXPECT_EQ(Names().size(), 6u);  // only the negative one goes
}

TEST_F(CompactTest, DuplicateNamesKeepTheirOwnExtendedRecords) {
  // Two kept users named Sam, crossed pointers; a third extended record of
  // the name that nobody points to.
  WriteBase(dir_.path(), {{"Sam", 0, 10, "12-01-26", 2}, {"X", kDel}, {"Sam", 0, 10, "12-01-26", 0}},
            {{"Sam", "second"}, {"Sam", "spare"}, {"Sam", "first"}});
  ASSERT_EQ(Run({}), 0);
  EXPECT_NE(Out().find("Note: 2 users are named \"Sam\"; each keeps his own extended record.\n"), std::string::npos);
  auto users = ReadRecords<UserRecord>(P("USERS.BBS"));
  auto exts = ReadRecords<UserExtRecord>(P("VUSERS.BBS"));
  // The spare survives as well, because its name still belongs to a kept user.
  ASSERT_EQ(exts.size(), 3u);
  // The name cannot tell the two Sams apart, so a pointer that leads to a record of the right name
  // decides. User 0 pointed to record 2, "first"; user 2, now number 1, pointed to record 0,
  // "second".
  EXPECT_EQ(exts[users[0].ExtPointer()].Alias(), "first");
  EXPECT_EQ(exts[users[1].ExtPointer()].Alias(), "second");
  EXPECT_EQ(exts[1].UserPointer(), 0);  // the spare points to the first Sam
  EXPECT_EQ(CheckUserBase(dir_.path()), "");
}

TEST_F(CompactTest, PartialRecordsAreNotedAndLeftOut) {
  WriteBase(dir_.path(), {{"Ann", 0, 10, "12-01-26", 0}, {"Bob", kDel}}, {{"Ann"}});
  Bytes u = ReadBytes(P("USERS.BBS"));
  // 100 bytes are less than the 158 of a user record, so this tail cannot be read as one more
  // user.
  u.resize(u.size() + 100, 0x77);
  WriteBytes(P("USERS.BBS"), u);
  Bytes e = ReadBytes(P("VUSERS.BBS"));
  e.resize(e.size() + 5, 0x77);
  WriteBytes(P("VUSERS.BBS"), e);
  ASSERT_EQ(Run({}), 0);
  EXPECT_NE(Out().find("Note: USERS.BBS ends with 100 byte(s)"), std::string::npos);
  EXPECT_NE(Out().find("Note: VUSERS.BBS ends with 5 byte(s)"), std::string::npos);
  // One user and one extended record remain, and neither tail is carried into the new files.
  EXPECT_EQ(ReadBytes(P("USERS.BBS")).size(), 158u);
  EXPECT_EQ(ReadBytes(P("VUSERS.BBS")).size(), 684u);
  EXPECT_EQ(CheckUserBase(dir_.path()), "");
}

// ---- LASTREAD.BBS ----

TEST_F(CompactTest, MissingOrMismatchedLastReadIsLeftAlone) {
  // The last argument keeps WriteBase from making a LASTREAD.BBS.
  WriteBase(dir_.path(), {{"Ann"}, {"Bob", kDel}}, {}, false);
  ASSERT_EQ(Run({}), 0);
  EXPECT_NE(Out().find("LASTREAD.BBS not found, ignoring LASTREAD.BBS.\n"), std::string::npos);
  EXPECT_FALSE(testing::Exists(P("LASTREAD.BBS")));

  WriteBase(dir_.path(), {{"Ann"}, {"Bob", kDel}}, {});
  // 401 * 3 = 1203 bytes, which is three records of 400 and 3 bytes over.
  WriteBytes(P("LASTREAD.BBS"), Bytes(401 * 3, 9));  // three records, USERS.BBS has two
  ASSERT_EQ(Run({"-B"}), 0);
  std::string out = Out();
  EXPECT_LT(out.find("Making backups...\n"), out.find("Your LASTREAD.BBS is corrupted, ignoring LASTREAD.BBS.\n"));
  EXPECT_EQ(ReadBytes(P("LASTREAD.BBS")), Bytes(401 * 3, 9));
  // An ignored LASTREAD.BBS is neither packed nor backed up, even under -B, but the users are
  // still packed.
  EXPECT_FALSE(testing::Exists(P("LASTREAD.BAK")));
  EXPECT_EQ(Names(), std::vector<std::string>{"Ann"});
}

// ---- backups ----

TEST_F(CompactTest, BackupsHoldTheOldFiles) {
  WriteBase(dir_.path(), {{"Ann", 0, 10, "12-01-26", 0}, {"Bob", kDel, 10, "12-01-26", 1}}, {{"Ann"}, {"Bob"}});
  auto before = TakeSnapshot(dir_.path());
  ASSERT_EQ(Run({"-B"}), 0);
  EXPECT_NE(Out().find("Making backups...\n"), std::string::npos);
  auto after = TakeSnapshot(dir_.path());
  // The backups must equal the files as they were before packing, Bob's records included.
  EXPECT_EQ(after["USERS.BAK"], before["USERS.BBS"]);
  EXPECT_EQ(after["VUSERS.BAK"], before["VUSERS.BBS"]);
  EXPECT_EQ(after["LASTREAD.BAK"], before["LASTREAD.BBS"]);
  EXPECT_EQ(after["VCONFIG.BBS"], before["VCONFIG.BBS"]);
  EXPECT_EQ(CheckUserBase(dir_.path()), "");

  // The same base packed in place gives the same files.
  TempDir other;
  WriteBase(other.path(), {{"Ann", 0, 10, "12-01-26", 0}, {"Bob", kDel, 10, "12-01-26", 1}}, {{"Ann"}, {"Bob"}});
  std::ostringstream sink;
  ASSERT_EQ(RunCompact({}, other.path(), sink), 0);
  auto inPlace = TakeSnapshot(other.path());
  for (const char* f : {"USERS.BBS", "VUSERS.BBS", "LASTREAD.BBS", "NAMEIDX.BBS"}) EXPECT_EQ(inPlace[f], after[f]) << f;
  // count looks the name up without adding it, which operator[] would do.
  EXPECT_EQ(inPlace.count("USERS.BAK"), 0u);
}

TEST_F(CompactTest, RemoveBackupsWithAndWithoutNewOnes) {
  WriteBase(dir_.path(), {{"Ann"}, {"Bob", kDel}}, {});
  for (const char* f : {"USERS.BAK", "VUSERS.BAK", "LASTREAD.BAK"}) WriteBytes(P(f), Bytes(3, 1));
  ASSERT_EQ(Run({"-R"}), 0);
  // The text pins the order: the backups go after USERS.BBS is updated and before the index is
  // rebuilt.
  EXPECT_NE(Out().find("Updating USERS.BBS...\nRemoving backups...\nRebuilding name index file\n"), std::string::npos);
  for (const char* f : {"USERS.BAK", "VUSERS.BAK", "LASTREAD.BAK"}) EXPECT_FALSE(testing::Exists(P(f))) << f;

  WriteBase(dir_.path(), {{"Ann"}, {"Bob", kDel}}, {});
  // With both options the run's own backups are made and then removed, so none are left at the
  // end.
  ASSERT_EQ(Run({"-B", "-R"}), 0);
  for (const char* f : {"USERS.BAK", "VUSERS.BAK", "LASTREAD.BAK"}) EXPECT_FALSE(testing::Exists(P(f))) << f;
  EXPECT_EQ(Names(), std::vector<std::string>{"Ann"});
}

// A small file system of its own, where the free space is known. Needs
// the right to mount (root); the tests skip without it.
class SmallDisk {
 public:
  // A failed mount is not an error here; path() is then a plain directory without a size limit, so
  // a test must ask mounted() before it relies on the free space.
  explicit SmallDisk(std::size_t kb) {
    path_ = dir_.path() + "/disk";
    std::filesystem::create_directories(path_);
    std::string opts = "size=" + std::to_string(kb) + "k";
    mounted_ = ::mount("tmpfs", path_.c_str(), "tmpfs", 0, opts.c_str()) == 0;
  }
  // The destructor's body runs before the members are destroyed, so the file system is unmounted
  // by the time dir_ goes.
  ~SmallDisk() {
    if (mounted_) ::umount(path_.c_str());
  }
  bool mounted() const { return mounted_; }
  const std::string& path() const { return path_; }

 private:
  TempDir dir_;
  std::string path_;
  bool mounted_ = false;
};

// Users with an odd number carry the delete mark, so 200 users leave 100 after a run.
std::vector<MainUser> HalfDeleted(int n) {
  std::vector<MainUser> users;
  for (int i = 0; i < n; ++i) users.push_back({"User " + std::to_string(i), static_cast<std::uint8_t>(i % 2 ? kDel : 0)});
  return users;
}

TEST(CompactDiskSpace, TooLittleRoomForBackups) {
  // 200 users of 158 + 684 + 400 bytes: about 250 KB of files, 150 KB free.
  SmallDisk disk(400);
  if (!disk.mounted()) GTEST_SKIP() << "cannot mount a small file system here";
  std::vector<ExtUser> exts;
  for (int i = 0; i < 200; ++i) exts.push_back({"User " + std::to_string(i)});
  WriteBase(disk.path(), HalfDeleted(200), exts);
  auto before = TakeSnapshot(disk.path());
  std::ostringstream out;
  EXPECT_EQ(RunCompact({"-B"}, disk.path(), out), 1);
  EXPECT_NE(out.str().find("Sorry, there isn't enough disk space to make backup files.\n"), std::string::npos);
  // This line belongs to -O; without that option the lack of room ends the run before anything is
  // written.
  EXPECT_EQ(out.str().find("Ignoring backups..."), std::string::npos);
  EXPECT_EQ(TakeSnapshot(disk.path()), before);

  out.str("");
  // Packing still fits where the backups did not: the 100 users left need 100 * 1242 = 124,200
  // bytes for the three packed files.
  EXPECT_EQ(RunCompact({"-B", "-O"}, disk.path(), out), 0);
  EXPECT_NE(out.str().find("disk space to make backup files.\nIgnoring backups...\n"), std::string::npos);
  EXPECT_FALSE(testing::Exists(disk.path() + "/USERS.BAK"));
  EXPECT_EQ(ReadBytes(disk.path() + "/USERS.BBS").size(), 100u * 158);
  EXPECT_EQ(CheckUserBase(disk.path()), "");
}

TEST(CompactDiskSpace, FullDiskChangesNothing) {
  SmallDisk disk(400);
  if (!disk.mounted()) GTEST_SKIP() << "cannot mount a small file system here";
  std::vector<ExtUser> exts;
  for (int i = 0; i < 200; ++i) exts.push_back({"User " + std::to_string(i)});
  std::vector<MainUser> users = HalfDeleted(200);
  for (auto& u : users) u.attr = 0;  // all but one stay: the new files do not fit
  // The 199 users left need 199 * 1242 = 247,158 bytes of new files beside 248,400 bytes of old
  // ones, more than the 409,600 the disk holds.
  users[3].attr = kDel;
  WriteBase(disk.path(), users, exts);
  auto before = TakeSnapshot(disk.path());
  std::ostringstream out;
  try {
    RunCompact({}, disk.path(), out);
    // Any normal return is a failure, whatever its value, since the write error has to arrive as
    // an exception.
    ADD_FAILURE() << "the run should have found the disk full";
  } catch (const DosError& e) {
    EXPECT_EQ(e.code(), 101);
  }
  EXPECT_EQ(TakeSnapshot(disk.path()), before);  // no work files either
}

// ---- limits ----

TEST_F(CompactTest, MoreUsersThanPointersCanLinkAreRefused) {
  std::vector<MainUser> users;
  // The loop includes kMaxUsers itself, so it makes 32768 users to keep, one more than a pointer
  // can number.
  for (int i = 0; i <= kMaxUsers; ++i) users.push_back({"User " + std::to_string(i)});
  users.push_back({"Gone", kDel});
  WriteBase(dir_.path(), users, {}, true);
  auto before = TakeSnapshot(dir_.path());
  // The refusal comes before the backups: although -B is given, the snapshot below shows no new
  // file.
  EXPECT_EQ(Run({"-B"}), 1);
  EXPECT_NE(Out().find("more than 32767 users would remain"), std::string::npos);
  EXPECT_NE(Out().find("Nothing was changed."), std::string::npos);
  EXPECT_EQ(TakeSnapshot(dir_.path()), before);

  // Removing one more brings the base within reach.
  users[5].attr = kDel;
  WriteBase(dir_.path(), users, {}, true);
  ASSERT_EQ(Run({}), 0);
  EXPECT_EQ(ReadBytes(P("USERS.BBS")).size(), 158u * kMaxUsers);
}

TEST_F(CompactTest, ExtendedPointerBeyondSixteenBitsIsRefused) {
  // Ann's 32768 records take places 0 to 32767 and all stay, since she is kept. Bob's record
  // therefore cannot move down from 32768, one above the largest signed 16-bit number.
  std::vector<ExtUser> exts(kMaxUsers + 1, ExtUser{"Ann"});
  exts.push_back({"Bob"});
  WriteBase(dir_.path(), {{"Ann"}, {"Bob"}, {"Del", kDel}}, exts);
  auto before = TakeSnapshot(dir_.path());
  EXPECT_EQ(Run({}), 1);
  EXPECT_NE(Out().find("\"Bob\" would be record 32768 of VUSERS.BBS"), std::string::npos);
  EXPECT_EQ(TakeSnapshot(dir_.path()), before);
}

TEST_F(CompactTest, EmptyResultLeavesTheIndexAlone) {
  WriteBase(dir_.path(), {{"Ann", kDel}, {"Bob", kDel}}, {{"Ann"}});
  WriteBytes(P("NAMEIDX.BBS"), Bytes(18, 0x42));
  ASSERT_EQ(Run({}), 0);
  EXPECT_EQ(Out().find("Rebuilding name index file"), std::string::npos);
  // With no users left there is nothing to index, so the old index stays byte for byte as it was.
  EXPECT_EQ(ReadBytes(P("NAMEIDX.BBS")), Bytes(18, 0x42));
  EXPECT_TRUE(ReadBytes(P("USERS.BBS")).empty());
  EXPECT_NE(Out().find("Deleted 2 user(s).\n"), std::string::npos);
}

// ---- per-user info files ----

class InfoFilesTest : public CompactTest {
 protected:
  void SetUp() override {
    // The base class sets the clock. A drive mapping from the caller's environment is cleared
    // below, so that it cannot steer these tests.
    CompactTest::SetUp();
    ::unsetenv("VNTX_DRIVE_C");
    std::filesystem::create_directories(dir_ / "INFO");
    // The name is written out instead of computed, so a change in how UserInfoFileName forms names
    // would make these tests fail. Since / binds tighter than +, the file name is appended to the
    // joined path and the literal needs its own slash.
    WriteBytes(dir_ / "INFO/" + "5c7cfcb7.INF", Bytes(1, 1));  // ABC, removed
    WriteBytes(dir_ / "INFO/" + UserInfoFileName("Ann"), Bytes(1, 2));  // kept
  }
  // Environment variables belong to the whole process, so a mapping left set would carry over into
  // later tests.
  void TearDown() override {
    ::unsetenv("VNTX_DRIVE_C");
    ::unsetenv("VNTX_DRIVE_Q");
    CompactTest::TearDown();
  }
  // The removed user is "abc" while his file is the one for ABC, so finding it also shows that
  // case does not matter in the name.
  void Base(const std::string& infoPath) { WriteBase(dir_.path(), {{"Ann"}, {"abc", kDel}}, {}, true, infoPath); }
  bool Removed() const { return !testing::Exists(dir_ / "INFO/" + "5c7cfcb7.INF"); }
};

TEST_F(InfoFilesTest, HostPathWithTrailingSeparator) {
  Base(dir_ / "INFO/");
  ASSERT_EQ(Run({}), 0);
  EXPECT_TRUE(Removed());
  EXPECT_TRUE(testing::Exists(dir_ / "INFO/" + UserInfoFileName("Ann")));
}

TEST_F(InfoFilesTest, DosPathOnAMappedDrive) {
  ::setenv("VNTX_DRIVE_C", dir_.path().c_str(), 1);
  // The directory is INFO on disk and "info" in the path, so the lookup on a mapped drive has to
  // ignore case, as DOS does.
  Base("C:\\info\\");
  ASSERT_EQ(Run({}), 0);
  EXPECT_TRUE(Removed());
}

TEST_F(InfoFilesTest, MissingDirectoryIsANote) {
  Base(dir_ / "NOWHERE");
  // A missing directory costs no more than a note: the result is still 0 and the users are packed.
  ASSERT_EQ(Run({}), 0);
  EXPECT_NE(Out().find("does not exist; no .inf files deleted."), std::string::npos);
  EXPECT_EQ(Names(), std::vector<std::string>{"Ann"});
  ::setenv("VNTX_DRIVE_Q", "", 1);
  Base("Q:\\INFO");
  ASSERT_EQ(Run({}), 0);
  EXPECT_NE(Out().find("VNTX_DRIVE_Q"), std::string::npos);
}

TEST_F(InfoFilesTest, EmptyPathIsTheRootOfTheMappedDrive) {
  // Unmapped: the host root is never searched.
  Base("");
  auto cwd = std::filesystem::current_path();
  std::filesystem::create_directories(dir_ / "INFO/BBS");
  // The run stands one level below INFO, where the .INF file lies, so the file is found only if
  // the search begins at the drive's root and not in the current directory.
  std::filesystem::current_path(dir_ / "INFO/BBS");
  ASSERT_EQ(Run({}), 0);
  EXPECT_NE(Out().find("UserInfoPath is empty"), std::string::npos);
  EXPECT_FALSE(Removed());
  // Mapped: drive C: is INFO, and the current directory lies on it.
  ::setenv("VNTX_DRIVE_C", (dir_ / "INFO").c_str(), 1);
  // The first run has already packed "abc" away, so the base is written again to give the second
  // run a user to remove.
  Base("");
  ASSERT_EQ(Run({}), 0);
  std::filesystem::current_path(cwd);
  EXPECT_TRUE(Removed());
}

// ---- interrupted runs ----

TEST_F(CompactTest, LeftoversOfAnInterruptedRunAreCleanedFirst) {
  WriteBase(dir_.path(), {{"Ann"}, {"Bob", kDel}}, {});
  WriteBytes(P("VTXN123456-0.$$$"), Bytes(10, 1));
  ASSERT_EQ(Run({}), 0);
  // Position 0 pins the note directly after the banner, ahead of the messages of the passes.
  EXPECT_EQ(Out().find(std::string(kBanner) + "\n\nNote: an interrupted run had not saved the user base"), 0u);
  EXPECT_FALSE(testing::Exists(P("VTXN123456-0.$$$")));
}

}  // namespace
}  // namespace vntx::packer
