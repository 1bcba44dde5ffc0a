// The node manager's files: its settings, the command-file blocks, and the
// caller-list arithmetic.
#include <gtest/gtest.h>

#include "callers.h"
#include "commandfile.h"
#include "settings.h"
#include "platform/doserror.h"
#include "tests/support/tempdir.h"

namespace vntx::nodemgr {
namespace {

using vntx::testing::TempDir;

// Mixes CR LF and LF line ends, upper and lower case, and "=" with and without blanks. The last
// three lines are wrong and must not disturb the good ones above them.
TEST(RemoteSettingsFile, ReadsConfirmAndNodes) {
  auto s = ParseRemoteSettings(
      "; node manager settings\r\n"
      "DownConfirm = ABCDEFGHIJKLMNOPQR\r\n"
      "Node 3 = 192.168.1.23          ; the third node\r\n"
      "node 4=127.0.0.1:1139\n"
      "Node 5 = [::1]:2139\n"
      "Node 101 = 10.0.0.1\n"
      "Node 6 = host:99999\n"
      "Colour = blue\n");
  EXPECT_EQ(s.downConfirm, "ABCDEFGHIJKLMNOPQR");
  ASSERT_EQ(s.nodes.size(), 3u);
  EXPECT_EQ(s.nodes.at(3).host, "192.168.1.23");
  // No port is given, so the default stands, and the text after ";" is not part of the address.
  EXPECT_EQ(s.nodes.at(3).port, 139);
  EXPECT_EQ(s.nodes.at(4).port, 1139);
  EXPECT_EQ(s.nodes.at(5).host, "::1");
  EXPECT_EQ(s.nodes.at(5).port, 2139);
  EXPECT_EQ(s.problems.size(), 3u);  // node 101, port 99999, Colour
}

TEST(RemoteSettingsFile, NoDownConfirmMeansNone) {
  EXPECT_TRUE(ParseRemoteSettings("Node 1 = a\n").downConfirm.empty());
}

// The lines holding "/END/," and "/MESSAGE," are left out whole, not cut at the marker.
TEST(MessageBlock, HeaderLinesAndEnd) {
  std::string b = MessageBlock("hello\r\nhello /END/, world\n/END/\nx /MESSAGE, y\nlast");
  EXPECT_EQ(b, "/MESSAGE,System Operator,0/\r\nhello\r\n/END/\r\nlast\r\n/END/\r\n");
}

// The 20 characters past column 80 are dropped, not wrapped to a new line. The UTF-8 pairs C3 BC
// and C3 9F become the CP437 bytes 81h and E1h. The literals are split before the "e" because a
// hex escape would otherwise take it in as another digit.
TEST(MessageBlock, LinesCutTo80AndUtf8Converted) {
  std::string longLine(100, 'x');
  std::string b = MessageBlock(longLine + "\n" + "Gr\xC3\xBC\xC3\x9F" "e\n");
  EXPECT_EQ(b, "/MESSAGE,System Operator,0/\r\n" + std::string(80, 'x') + "\r\nGr\x81\xE1" "e\r\n/END/\r\n");
  // CP437 text as a DOS editor writes it stays as it is, up to Ctrl-Z.
  EXPECT_EQ(MessageBlock("Gr\x81\xE1" "e\r\n\x1A junk"), "/MESSAGE,System Operator,0/\r\nGr\x81\xE1" "e\r\n/END/\r\n");
}

TEST(DownBlock, LevelAndConfirmation) {
  EXPECT_EQ(DownBlock(7, "ABCDEFGHIJKLMNOPQR"), "/DOWN 7\r\nABCDEFGHIJKLMNOPQR\r\n");
  EXPECT_EQ(DownBlock(0, "C"), "/DOWN 0\r\nC\r\n");
}

TEST(AppendBlock, CreatesThenAppends) {
  TempDir d;
  AppendBlock(d / "TOLINE3", "one\r\n");
  AppendBlock(d / "TOLINE3", "two\r\n");
  EXPECT_EQ(d.Read("TOLINE3"), "one\r\ntwo\r\n");
  // The file is created when needed, but a missing directory is an error and is not made.
  EXPECT_THROW(AppendBlock(d / "no/such/dir/TOLINE1", "x"), DosError);
}

TEST(EditorSetting, RecordZeroIsAStr127) {
  TempDir d("vnm", true);
  EXPECT_FALSE(LoadEditorCommand(d.path()));
  SaveEditorCommand(d.path(), "vi TEMPMSG");
  auto bytes = d.Read("VNETMGR.CFG");
  ASSERT_EQ(bytes.size(), 128u);
  // The length byte: "vi TEMPMSG" has 10 characters.
  EXPECT_EQ(bytes[0], 10);
  EXPECT_EQ(bytes.substr(1, 10), "vi TEMPMSG");
  EXPECT_EQ(LoadEditorCommand(d.path()), "vi TEMPMSG");
  d.Write("VNETMGR.CFG", "\x03vim");  // short: as good as missing
  EXPECT_FALSE(LoadEditorCommand(d.path()));
}

// The year has two digits in the record and four in the clock: "26" matches 2026 and "96" matches
// 1996, while a different year or day fails.
TEST(CallerDates, CenturyWindow) {
  DateTime day{2026, 3, 14, 12, 0, 0, 6};
  EXPECT_TRUE(IsSameDay("03-14-26", day));
  EXPECT_FALSE(IsSameDay("03-14-25", day));
  EXPECT_FALSE(IsSameDay("03-13-26", day));
  DateTime old{1996, 3, 14, 12, 0, 0, 4};
  EXPECT_TRUE(IsSameDay("03-14-96", old));
}

// One of four calls is 25.0% and two of four are 50.0%. The call at 1234 has no label but still
// counts, so the shares add up to 75%.
TEST(StatisticsLine, SharesWithOneDecimal) {
  CallerStats s;
  s.Count(0);
  s.Count(2400);
  s.Count(2400);
  s.Count(1234);  // in the total, no class
  auto lines = StatisticsLines(s);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], " Local: 25.0%  2400: 50.0% ");
}

// Eleven calls in eleven classes give 1/11, or 9.1%, each, which is too much text for one row of
// 80.
TEST(StatisticsLine, ManyClassesSplitBeforeALabel) {
  CallerStats s;
  for (unsigned speed : {0u, 300u, 1200u, 2400u, 4800u, 9600u, 19200u, 38400u, 14400u, 12000u, 16800u})
    s.Count(speed);
  auto lines = StatisticsLines(s);
  ASSERT_EQ(lines.size(), 2u);
  for (const auto& l : lines) {
    EXPECT_LE(l.size(), 80u);
    EXPECT_EQ(l[0], ' ');
    EXPECT_NE(l.find(": "), std::string::npos);
  }
  EXPECT_EQ(lines[0].substr(0, 8), " Local: ");
  // Joining the two lines must give back the full text, so no class is lost, repeated or torn
  // apart at the break.
  EXPECT_EQ(lines[0] + lines[1], [&] {
    std::string all;
    for (const char* label : {" Local: ", " 300: ", " 1200: ", " 2400: ", " 4800: ", " 9600: ", " 19200: ",
                              " 38400: ", " 14400: ", " 12000: ", " 16800: "})
      all += std::string(label) + "9.1% ";
    return all;
  }());
}

}  // namespace
}  // namespace vntx::nodemgr
