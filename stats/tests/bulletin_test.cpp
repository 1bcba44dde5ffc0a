// Both bulletins of one small system, compared whole against the bytes a
// caller's terminal receives.
#include <gtest/gtest.h>

#include "fixture.h"
#include "support/tempdir.h"

namespace vntx::rankmill::testing {
namespace {

const std::string E = "\r\n";
std::string Sp(int n) { return std::string(static_cast<std::size_t>(n), ' '); }

const std::string kRule = "  +--------------------------------------------------------------------------+" + E;
const std::string kCredit = "RANKMILL 1.0 - Vantorix bulletin generator";
const std::string kAscPage = "\x0c" + E + kCredit + E;
// Closes a list page. A space stands before \x01 here, while the statistics page has its own
// prompt without one.
const std::string kAscPress = E + "                            Press <ENTER> To Continue \x01" + E;

// The built-in colours as the .ANS file selects them.
const std::string C1 = "\x1b[34;1m", C2 = "\x1b[36;1m", C3 = "\x1b[35;1m", C4 = "\x1b[37;1m",
                  C5 = "\x1b[32;1m", C6 = "\x1b[33;1m", C7 = "\x1b[0;35m", C8 = "\x1b[34;1m",
                  C9 = "\x1b[0;36m", C10 = "\x1b[36;1m", C11 = "\x1b[35;1m", C12 = "\x1b[32;1m",
                  C13 = "\x1b[34;1m", C14 = "\x1b[36;1m";
// The inside width of a box: number 5, space 1, name 36, value 5, gap 9, percentage 6, gap 12.
const std::string kLine74 = std::string(74, '\xC4');
const std::string kAnsPage = "\x0c" + E + "  \x1b[1;33;41m    " + kCredit + "    \x1b[40m" + E + E;
// End of both kinds of colour prompt; what differs is the cursor move before "Press", 30 columns
// after a list and 27 on the statistics page.
const std::string kEnterKey = "\x1b[37;1m<\xC4\xD9" + C11 + " To Continue\x01\x1b[0m" + E;

// The whole plain file for d5 m2 t3 b5 i, pages in that order between an opening \x05 and a
// closing \x04. It is spelled out instead of built with the helpers of the library, so a change to
// their output shows as a difference here.
std::string ExpectedAsc() {
  std::string s = "\x05";
  // D5: five rows, the fifth without a user; Bob is stored after Anna and
  // ranks above her; the sysop is above the high security level.
  s += kAscPage + E + "    Best Downloaders in Test BBS on 16-Dec-26 at 10:00" + E;
  // The heading carries the total of all who took part, 7 + 7 + 2 + 0 = 16, and the percentages
  // refer to it: 7 / 16 is 43.75, shown as 43.8.
  s += kRule + "  I No.  Name                               Downloads    Percents of      16 I" + E + kRule;
  s += "  I   1. Bob Beta" + Sp(28) + "    7" + Sp(9) + " 43.8%            I" + E;
  s += "  I   2. Anna Alpha" + Sp(26) + "    7" + Sp(9) + " 43.8%            I" + E;
  // The literal is broken after \x99 because b and e are hex digits and would join the escape.
  s += "  I   3. \x8Estrid \x99" "berg" + Sp(24) + "    2" + Sp(9) + " 12.5%            I" + E;
  // A user with value 0 still takes a place, as Insert accepts a value equal to the zeros already
  // there. The fifth row is one of those zeros left over.
  s += "  I   4. Bartholomew Maximilian Featherstone" + Sp(1) + "    0" + Sp(9) + "  0.0%            I" + E;
  s += "  I   5. " + Sp(36) + "    0" + Sp(9) + "  0.0%            I" + E;
  // The closing line is numbered one higher than the last row.
  s += kRule + "      6. Total Download Times         16                100.0%" + E + kAscPress;
  // M2.
  s += kAscPage + E + "    Best Message Writers in Test BBS on 16-Dec-26 at 10:00" + E;
  // Two rows of 10 against a total of 25: the 5 of users below the cut count too, so 10 / 25 gives
  // 40.0% and the column does not reach 100.
  s += kRule + "  I No.  Name                                Messages    Percents of      25 I" + E + kRule;
  s += "  I   1. Bob Beta" + Sp(28) + "   10" + Sp(9) + " 40.0%            I" + E;
  s += "  I   2. Anna Alpha" + Sp(26) + "   10" + Sp(9) + " 40.0%            I" + E;
  s += kRule + "      3. Total Msgs Posted            25                100.0%" + E + kAscPress;
  // T3: from VUSERS.BBS; the sysop is left out by name, in another case.
  s += kAscPage + E + "    Best Time users in Test BBS on 16-Dec-26 at 10:00" + E;
  s += kRule + "  I No.  Name                                Time used   Percents of    2434 I" + E + kRule;
  // 1234 / 2434 is 50.70 and 600 / 2434 is 24.65 percent, so the rounded column adds up to 100.1.
  s += "  I   1. \x8Estrid \x99" "berg" + Sp(24) + " 1234" + Sp(9) + " 50.7%            I" + E;
  s += "  I   2. Bob Beta" + Sp(28) + "  600" + Sp(9) + " 24.7%            I" + E;
  s += "  I   3. Anna Alpha" + Sp(26) + "  600" + Sp(9) + " 24.7%            I" + E;
  s += kRule + "      4. Total minutes used         2434                100.0%" + E + kAscPress;
  // B5: three named areas, so three rows; area 7 has messages but no name.
  s += kAscPage + E + "    Most active message boards in Test BBS on 16-Dec-26 at 10:00" + E;
  s += kRule + "  I No.  Name                                Messages    Percents of     525 I" + E + kRule;
  s += "  I   1. General" + Sp(29) + "  300" + Sp(9) + " 57.1%            I" + E;
  s += "  I   2. Local" + Sp(31) + "  200" + Sp(9) + " 38.1%            I" + E;
  s += "  I   3. Files Chat" + Sp(26) + "   25" + Sp(9) + "  4.8%            I" + E;
  s += kRule + "      4. Total messages              525                100.0%" + E + kAscPress;
  // I.
  s += kAscPage;
  s += Sp(11) + "File Area statistics from Test BBS on 16-Dec-26 at 10:00" + Sp(11) + E + E;
  s += "        Total Downloads performed         : 16" + E;
  // Averages per user divide by 5, the number of records, so the sysop counts here although the D
  // list leaves that record out: 16 / 5 = 3.2.
  s += "        Avg. Download times for each user : 3.2" + E;
  s += "        Your Download Times               : \x06S" + E;
  // 889 / 1024 is 0.868. In the rows below, 889 / 16 is 55.5625 and rounds up, 889 / 5 is 177.8,
  // and 889 / 40 calls is 22.225.
  s += "        Total Download from System        : 889 Kilobytes (0.868 Mb.)" + E;
  s += "        Avg. Size of Each download        : 55.563 Kilobytes" + E;
  s += "        Avg. Download for each user       : 177.800 Kilobytes" + E;
  s += "        Your Download Kilobytes           : \x06T Kilobytes" + E;
  s += "        Avg. Download for each call       : 22.225 Kilobytes" + E;
  s += E;
  s += "        Total Uploads Performed           : 6" + E;
  s += "        Avg. Upload times for each user   : 1.2" + E;
  s += "        Your Upload Times                 : \x06Q" + E;
  s += "        Total Upload To System            : 360 Kilobytes (0.352 Mb.)" + E;
  s += "        Avg. Size of each Upload          : 60.000 Kilobytes" + E;
  s += "        Avg. Upload From each user        : 72.000 Kilobytes" + E;
  s += "        Your Upload Kilobytes             : \x06R Kilobytes" + E;
  s += "        Avg. Upload for each call         : 9.000 Kilobytes" + E;
  s += E;
  s += "                           Press <ENTER> To Continue\x01" + E;
  // In the plain file the message base comes before the system. This title has 59 characters, and
  // of the 19 free columns the odd one goes to the right.
  s += Sp(9) + "Message Base statistics from Test BBS on 16-Dec-26 at 10:00" + Sp(10) + E + E;
  s += "        Messages in message base          : \x0b" "C Messages" + E;
  s += "        Total Messages Posted             : 25 Messages" + E;
  s += "        Avg. Message(s) from each user    : 5.0 Messages" + E;
  s += "        Your Messages                     : \x06M Messages" + E;
  s += "        Avg. Message(s) for each Call     : 0.6 Messages" + E;
  s += E;
  s += Sp(12) + "System statistics from Test BBS on 16-Dec-26 at 10:00" + Sp(13) + E + E;
  s += "        Total Calls To System             : 40 Calls" + E;
  s += "        Avg. Call(s) from each user       : 8.0 Calls" + E;
  s += "        Total Minutes used in system      : 2434 Min" + E;
  s += "        Avg. Minutes used by each user    : 486.8 Min" + E;
  s += "        Your Calls                        : \x06P Calls" + E;
  s += "        Total users in system             : 5" + E;
  s += "        User's average age                : 25.7" + E;
  // The plain file ends right after the last row, without an empty line or a prompt.
  return s + "\x04";
}

// `gap` is the cursor move that stands for the padding of the name: 36 less its length, so 28 for
// Bob Beta and 36 for an empty name. The moves by 9 and 12 match the spaces of the plain row.
std::string AnsRow(const std::string& no, const std::string& name, int gap, const std::string& value,
                   const std::string& pct) {
  return C4 + "  \xB3" + C7 + no + C8 + " " + name + "\x1b[" + std::to_string(gap) + "C" + C9 + value +
         "\x1b[9C" + C10 + pct + C4 + "\x1b[12C\xB3" + E;
}

// The whole colour file for D5 I. The figures agree with the plain file; the framing, the colours
// and the order of the last two sections differ.
std::string ExpectedAns() {
  std::string s = "\x05";
  s += kAnsPage;
  s += C1 + "    Best Downloaders in " + C2 + "Test BBS" + C1 + " on " + C3 + "16-Dec-26 at 10:00" + E;
  s += C4 + "  \xDA" + kLine74 + "\xBF" + E;
  s += C4 + "  \xB3" + C5 + " No.  Name                               Downloads    Percents of " + C6 + "     16" +
       C4 + " \xB3" + E;
  s += C4 + "  \xC3" + kLine74 + "\xB4" + E;
  s += AnsRow("   1.", "Bob Beta", 28, "    7", " 43.8%");
  s += AnsRow("   2.", "Anna Alpha", 26, "    7", " 43.8%");
  s += AnsRow("   3.", "\x8Estrid \x99" "berg", 24, "    2", " 12.5%");
  s += AnsRow("   4.", "Bartholomew Maximilian Featherstone", 1, "    0", "  0.0%");
  s += AnsRow("   5.", "", 36, "    0", "  0.0%");
  s += C4 + "  \xC0" + kLine74 + "\xD9" + E;
  s += C7 + "      6. " + C8 + "Total Download Times" + Sp(14) + C9 + "     16" + C10 + "         100.0%" + E;
  s += E + C11 + "\x1b[30CPress " + kEnterKey;

  s += kAnsPage;
  // A section title has one colour throughout, selected before the padding, unlike the list
  // heading, where the BBS name and the date have their own.
  s += C12 + Sp(11) + "File Area statistics from Test BBS on 16-Dec-26 at 10:00" + Sp(11) + E + E;
  // Words of 25 characters are followed by a move of 34 - 25 = 9 columns, while the next row has a
  // space instead. Which rows use a move is set row by row in AddStatistics.
  s += C13 + "        Total Downloads performed\x1b[9C: " + C14 + "16" + E;
  s += C13 + "        Avg. Download times for each user : " + C14 + "3.2" + E;
  s += C13 + "        Your Download Times\x1b[15C: " + C14 + "\x06S" + E;
  s += C13 + "        Total Download from System\x1b[8C: " + C14 + "889 Kilobytes (0.868 Mb.)" + E;
  s += C13 + "        Avg. Size of Each download\x1b[8C: " + C14 + "55.563 Kilobytes" + E;
  s += C13 + "        Avg. Download for each user       : " + C14 + "177.800 Kilobytes" + E;
  s += C13 + "        Your Download Kilobytes\x1b[11C: " + C14 + "\x06T Kilobytes" + E;
  s += C13 + "        Avg. Download for each call       : " + C14 + "22.225 Kilobytes" + E;
  s += E;
  s += C13 + "        Total Uploads Performed\x1b[11C: " + C14 + "6" + E;
  s += C13 + "        Avg. Upload times for each user   : " + C14 + "1.2" + E;
  s += C13 + "        Your Upload Times\x1b[17C: " + C14 + "\x06Q" + E;
  s += C13 + "        Total Upload To System\x1b[12C: " + C14 + "360 Kilobytes (0.352 Mb.)" + E;
  s += C13 + "        Avg. Size of each Upload\x1b[10C: " + C14 + "60.000 Kilobytes" + E;
  s += C13 + "        Avg. Upload From each user        : " + C14 + "72.000 Kilobytes" + E;
  s += C13 + "        Your Upload Kilobytes\x1b[13C: " + C14 + "\x06R Kilobytes" + E;
  s += C13 + "        Avg. Upload for each call\x1b[9C: " + C14 + "9.000 Kilobytes" + E;
  s += E;
  s += C11 + "\x1b[27CPress " + kEnterKey;
  s += C12 + Sp(12) + "System statistics from Test BBS on 16-Dec-26 at 10:00" + Sp(13) + E + E;
  s += C13 + "        Total Calls To System\x1b[13C: " + C14 + "40 Calls" + E;
  s += C13 + "        Avg. Call(s) from each user       : " + C14 + "8.0 Calls" + E;
  s += C13 + "        Total Minutes used in system\x1b[6C: " + C14 + "2434 Min" + E;
  s += C13 + "        Avg. Minutes used by each user    : " + C14 + "486.8 Min" + E;
  s += C13 + "        Your Calls\x1b[24C: " + C14 + "\x06P Calls" + E;
  s += C13 + "        Total users in system\x1b[13C: " + C14 + "5" + E;
  s += C13 + "        User's average age\x1b[16C: " + C14 + "25.7" + E;
  s += E;
  s += C12 + Sp(9) + "Message Base statistics from Test BBS on 16-Dec-26 at 10:00" + Sp(10) + E + E;
  // This file has its own wording with capitals; it takes 24 characters, so the move is 10.
  s += C13 + "        Messages In Message Base\x1b[10C: " + C14 + "\x0b" "C Messages" + E;
  s += C13 + "        Total Messages Posted\x1b[13C: " + C14 + "25 Messages" + E;
  s += C13 + "        Avg. Message(s) from each user    : " + C14 + "5.0 Messages" + E;
  s += C13 + "        Your Messages\x1b[21C: " + C14 + "\x06M Messages" + E;
  s += C13 + "        Avg. Message(s) for each Call     : " + C14 + "0.6 Messages" + E;
  s += E;
  s += C11 + "\x1b[27CPress " + kEnterKey;
  return s + "\x04";
}

// Runs five kinds of parameter in a single call, so the page order is checked along with the
// bytes. The letters are in lower case here and in upper case in the next test. No directory is
// given with TOP, so the files go to the configured one.
TEST(RankmillBulletins, PlainFileWhole) {
  vntx::testing::TempDir dir("rankmill");
  WriteSystem(dir.path(), SmallSystem());
  RunResult r = RunIn(dir.path(), {"TOP", "d5", "m2", "t3", "b5", "i"});
  ASSERT_EQ(r.rc, 0);
  EXPECT_EQ(dir.Read("TEXT/TOP.ASC"), ExpectedAsc());
}

TEST(RankmillBulletins, ColourFileWhole) {
  vntx::testing::TempDir dir("rankmill");
  WriteSystem(dir.path(), SmallSystem());
  RunResult r = RunIn(dir.path(), {"TOP", "D5", "I"});
  ASSERT_EQ(r.rc, 0);
  EXPECT_EQ(dir.Read("TEXT/TOP.ANS"), ExpectedAns());
}

}  // namespace
}  // namespace vntx::rankmill::testing
