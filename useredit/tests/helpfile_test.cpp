/*
 * Checks the help parser on texts held in memory, the loader on a missing file and on the help
 * file in the source tree, and the message for each kind of error code. A result carries an error
 * number, 0 for success, next to the topics keyed by their number.
 */
#include "helpfile.h"

#include <gtest/gtest.h>

#include "helpcontext.h"
#include "support/tempdir.h"

namespace vntx::useredit {
namespace {

using TempDir = vntx::testing::SlashedTempDir;

// Comment lines vanish, but an empty line inside a topic is kept: topic 1 ends up as "line a" and
// "". Line ends are stripped.
TEST(HelpFile, ParsesTopics) {
  auto r = ParseHelpText("VNTXUSER HELP 1\r\n; comment\r\n@topic 1 Record screen\r\nline a\r\n\r\n@topic 2 Jump\r\nb\r\n@end\r\n");
  ASSERT_EQ(r.error, 0);
  ASSERT_EQ(r.help.topics.size(), 2u);
  EXPECT_EQ(r.help.topics[1].title, "Record screen");
  EXPECT_EQ(r.help.topics[1].lines, (std::vector<std::string>{"line a", ""}));
  EXPECT_EQ(r.help.topics[2].lines, (std::vector<std::string>{"b"}));
}

// Code 100 stands for text that ends before @end, the empty text included; 106 stands for text
// that is malformed, such as a repeated topic number or no topic at all.
TEST(HelpFile, Failures) {
  struct Case {
    const char* text;
    int error;
  } cases[] = {
      {"", 100},
      {"VNTXUSER HELP 1\n@topic 1 A\nx\n", 100},      // cut short
      {"NOT A HELP FILE\n@end\n", 106},
      {"VNTXUSER HELP 1\n@topic x A\n@end\n", 106},   // bad number
      {"VNTXUSER HELP 1\n@topic 1\n@end\n", 106},     // no title
      {"VNTXUSER HELP 1\n@topic 1 A\n@topic 1 B\n@end\n", 106},
      {"VNTXUSER HELP 1\ntext before any topic\n@end\n", 106},
      {"VNTXUSER HELP 1\n@end\n", 106},
  };
  for (const auto& c : cases) EXPECT_EQ(ParseHelpText(c.text).error, c.error) << c.text;
  std::string binary = "VNTXUSER HELP 1\n@topic 1 A\n";
  // The explicit length of 4 keeps the zero byte in the string; without it the text would stop
  // after "a" and nothing binary would be tested.
  binary += std::string("a\0b\n", 4);
  binary += "@end\n";
  EXPECT_EQ(ParseHelpText(binary).error, 106);
}

TEST(HelpFile, MissingFileAndMessages) {
  TempDir d;
  EXPECT_EQ(LoadHelpFile(d / "VNTXUSER.HLP").error, 2);
  EXPECT_EQ(HelpErrorText(2), "  Help file VNTXUSER.HLP not found");
  EXPECT_EQ(HelpErrorText(100), "  Unexpected end of file reading VNTXUSER.HLP");
  EXPECT_EQ(HelpErrorText(106), "  Help file has invalid format");
  EXPECT_EQ(HelpErrorText(203), "  Insufficient heap space available");
  EXPECT_EQ(HelpErrorText(5), "  Help initialization error 5");
}

TEST(HelpFile, ShippedFileCoversEveryContext) {
  auto r = LoadHelpFile(std::string(VNTX_SOURCE_DIR) + "/useredit/VNTXUSER.HLP");
  ASSERT_EQ(r.error, 0);
  std::vector<int> contexts = {help::kRecordScreen, help::kJump,    help::kNewSecurity, help::kQuestionnaire,
                               help::kColours,      help::kSearch,  help::kSearchText,  help::kAnswerFileName,
                               help::kSave,         help::kAddUser, help::kTrashcan,    help::kVip,
                               help::kExtRecord,    help::kUserList, help::kSysCalls,   help::kSysLastCaller};
  for (int n = help::kFieldFirst; n <= help::kFieldLast; ++n) contexts.push_back(n);
  // Flag sets count from base + 0 to base + 3, whereas the marks below start at base + 1.
  for (int n = 0; n < 4; ++n) contexts.push_back(help::kFlagSetBase + n);
  for (int n = 1; n <= 16; ++n) contexts.push_back(help::kMarkBase + n);
  for (int c : contexts) {
    // This has to come before the lookups, because operator[] would insert an empty topic for a
    // missing number.
    ASSERT_TRUE(r.help.topics.count(c)) << "no topic " << c;
    EXPECT_FALSE(r.help.topics[c].lines.empty()) << c;
    for (const auto& l : r.help.topics[c].lines) EXPECT_LE(l.size(), 76u) << c << ": " << l;
  }
}

}  // namespace
}  // namespace vntx::useredit
