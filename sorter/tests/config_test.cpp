// Arguments, LINEUP.CFG and where it is found.
#include <gtest/gtest.h>

#include <filesystem>

#include "support/tempdir.h"
#include "sorter/config.h"
#include "sorter/sortspec.h"

namespace vntx::lineup {
namespace {

struct TermCase {
  const char* word;
  std::optional<SortTerm> term;
};
// GoogleTest finds this by argument-dependent lookup and prints the word for a case instead of the
// raw bytes of the struct.
void PrintTo(const TermCase& c, std::ostream* os) { *os << c.word; }

class Terms : public ::testing::TestWithParam<TermCase> {};

TEST_P(Terms, MatchTheFirstKeyNameTheWordStartsWith) {
  EXPECT_EQ(ParseTerm(ArgUpper(GetParam().word)), GetParam().term) << GetParam().word;
}

// A word may be longer than the key name but not shorter: SECURITY gives SEC, FIRS gives nothing.
// "DL-" loses its dash as a direction, and the "DL" left over fits neither DL key.
INSTANTIATE_TEST_SUITE_P(
    Words, Terms,
    ::testing::Values(TermCase{"sec-", SortTerm{SortKey::kSecurity, true}},
                      TermCase{"SECURITY", SortTerm{SortKey::kSecurity, false}},
                      TermCase{"last+", SortTerm{SortKey::kLast, false}},
                      TermCase{"DL-KBYTES", SortTerm{SortKey::kDownloadKb, false}},
                      TermCase{"dl-times-", SortTerm{SortKey::kDownloads, true}},
                      TermCase{"UL-KB-", SortTerm{SortKey::kUploadKb, true}},
                      TermCase{"ul-times", SortTerm{SortKey::kUploads, false}},
                      TermCase{"HighMsg", SortTerm{SortKey::kHighMsg, false}},
                      TermCase{"calls-", SortTerm{SortKey::kCalls, true}},
                      TermCase{"DL-", std::nullopt}, TermCase{"XYZ", std::nullopt}, TermCase{"-", std::nullopt},
                      TermCase{"FIRS", std::nullopt}, TermCase{"+", std::nullopt}));

TEST(ArgUpper, LettersAndTheEightAccentedOnes) {
  EXPECT_EQ(ArgUpper("abz\x81\x82\x84\x86\x87\x91\x94\xA4"), "ABZ\x9A\x90\x8E\x8F\x80\x92\x99\xA5");
  // Other accented letters stay as they are (unlike the index upper-casing).
  EXPECT_EQ(ArgUpper("\x85\x83\xA0"), "\x85\x83\xA0");
}

TEST(HelpArguments, OnlyTheThreeExactForms) {
  EXPECT_TRUE(IsHelpArgument("?"));
  EXPECT_TRUE(IsHelpArgument("-?"));
  EXPECT_TRUE(IsHelpArgument("/?"));
  EXPECT_FALSE(IsHelpArgument("X?"));
  EXPECT_FALSE(IsHelpArgument("--?"));
}

TEST(ConfigText, Keywords) {
  // Mixed CRLF and LF line ends, blanks around a value, a lower-case keyword and an unknown one
  // must not disturb the lines that count.
  auto cfg = ParseConfig(
      "; comment\r\n"
      "\n"
      "   sysopname   John Doe  \r\n"
      "SYSOPSEC 100\n"
      "SysopSec abc\n"
      "SORTBY SEC- LAST+ FIRST\n"
      "UNKNOWN value\n"
      "STOPIFERROR\n");
  EXPECT_EQ(cfg.sysops.names, std::vector<std::string>{"JOHN DOE"});
  // A level that is not a number still takes a place in the list, as 0.
  EXPECT_EQ(cfg.sysops.levels, (std::vector<std::uint16_t>{100, 0}));
  EXPECT_EQ(cfg.sortBy, (std::vector<std::string>{"SEC-", "LAST+", "FIRST"}));
  EXPECT_TRUE(cfg.stopIfError);
}

TEST(ConfigText, AtMostTenSysopsOfThirtyFiveCharacters) {
  std::string text;
  // Twelve names and twelve levels: n0 to n9 fill the list, and what follows is dropped rather
  // than pushing earlier entries out.
  for (int i = 0; i < 12; ++i) text += "SYSOPNAME n" + std::to_string(i) + "\nSYSOPSEC " + std::to_string(i) + "\n";
  text += "SYSOPNAME " + std::string(40, 'x') + "\n";
  auto cfg = ParseConfig(text);
  ASSERT_EQ(cfg.sysops.names.size(), 10u);
  EXPECT_EQ(cfg.sysops.names.back(), "N9");
  EXPECT_EQ(cfg.sysops.levels.size(), 10u);
  // Parsed on its own, because in the text above the list is already full when the long name
  // comes: here 40 characters are cut to 35.
  EXPECT_EQ(ParseConfig("SYSOPNAME " + std::string(40, 'x')).sysops.names[0], std::string(35, 'X'));
}

TEST(ConfigText, SortByValuesAreNotUpperCased) {
  auto cfg = ParseConfig("SORTBY sec- LAST\n");
  ASSERT_EQ(cfg.sortBy.size(), 2u);
  // ParseTerm compares case-sensitively, so the "sec" left after the dash does not match SEC.
  EXPECT_FALSE(ParseTerm(cfg.sortBy[0]).has_value());
  EXPECT_TRUE(ParseTerm(cfg.sortBy[1]).has_value());
}

TEST(HostText, Utf8BecomesCp437AndCp437Stays) {
  // The hex escapes end where they should because r and l are not hex digits; before a letter from
  // a to f the literal would have to be split.
  EXPECT_EQ(HostTextToCp437("J\xC3\xB6rg M\xC3\xBCller"), "J\x94rg M\x81ller");
  EXPECT_EQ(HostTextToCp437("J\x94rg"), "J\x94rg");  // not UTF-8: CP437 already
  EXPECT_EQ(HostTextToCp437("SEC-"), "SEC-");
  // A UTF-8 configuration names the sysop the way USERS.BBS spells him.
  auto cfg = ParseConfig(HostTextToCp437("SYSOPNAME J\xC3\xB6rg\n"));
  // The two UTF-8 bytes become 0x94, and upper-casing the name makes that 0x99, so the conversion
  // has to come before the parsing.
  EXPECT_EQ(cfg.sysops.names, std::vector<std::string>{"J\x99RG"});
}

TEST(ConfigSearch, CurrentThenProgramThenVntxThenPath) {
  vntx::testing::TempDir root;
  const char* names[] = {"cur", "prog", "vntx", "p1", "p2"};
  for (const char* n : names) std::filesystem::create_directory(root / n);
  auto put = [&](const char* n) { vntx::testing::WriteBytes(root / n + "/LINEUP.CFG", {'x'}); };
  auto find = [&] {
    return FindConfigFile(root / "cur", root / "prog", root / "vntx", root / "p1" + ":" + root / "p2");
  };
  // Files are added from the last place searched to the first and none is removed, so each new one
  // must win over all those already there.
  EXPECT_EQ(find(), std::nullopt);
  put("p2");
  EXPECT_EQ(find(), root / "p2/LINEUP.CFG");
  put("p1");
  EXPECT_EQ(find(), root / "p1/LINEUP.CFG");
  put("vntx");
  EXPECT_EQ(find(), root / "vntx/LINEUP.CFG");
  put("prog");
  EXPECT_EQ(find(), root / "prog/LINEUP.CFG");
  // The lower-case file name must be found as well, here in the place that comes first.
  vntx::testing::WriteBytes(root / "cur/lineup.cfg", {'x'});
  EXPECT_EQ(find(), root / "cur/lineup.cfg");
}

}  // namespace
}  // namespace vntx::lineup
