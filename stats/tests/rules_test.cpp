// One rule at a time, on variations of the small system.
#include <gtest/gtest.h>

#include <filesystem>

#include "fixture.h"
#include "platform/doserror.h"
#include "support/tempdir.h"

namespace vntx::rankmill::testing {
namespace {

using vntx::testing::TempDir;

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Sorted because directory_iterator gives no fixed order; by byte value, upper case comes before
// lower case.
std::vector<std::string> FilesIn(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// Writes a system into its own directory and runs the generator once. The directory lives as long
// as the object, so a test can change files and run again. Asc and Ans read from disk at each call
// and need TOP as the output name.
struct Ran {
  TempDir dir{"rankmill"};
  RunResult result;
  Ran(const SystemSpec& spec, const std::vector<std::string>& args) {
    WriteSystem(dir.path(), spec);
    result = RunIn(dir.path(), args);
  }
  std::string Asc() const { return dir.Read("TEXT/TOP.ASC"); }
  std::string Ans() const { return dir.Read("TEXT/TOP.ANS"); }
};

// The downloads show who takes part: Anna 7, Bob 7, Astrid 2 and Bart 0 make 16, and the sysop's
// 99 brings it to 115. As a signed word 32768 would be negative and shut everyone out.
TEST(RankmillRules, HighSecurityLevelIsAWord) {
  struct Case {
    std::uint16_t high;
    const char* head;
  } cases[] = {
      {0, "Percents of       0 I"},      // nobody takes part
      {1000, "Percents of      16 I"},   // the sysop (5000) is out
      {32768, "Percents of     115 I"},  // everybody, not nobody
      {65535, "Percents of     115 I"},
  };
  for (const auto& c : cases) {
    SystemSpec s = SmallSystem();
    s.highSecurity = c.high;
    Ran r(s, {"TOP", "d5"});
    ASSERT_EQ(r.result.rc, 0);
    EXPECT_TRUE(Has(r.Asc(), c.head)) << c.high;
    if (c.high == 0) {
      // The list length follows the records, not the participants, so a nameless row remains, and
      // a total of 0 prints as 0.0%.
      EXPECT_TRUE(Has(r.Asc(), "  I   1. " + std::string(36, ' ') + "    0" + std::string(9, ' ') + "  0.0%")) << c.high;
    }
  }
}

TEST(RankmillRules, AgeLineOffRemovesTheAgeFromBoth) {
  SystemSpec s = SmallSystem();
  s.ageLineOff = 1;
  Ran r(s, {"TOP", "i"});
  EXPECT_FALSE(Has(r.Asc(), "average age"));
  EXPECT_FALSE(Has(r.Ans(), "average age"));
  EXPECT_TRUE(Has(r.Asc(), "Total users in system             : 5"));
}

// The average is Anna's age alone. On 16-Dec-26 the birthday 12-17-05 is still a day away and
// gives 20, 12-16-05 gives 21, and year 75 is taken as 1975. A date that yields no age leaves
// nobody to average, which prints 0 and not 0.0.
TEST(RankmillRules, AgesUseTheCenturyWindow) {
  struct Case {
    const char* birthday;
    const char* average;
  } cases[] = {
      {"12-17-05", "20.0"}, {"12-16-05", "21.0"}, {"?\?-?\?-?\?", "0"},  {"13-01-90", "0"},
      {"01-01-00", "0"},    {"1-1-90", "0"},      {"12-31-26", "0"},  {"12-16-75", "51.0"},
  };
  for (const auto& c : cases) {
    SystemSpec s = SmallSystem();
    s.users.resize(2);  // the sysop (left out by name) and Anna
    s.users[1].birthday = c.birthday;
    Ran r(s, {"TOP", "i"});
    EXPECT_TRUE(Has(r.Asc(), std::string("User's average age                : ") + c.average + "\r\n"))
        << c.birthday;
  }
}

// 40000 does not fit a signed 16-bit value. 40000 of 40225 is 99.44%, printed as 99.4%.
TEST(RankmillRules, MessageCountsAreWords) {
  SystemSpec s = SmallSystem();
  s.areaMessages = {{1, 40000}, {3, 25}, {5, 200}};
  s.totalMessages = 40225;
  Ran r(s, {"TOP", "b5"});
  EXPECT_TRUE(Has(r.Asc(), "Percents of   40225 I"));
  EXPECT_TRUE(Has(r.Asc(), "  I   1. General" + std::string(29, ' ') + "40000          99.4%"));
}

TEST(RankmillRules, FiveUsersGiveFourRowsOfTwenty) {
  Ran r(SmallSystem(), {"TOP", "u20"});
  EXPECT_TRUE(Has(r.Asc(), "  I   4. "));
  EXPECT_FALSE(Has(r.Asc(), "  I   5. "));
  EXPECT_TRUE(Has(r.Asc(), "      5. Total Upload Times"));
}

// With no records the lists have length 0, so the totals line carries number 1, and the averages
// print a plain 0.
TEST(RankmillRules, EmptyUserBaseGivesEmptyLists) {
  SystemSpec s = SmallSystem();
  s.users.clear();
  Ran r(s, {"TOP", "d5", "t5", "i"});
  ASSERT_EQ(r.result.rc, 0);
  EXPECT_FALSE(Has(r.Asc(), "  I   1. "));
  EXPECT_TRUE(Has(r.Asc(), "      1. Total Download Times          0"));
  EXPECT_TRUE(Has(r.Asc(), "Avg. Download times for each user : 0\r\n"));
  EXPECT_TRUE(Has(r.Asc(), "Total users in system             : 0\r\n"));
}

TEST(RankmillRules, TornLastRecordIsNoRecord) {
  Ran whole(SmallSystem(), {"TOP", "d5", "t5", "i"});
  Ran torn(SmallSystem(), {"TOP", "d5", "t5", "i"});
  // Both tails are shorter than a record, 100 of 158 bytes and 683 of 684, and not zero, so that
  // using them could show in the output. The run below overwrites the bulletins of the first one.
  std::string users = torn.dir.Read("USERS.BBS") + std::string(100, '\x07');
  std::string exts = torn.dir.Read("VUSERS.BBS") + std::string(683, '\x07');
  torn.dir.Write("USERS.BBS", users);
  torn.dir.Write("VUSERS.BBS", exts);
  ASSERT_EQ(RunIn(torn.dir.path(), {"TOP", "d5", "t5", "i"}).rc, 0);
  EXPECT_EQ(torn.Asc(), whole.Asc());
  EXPECT_EQ(torn.Ans(), whole.Ans());
}

// The sysop is left out and the deleted user counts: 4 * 2000000000 = 8000000000, so each has
// 25.0%. The average divides by all five records, giving 1600000000.0.
TEST(RankmillRules, MinutesAreSummedIn64Bits) {
  SystemSpec s = SmallSystem();
  for (auto& u : s.users) u.minutes = 2000000000;
  Ran r(s, {"TOP", "t3", "i"});
  EXPECT_TRUE(Has(r.Asc(), "Percents of 8000000000 I"));
  EXPECT_TRUE(Has(r.Asc(), "2000000000          25.0%"));
  EXPECT_TRUE(Has(r.Asc(), "Total Minutes used in system      : 8000000000 Min"));
  EXPECT_TRUE(Has(r.Asc(), "Avg. Minutes used by each user    : 1600000000.0 Min"));
}

TEST(RankmillRules, LongSectionTitlesAreWrittenWhole) {
  SystemSpec s = SmallSystem();
  s.bbsName = std::string(40, 'W');
  Ran r(s, {"TOP", "i"});
  const std::string title = "File Area statistics from " + std::string(40, 'W') + " on 16-Dec-26 at 10:00\r\n";
  EXPECT_TRUE(Has(r.Asc(), "Kb" "\r\n" + title) || Has(r.Asc(), "generator\r\n" + title));
  EXPECT_TRUE(Has(r.Ans(), "\x1b[32;1m" + title));
}

// An existing top.asc is rewritten under its own spelling instead of gaining a TOP.ASC beside it,
// and the argument's .TXT is dropped.
TEST(RankmillRules, OutputNameExtensionAndLetterCase) {
  TempDir dir("rankmill");
  WriteSystem(dir.path(), SmallSystem());
  dir.Write("TEXT/top.asc", "yesterday");
  ASSERT_EQ(RunIn(dir.path(), {"TOP.TXT", "d5"}).rc, 0);
  EXPECT_EQ(FilesIn(dir.path() + "/TEXT"), (std::vector<std::string>{"TOP.ANS", "top.asc"}));
  EXPECT_EQ(dir.Read("TEXT/top.asc").substr(0, 2), "\x05\x0c");
}

// A directory in the argument replaces the one from CONFIG.BBS, and the base name keeps its letter
// case.
TEST(RankmillRules, OutputDirectoryFromTheName) {
  TempDir dir("rankmill");
  WriteSystem(dir.path(), SmallSystem());
  std::filesystem::create_directories(dir.path() + "/BULL");
  ASSERT_EQ(RunIn(dir.path(), {dir.path() + "/BULL/news", "c3"}).rc, 0);
  EXPECT_EQ(FilesIn(dir.path() + "/BULL"), (std::vector<std::string>{"news.ANS", "news.ASC"}));
  EXPECT_TRUE(FilesIn(dir.path() + "/TEXT").empty());
}

TEST(RankmillRules, InvalidListLetterIsReportedAndSkipped) {
  Ran r(SmallSystem(), {"TOP", "X5", "u2"});
  ASSERT_EQ(r.result.rc, 0);
  EXPECT_NE(std::find(r.result.lines.begin(), r.result.lines.end(), "\xFE Invalid Commandline Parameter : X5"),
            r.result.lines.end());
  EXPECT_EQ(r.Asc().find("\x0c"), r.Asc().rfind("\x0c"));  // one page only
}

TEST(RankmillRules, OnlyTheOutputNameShowsUsage) {
  Ran r(SmallSystem(), {"TOP"});
  EXPECT_EQ(r.result.rc, 0);
  ASSERT_FALSE(r.result.lines.empty());
  EXPECT_EQ(r.result.lines[0], "Usage   : RKML #Output_FileName #List_Type");
  EXPECT_EQ(r.result.lines.back(), "Example : RKML TOP20 u20 d20 i");
  EXPECT_TRUE(FilesIn(r.dir.path() + "/TEXT").empty());
}

// The cut lengths of CONFIG, BOARDS and MSGINFO are one byte under the full file. The directory
// listing also proves that no work file stays behind. b5 has to be among the arguments, because a
// missing MSGINFO.BBS goes unnoticed without an area list.
TEST(RankmillRules, BadInputKeepsYesterdaysBulletins) {
  struct Case {
    const char* file;
    std::size_t keep;  // bytes left; npos: removed
    const char* message;
  } cases[] = {
      {"USERS.BBS", std::string::npos, "\xFE USERS.BBS not found"},
      {"VUSERS.BBS", std::string::npos, "\xFE VUSERS.BBS not found"},
      {"CONFIG.BBS", std::string::npos, "\xFE CONFIG.BBS not found"},
      {"VCONFIG.BBS", std::string::npos, "\xFE VCONFIG.BBS not found"},
      {"BOARDS.BBS", std::string::npos, "\xFE BOARDS.BBS not found"},
      {"MSG/MSGINFO.BBS", std::string::npos, "\xFE MSGINFO.BBS not found"},
      {"CONFIG.BBS", 9710, "\xFE CONFIG.BBS is too short"},
      {"VCONFIG.BBS", 100, "\xFE VCONFIG.BBS is too short"},
      {"BOARDS.BBS", 13999, "\xFE BOARDS.BBS is too short"},
      {"MSG/MSGINFO.BBS", 405, "\xFE MSGINFO.BBS is too short"},
  };
  for (const auto& c : cases) {
    TempDir dir("rankmill");
    WriteSystem(dir.path(), SmallSystem());
    dir.Write("TEXT/TOP.ASC", "old asc");
    dir.Write("TEXT/TOP.ANS", "old ans");
    if (c.keep == std::string::npos) std::filesystem::remove(dir / c.file);
    else std::filesystem::resize_file(dir / c.file, c.keep);
    RunResult r = RunIn(dir.path(), {"TOP", "d5", "i", "b5"});
    EXPECT_EQ(r.rc, 2) << c.message;
    ASSERT_FALSE(r.lines.empty());
    EXPECT_EQ(r.lines.back(), c.message);
    EXPECT_EQ(FilesIn(dir.path() + "/TEXT"), (std::vector<std::string>{"TOP.ANS", "TOP.ASC"})) << c.message;
    EXPECT_EQ(dir.Read("TEXT/TOP.ASC"), "old asc");
    EXPECT_EQ(dir.Read("TEXT/TOP.ANS"), "old ans");
  }
}

// A directory sitting on the name of the .ANS work file, or on TOP.ANS itself, makes the run fail.
// The old TOP.ASC has to survive both, so the two bulletins must not be replaced one by one as
// they are finished. Code 0 in the table accepts any error code.
TEST(RankmillRules, FailedWriteLeavesNoWorkFile) {
  struct Case {
    const char* inTheWay;
    int code;
  } cases[] = {{"TEXT/TOP.ANS.$$$", 0}, {"TEXT/TOP.ANS", 5}};
  for (const auto& c : cases) {
    TempDir dir("rankmill");
    WriteSystem(dir.path(), SmallSystem());
    dir.Write("TEXT/TOP.ASC", "old asc");
    std::filesystem::create_directories(dir / c.inTheWay);
    try {
      RunIn(dir.path(), {"TOP", "d5"});
      // ADD_FAILURE goes on to the checks below, where FAIL would leave the test.
      ADD_FAILURE() << "no error";
    } catch (const DosError& e) {
      if (c.code != 0) {
        EXPECT_EQ(e.code(), c.code);
      }
    }
    EXPECT_EQ(dir.Read("TEXT/TOP.ASC"), "old asc") << c.inTheWay;
    EXPECT_FALSE(std::filesystem::exists(dir / "TEXT/TOP.ASC.$$$")) << c.inTheWay;
  }
}

TEST(RankmillRules, MsgInfoOnlyForAnAreaList) {
  TempDir dir("rankmill");
  WriteSystem(dir.path(), SmallSystem());
  std::filesystem::remove(dir / "MSG/MSGINFO.BBS");
  EXPECT_EQ(RunIn(dir.path(), {"TOP", "d5", "i"}).rc, 0);
}

TEST(RankmillRules, MissingTextDirectoryIsPathNotFound) {
  TempDir dir("rankmill");
  WriteSystem(dir.path(), SmallSystem());
  // remove succeeds because TEXT is still empty. CONFIG.BBS goes on naming it, and the run has to
  // throw rather than create it.
  std::filesystem::remove(dir / "TEXT");
  try {
    RunIn(dir.path(), {"TOP", "d5"});
    FAIL() << "no error";
  } catch (const DosError& e) {
    EXPECT_EQ(e.code(), 3);
  }
  EXPECT_FALSE(std::filesystem::exists(dir / "TEXT"));
}

TEST(RankmillRules, ColourFileShortOrOutOfRange) {
  TempDir dir("rankmill");
  WriteSystem(dir.path(), SmallSystem());
  // Colour 1 (title words) is 2, colour 2 is out of range, 3.. missing.
  dir.Write("RANKMILL.CFG", std::string("\x02\x10", 2));
  RunResult r = RunIn(dir.path(), {"TOP", "d5"});
  ASSERT_EQ(r.rc, 0);
  EXPECT_EQ(r.lines[0], "\xFE Reading Colors...");
  EXPECT_TRUE(Has(r.lines[1], "RANKMILL.CFG"));
  // Byte 0x10 is 16, above the limit of 15, so colour 2 is listed along with the missing 3 to 15.
  EXPECT_TRUE(Has(r.lines[1], "2 3 4 5 6 7 8 9 10 11 12 13 14 15"));
  std::string ans = dir.Read("TEXT/TOP.ANS");
  // The title words take value 2 from the file, which gives 0;32. The BBS name falls back to the
  // built-in value of colour 2, 11, which gives 36;1.
  EXPECT_TRUE(Has(ans, "\x1b[0;32m    Best Downloaders in \x1b[36;1mTest BBS"));
}

}  // namespace
}  // namespace vntx::rankmill::testing
