// VNTXUTIL end to end: the real program on real files in scratch
// directories, with drive C: mapped to a scratch directory.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <ctime>

#include "records/areas.h"
#include "records/config.h"
#include "records/nodes.h"
#include "records/sysfiles.h"
#include "testkit.h"

namespace vntx {
namespace {

using testkit::ReadFile;
using testkit::RunResult;
using testkit::RunTool;
using testkit::ScratchDir;
using testkit::WriteFile;
using testkit::WriteRecords;
namespace fs = std::filesystem;

// The record exactly as it lies in a file, without any conversion.
std::string Bytes(const auto& rec) { return std::string(reinterpret_cast<const char*>(rec.raw.data()), rec.raw.size()); }

// Gives each test its own scratch tree: sys is the program's working directory and driveC is what
// it sees as drive C:. RunTool starts the real program there, and tests judge it by its output and
// the files it leaves.
class Util : public ::testing::Test {
 protected:
  // Must stay declared before sys and driveC, which are built from it.
  ScratchDir dir;
  fs::path sys = dir / "sys";
  fs::path driveC = dir / "c";
  void SetUp() override {
    fs::create_directories(sys);
    fs::create_directories(driveC);
  }
  RunResult Util_(std::vector<std::string> args, std::map<std::string, std::string> env = {}) {
    // emplace keeps a key that is already there, so a test can pass its own VNTX. The empty
    // default makes RunTool unset the variable, which keeps the caller's environment out, and TZ
    // fixes the zone in which FILEDATE takes calendar dates.
    env.emplace("VNTX_DRIVE_C", driveC.string());
    env.emplace("VNTX", "");
    env.emplace("TZ", "UTC");
    return RunTool("VNTXUTIL", args, sys, env);
  }
};

// The cases mix upper and lower case and put the question mark alone, inside a word and after an
// option. NODESTATUS begins with "nodes", yet that input must be unknown: command names are not
// completed.
TEST_F(Util, CommandListHelpsAndUnknownCommands) {
  struct Case {
    std::vector<std::string> args;
    std::string want;
  } cases[] = {
      {{}, "Command line options:\n\n   FLSEARCH      - Convert Vantorix's FLSEARCH.BBS to FLSEARCH.CTL\n"},
      {{"a?b"}, "   FILEDATE      - Fix FILES.BBS file dates\n\n(more help with command and ?)\n"},
      {{"flsearch", "?"}, "VNTXUTIL FLSEARCH - Convert FLSEARCH.BBS to FLSEARCH.CTL.\n\n   This command convert's"},
      {{"LIMITS", "?"}, "   LIMITS.CTL, which you may use with QuickBBS's utilities, which needs it.\n"},
      {{"NodeStatus", "?"}, "VNTXUTIL NODESTATUS 3 2 changes the status of node #3 to 'waiting for call'\n"},
      {{"FILEDATE", "?"}, "   if you use the \"check FILES.BBS date\" option from config and\n"},
      {{"INITFILEAREAS", "-F", "?"}, "VNTXUTIL INITFILEAREAS - Help\n\n"},
      {{"INITFILEAREAS", "?x"}, "           -A : Add All Missing Files to FILES.BBS.\n"},
      {{"COPY"}, "Unknown command: \"COPY\" entered.\n"},
      {{"nodes"}, "Unknown command: \"nodes\" entered.\n"},
  };
  for (const auto& c : cases) {
    auto r = Util_(c.args);
    // Help and unknown commands also end with exit code 0, so a batch file cannot tell them from
    // success by it.
    EXPECT_EQ(r.exitCode, 0);
    // rfind with position 0 matches only at the very start, so nothing may come before the banner.
    EXPECT_EQ(r.out.rfind("VNTXUTIL 1.0 - Vantorix general utilities\n\n", 0), 0u) << r.out;
    EXPECT_NE(r.out.find(c.want), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find('\x1b'), std::string::npos) << "no terminal codes into a pipe";
  }
}

// An empty listPath means that FILES.BBS is looked for in the area directory itself.
FileAreaRecord FileArea(std::string name, std::string path, std::uint16_t level, std::string listPath = "") {
  FileAreaRecord a;
  a.SetAreaName(name);
  a.SetAreaPath(path);
  a.SetSecurity(level);
  a.SetListPath(listPath);
  return a;
}

TEST_F(Util, FlsearchWritesOneLinePerArea) {
  // The two blanks in the second name must become two underscores, since a blank separates the
  // fields of a line. 65535 is the largest 16-bit level and must not come out negative.
  WriteRecords<FileAreaRecord>(sys / "FLSEARCH.BBS", {FileArea("New Uploads", "C:\\FILES\\NEW", 10),
                                                      FileArea("Sysop Only  Area", "D:\\SYSOP\\", 65535)});
  auto r = Util_({"flsearch"});
  EXPECT_NE(r.out.find("Converting FLSEARCH.BBS to FLSEARCH.CTL.\n"), std::string::npos);
  EXPECT_EQ(ReadFile(sys / "FLSEARCH.CTL"), "C:\\FILES\\NEW 10 New_Uploads\r\nD:\\SYSOP\\ 65535 Sysop_Only__Area\r\n");
}

TEST_F(Util, FlsearchAndLimitsWarnAboutAPartialRecord) {
  // One record of 253 bytes and 100 stray bytes make the 353 bytes of the warning.
  WriteRecords<FileAreaRecord>(sys / "FLSEARCH.BBS", {FileArea("A", "C:\\A", 1)}, 100);
  LimitsRecord l;
  l.SetSecurity(100);
  l.SetLimit(0, 60);
  for (int k = 1; k <= 7; ++k) l.SetLimit(k, static_cast<std::uint16_t>(10 * k));
  // Two records of 73 bytes and 72 stray ones make 218; the rest is one byte short of a third
  // record and must still be dropped.
  WriteRecords<LimitsRecord>(sys / "LIMITS.BBS", {l, l}, 72);
  auto r = Util_({"FLSEARCH"});
  EXPECT_NE(r.out.find("Warning! FLSEARCH.BBS is 353 bytes, not a multiple of 253"), std::string::npos) << r.out;
  EXPECT_EQ(ReadFile(sys / "FLSEARCH.CTL"), "C:\\A 1 A\r\n");
  r = Util_({"LIMITS"});
  EXPECT_NE(r.out.find("Converting LIMITS.BBS to LIMITS.CTL.\nWarning! LIMITS.BBS is 218 bytes"), std::string::npos)
      << r.out;
  // Each line holds the security level, then limit 0 (60) and limits 1 to 7 (10 to 70).
  EXPECT_EQ(ReadFile(sys / "LIMITS.CTL"), "100 60 10 20 30 40 50 60 70\r\n100 60 10 20 30 40 50 60 70\r\n");
}

TEST_F(Util, ConversionsWithoutInput) {
  EXPECT_NE(Util_({"LIMITS"}).out.find("Error! LIMITS.BBS not found!"), std::string::npos);
  EXPECT_NE(Util_({"FLSEARCH"}).out.find("Error! FLSEARCH.BBS not found!"), std::string::npos);
  // The output is created only after the input was read, so a missing input leaves no empty
  // LIMITS.CTL behind.
  EXPECT_FALSE(fs::exists(sys / "LIMITS.CTL"));
  // An empty file is a valid list of no records, not a missing one, so the command gets as far as
  // creating the output and fails there.
  WriteFile(sys / "LIMITS.BBS", "");
  fs::create_directory(sys / "LIMITS.CTL");  // cannot be created as a file
  EXPECT_NE(Util_({"LIMITS"}).out.find("Error! Can't make LIMITS.CTL!"), std::string::npos);
}

// NODESTATUS on a system of 4 nodes whose VUSERON.BBS holds 3 records.
class NodeStatus : public Util {
 protected:
  fs::path nodes = driveC / "NODES";
  std::string original;
  void SetUp() override {
    // The base must run first: it creates the directories the files below go into.
    Util::SetUp();
    ExtConfig ext;
    ext.SetNodeCount(4);
    // The case differs from the NODES directory on the host, so these tests also rely on DOS paths
    // being matched without regard to case.
    ext.SetNodePath("C:\\nodes\\");
    WriteFile(sys / "VCONFIG.BBS", Bytes(ext));
    // Three records of 76 bytes. The filler is neither 0 nor a flag value the program writes, so
    // any byte it touches shows.
    original = std::string(3 * 76, '\xAA');
    WriteFile(nodes / "VUSERON.BBS", original);
  }
  // Reads the file anew on each call. Nodes count from 1, so node 3 starts at byte 152.
  std::string Record(int node) { return ReadFile(nodes / "VUSERON.BBS").substr((node - 1) * 76, 76); }
};

TEST_F(NodeStatus, WritesExactlyOneRecord) {
  // Only a status with the value 2 sets the flag: "02" is read as 2, while 7, 1 and the non-number
  // "x" all give 0.
  struct Case {
    std::string node, status;
    std::uint8_t flags;
  } cases[] = {{"3", "7", 0}, {"3", "2", 4}, {"1", "1", 0}, {"2", "02", 4}, {"1", "x", 0}};
  for (const auto& c : cases) {
    // Each run overwrites a record, so the file is put back before the next case.
    WriteFile(nodes / "VUSERON.BBS", original);
    auto r = Util_({"NODESTATUS", c.node, c.status});
    EXPECT_NE(r.out.find("Done!"), std::string::npos) << r.out;
    std::string after = ReadFile(nodes / "VUSERON.BBS");
    ASSERT_EQ(after.size(), original.size());
    int n = std::stoi(c.node);
    // The whole record is replaced, not just its flags: every byte becomes 0 except the one at
    // offset 36.
    std::string want(76, '\0');
    want[36] = static_cast<char>(c.flags);
    EXPECT_EQ(after.substr((n - 1) * 76, 76), want) << c.node << " " << c.status;
    // The neighbours must keep their filler, which would reveal a wrong offset or length.
    for (int other = 1; other <= 3; ++other)
      if (other != n) {
        EXPECT_EQ(Record(other), std::string(76, '\xAA'));
      }
  }
}

TEST_F(NodeStatus, RefusesNodesItCannotWrite) {
  // Two limits apply in turn. 5 and 300 exceed the configured 4 nodes, and the twenty-digit number
  // does not even fit a long long, so its text is shown as typed. 0, -1 and "abc" (read as 0) pass
  // that check but are below 1, and 4 lies beyond the 3 records in the file.
  struct Case {
    std::string node;
    std::string message;
  } cases[] = {
      {"0", "Can't read VUSERON.BBS"},
      {"abc", "Can't read VUSERON.BBS"},
      {"-1", "Can't read VUSERON.BBS"},
      {"4", "Can't read VUSERON.BBS"},  // configured, but not in the file
      {"5", "You don't have node #5 in your system"},
      {"300", "You don't have node #300 in your system"},
      {"99999999999999999999", "You don't have node #99999999999999999999 in your system"},
  };
  for (const auto& c : cases) {
    auto r = Util_({"NODESTATUS", c.node, "2"});
    EXPECT_NE(r.out.find(c.message), std::string::npos) << c.node << ": " << r.out;
    EXPECT_EQ(r.out.find("Done!"), std::string::npos);
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(ReadFile(nodes / "VUSERON.BBS"), original) << c.node;
  }
}

TEST_F(NodeStatus, NeverWritesIntoAPartialLastRecord) {
  // 228 + 40 = 268 bytes still hold only 3 whole records, so node 4 is refused although it is
  // configured. Writing it would lengthen the file to 304 bytes.
  WriteFile(nodes / "VUSERON.BBS", original + std::string(40, '\xBB'));
  auto r = Util_({"NODESTATUS", "4", "2"});
  EXPECT_NE(r.out.find("Can't read VUSERON.BBS"), std::string::npos);
  EXPECT_EQ(ReadFile(nodes / "VUSERON.BBS").size(), 3u * 76 + 40);
}

TEST_F(NodeStatus, MissingParametersShowTheHelp) {
  // The status is left out; the command must show its help instead of taking a default and
  // writing.
  auto r = Util_({"NODESTATUS", "3"});
  EXPECT_NE(r.out.find("Status can be 1 or 2."), std::string::npos);
  EXPECT_EQ(ReadFile(nodes / "VUSERON.BBS"), original);
}

TEST_F(NodeStatus, ConfigFromTheSystemDirectoryAndItsFailures) {
  // With the file gone from the working directory and VNTX unset, there is no second place to
  // look.
  fs::rename(sys / "VCONFIG.BBS", driveC / "VCONFIG.BBS");
  EXPECT_NE(Util_({"NODESTATUS", "1", "2"}).out.find("Can't find VCONFIG.BBS"), std::string::npos);
  auto r = Util_({"NODESTATUS", "1", "2"}, {{"VNTX", "C:\\"}});
  EXPECT_NE(r.out.find("Done!"), std::string::npos) << r.out;
  EXPECT_EQ(Record(1)[36], 4);
  // A file that is present but unreadable must not fall back to the good one in the system
  // directory; only a missing file does.
  WriteFile(sys / "VCONFIG.BBS", std::string(5787, '\0'));
  EXPECT_NE(Util_({"NODESTATUS", "1", "2"}, {{"VNTX", "C:\\"}}).out.find("Can't read VCONFIG.BBS"), std::string::npos);
}

TEST_F(NodeStatus, MissingNodeFile) {
  fs::remove(nodes / "VUSERON.BBS");
  auto r = Util_({"NODESTATUS", "1", "2"});
  EXPECT_NE(r.out.find("Can't open " + nodes.string() + "/VUSERON.BBS"), std::string::npos) << r.out;
  // The status file is opened without being created, so a wrong node path leaves no stray file.
  EXPECT_FALSE(fs::exists(nodes / "VUSERON.BBS"));
}

// INITFILEAREAS on drive C:.
TEST_F(Util, InitFileAreasMakesDirectoriesListsAndNames) {
  fs::path old = driveC / "FILES" / "OLD";
  // Ends with a Ctrl-Z, which has to go before anything is appended. The line end before it is
  // complete, so no second one is added.
  WriteFile(old / "FILES.BBS", "KEEP.ZIP     Already here\r\n keep.zip described on\r\n\x1A");
  // keep.zip is already listed in other letters, the list files and their backups are never added,
  // .hidden is not scanned, and the long name must be kept whole.
  for (const char* f : {"keep.zip", "new1.arj", "FILES.BAK", "DIR.BBS", "dir.bak", ".hidden", "A_very_long_host_name.tar.gz"})
    WriteFile(old / f, "x");
  // A directory is no regular file and must not get an entry.
  fs::create_directories(old / "SUBDIR");
  // The first path has two missing levels and a trailing backslash; the second is in lower case
  // but must find the existing FILES/OLD.
  WriteRecords<FileAreaRecord>(sys / "FLSEARCH.BBS",
                               {FileArea("Games", "C:\\FILES\\GAMES\\PC\\", 10), FileArea("Old Stuff", "c:\\files\\old", 5)});

  // Options are accepted in either case and after a dash or a slash.
  auto r = Util_({"INITFILEAREAS", "-f", "/D", "-a"});
  EXPECT_NE(r.out.find("Making File Directories            ... TRUE\n"
                       "Making FILES.BBSs                  ... TRUE\n"
                       "Making DIR.BBSs                    ... TRUE\n"
                       "Adding missing files to FILES.BBSs ... TRUE\n"),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("Making and prosessing directory: C:\\FILES\\GAMES\\PC\n"), std::string::npos) << r.out;
  // Names are padded to 13 columns so that the arrows line up: new1.arj has 8 characters and gets
  // 5 blanks.
  EXPECT_NE(r.out.find("Prosessing file: \"new1.arj\"     --> Adding file.\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("Prosessing file: \"keep.zip\"     --> File already in FILES.BBS.\n"), std::string::npos);
  // The list files get this answer without being listed, because the program has one message for
  // everything it does not add.
  EXPECT_NE(r.out.find("Prosessing file: \"DIR.BBS\"      --> File already in FILES.BBS.\n"), std::string::npos);

  fs::path games = driveC / "FILES" / "GAMES" / "PC";
  ASSERT_TRUE(fs::is_directory(games));
  // DIR.BBS and FILES.BBS are both there by the time the directory is scanned, and neither may be
  // entered in the list.
  EXPECT_EQ(ReadFile(games / "FILES.BBS"), "");
  EXPECT_EQ(ReadFile(games / "DIR.BBS"), "Games");
  EXPECT_EQ(ReadFile(old / "DIR.BBS"), "Old Stuff");
  // Names are sorted by byte value, so the capital A comes before the small n. The long name
  // passes the 12-character column and is followed by a single blank.
  std::string list =
      "KEEP.ZIP     Already here\r\n keep.zip described on\r\n"
      "A_very_long_host_name.tar.gz New file. Not yet commented.\r\n"
      "new1.arj     New file. Not yet commented.\r\n";
  EXPECT_EQ(ReadFile(old / "FILES.BBS"), list);

  // A second run finds everything listed.
  r = Util_({"INITFILEAREAS", "-A"});
  // This also covers the long name: had it been shortened for the comparison, it would be added
  // again on each run.
  EXPECT_EQ(r.out.find("Adding file."), std::string::npos) << r.out;
  EXPECT_EQ(ReadFile(old / "FILES.BBS"), list);
}

TEST_F(Util, InitFileAreasAppendsOnANewLine) {
  // Appending straight away would join the new entry to this line, so a line end has to be written
  // first.
  WriteFile(driveC / "A" / "FILES.BBS", "OLD.ZIP      Last line without a line end");
  WriteFile(driveC / "A" / "NEW.ZIP", "x");
  WriteRecords<FileAreaRecord>(sys / "FLSEARCH.BBS", {FileArea("A", "C:\\A", 1)});
  Util_({"INITFILEAREAS", "-A"});
  EXPECT_EQ(ReadFile(driveC / "A" / "FILES.BBS"),
            "OLD.ZIP      Last line without a line end\r\nNEW.ZIP      New file. Not yet commented.\r\n");
}

TEST_F(Util, InitFileAreasDOnlyMakesNoFileLists) {
  // The directory does not exist yet; it is made whatever options are given, here with only
  // DIR.BBS in it.
  WriteRecords<FileAreaRecord>(sys / "FLSEARCH.BBS", {FileArea("Games", "C:\\GAMES", 10)});
  auto r = Util_({"INITFILEAREAS", "-D"});
  EXPECT_NE(r.out.find("Making FILES.BBSs                  ... FALSE\n"), std::string::npos);
  EXPECT_EQ(ReadFile(driveC / "GAMES" / "DIR.BBS"), "Games");
  EXPECT_FALSE(fs::exists(driveC / "GAMES" / "FILES.BBS"));
}

TEST_F(Util, InitFileAreasBadPaths) {
  WriteFile(driveC / "AFILE", "not a directory");
  // Each record fails in its own way: too short, empty, on a drive without a host directory, and
  // below a plain file. The last one is good and shows that the loop goes on after failures.
  WriteRecords<FileAreaRecord>(sys / "FLSEARCH.BBS", {FileArea("Short", "C:", 1), FileArea("Empty", "", 1),
                                                      FileArea("Unmapped", "Q:\\FILES", 1),
                                                      FileArea("Blocked", "C:\\AFILE\\SUB", 1),
                                                      FileArea("Later", "C:\\LATER", 1)});
  auto r = Util_({"INITFILEAREAS", "-F", "-D"});
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_NE(r.out.find("Unable to make directory: C:\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("Unable to make directory: \n"), std::string::npos);
  EXPECT_NE(r.out.find("Unable to make directory: Q:\\FILES (drive Q: has no host directory; set VNTX_DRIVE_Q)"),
            std::string::npos)
      << r.out;
  // Making the directory levels below AFILE fails silently; the trouble first shows when a file is
  // to be created there.
  EXPECT_NE(r.out.find("Can't make: C:\\AFILE\\SUB\\FILES.BBS\n"), std::string::npos);
  EXPECT_NE(r.out.find("Can't make: C:\\AFILE\\SUB\\DIR.BBS\n"), std::string::npos);
  EXPECT_TRUE(fs::exists(driveC / "LATER" / "FILES.BBS"));

  // With -A an area whose list cannot be made ends the command.
  fs::remove_all(driveC / "LATER");
  r = Util_({"INITFILEAREAS", "-A"});
  EXPECT_NE(r.out.find("Error! Can't append FILES.BBS."), std::string::npos) << r.out;
  // Later stands after Blocked in the list, so its missing FILES.BBS shows that the remaining
  // areas were not reached.
  EXPECT_FALSE(fs::exists(driveC / "LATER" / "FILES.BBS"));
}

TEST_F(Util, InitFileAreasWithoutFlsearch) {
  EXPECT_NE(Util_({"INITFILEAREAS", "-F"}).out.find("Can't find FLSEARCH.BBS, exiting..."), std::string::npos);
}

// A path field pulled long by its length byte ends in the field's padding:
// handed to the system it would be cut at the NUL and name another file.
TEST_F(Util, InitFileAreasRefusesAPathWithAControlCharacter) {
  WriteFile(sys / "USERS.BBS", std::string(158, 'u'));
  // The explicit length of 10 keeps the NUL in the string; a plain literal would end before it and
  // give an ordinary name.
  WriteRecords<FileAreaRecord>(sys / "FLSEARCH.BBS", {FileArea("Good", "C:\\GOOD", 1),
                                                      FileArea("New Uploads", std::string("USERS.BBS\0", 10), 1),
                                                      FileArea("Escape", "USERS.BBS\x1B[2J", 1)});
  auto r = Util_({"INITFILEAREAS", "-D"});
  EXPECT_EQ(ReadFile(sys / "USERS.BBS"), std::string(158, 'u'));
  EXPECT_NE(r.out.find("FLSEARCH.BBS, area 2, AreaPath: the path holds the control character 00h; nothing is "
                       "read or written through it\n"),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("FLSEARCH.BBS, area 3, AreaPath: the path holds the control character 1Bh"), std::string::npos);
  EXPECT_EQ(r.out.find('\x1B'), std::string::npos) << "the bad path itself is never shown";
  EXPECT_EQ(ReadFile(driveC / "GOOD" / "DIR.BBS"), "Good");
}

// SetNodeStatus checks the path before it opens anything through it, and the message names the
// file, record and field to correct.
TEST_F(NodeStatus, RefusesANodePathWithAControlCharacter) {
  WriteFile(sys / "USERS.BBS", std::string(158, 'u'));
  ExtConfig ext;
  ext.SetNodeCount(4);
  ext.SetNodePath(std::string("USERS.BBS\0", 10));
  // Replaces the configuration the fixture wrote, keeping the 4 nodes so that node 1 passes the
  // count check and the path is reached.
  WriteFile(sys / "VCONFIG.BBS", Bytes(ext));
  auto r = Util_({"NODESTATUS", "1", "2"});
  EXPECT_EQ(ReadFile(sys / "USERS.BBS"), std::string(158, 'u'));
  EXPECT_NE(r.out.find("VCONFIG.BBS, record 1, NodePath: the path holds the control character 00h"), std::string::npos)
      << r.out;
}

// "C:\.." is the root of C:, as on DOS: nothing is made beside the drive.
TEST_F(Util, InitFileAreasStaysOnItsDrive) {
  WriteRecords<FileAreaRecord>(sys / "FLSEARCH.BBS", {FileArea("Up", "C:\\..\\ESCAPED\\AREA", 1)});
  Util_({"INITFILEAREAS", "-F", "-D"});
  // driveC lies directly below dir, so this is where the area would land if ".." were followed on
  // the host.
  EXPECT_FALSE(fs::exists(dir / "ESCAPED"));
  EXPECT_TRUE(fs::exists(driveC / "ESCAPED" / "AREA" / "DIR.BBS"));
}

// A FIFO, device or directory where a data file belongs: said at once,
// never waited on.
TEST_F(Util, DataFilesThatAreNotRegularFiles) {
  // Opening a FIFO for reading blocks until a writer comes, so the kind of file has to be checked
  // before the open; otherwise this test would hang.
  ASSERT_EQ(::mkfifo((sys / "FLSEARCH.BBS").c_str(), 0666), 0);
  auto r = Util_({"INITFILEAREAS", "-F"});
  EXPECT_NE(r.out.find("FLSEARCH.BBS is not a regular file"), std::string::npos) << r.out;
  fs::create_directories(sys / "VCONFIG.BBS");
  r = Util_({"NODESTATUS", "1", "2"});
  // The message may come on either stream. The unsigned sum wraps round and equals twice npos only
  // when both searches fail.
  EXPECT_NE(r.out.find("VCONFIG.BBS is not a regular file") + r.err.find("VCONFIG.BBS is not a regular file"),
            2 * std::string::npos)
      << r.out << r.err;
}

// FILEDATE, with time stamps set in UTC (the program runs with TZ=UTC).
timespec Stamp(int y, int mo, int d, int h, int mi, int s) {
  std::tm tm{};
  // std::tm counts years from 1900 and months from 0, so March 1992 is stored as 92 and 2.
  tm.tm_year = y - 1900;
  tm.tm_mon = mo - 1;
  tm.tm_mday = d;
  tm.tm_hour = h;
  tm.tm_min = mi;
  tm.tm_sec = s;
  // timegm reads the fields as UTC; mktime would use the zone of the test process, which need not
  // be that of the program.
  return timespec{timegm(&tm), 0};
}
void Touch(const fs::path& p, timespec t) {
  // Existing files keep their contents; only their times change.
  if (!fs::exists(p)) WriteFile(p, "x");
  timespec times[2] = {t, t};
  // A failed ASSERT_EQ leaves only this function, and the calling test runs on.
  ASSERT_EQ(::utimensat(AT_FDCWD, p.c_str(), times, 0), 0);
}
time_t MTime(const fs::path& p) {
  struct stat st {};
  ::stat(p.c_str(), &st);
  return st.st_mtim.tv_sec;
}

TEST_F(Util, FileDateGivesFilesBbsTheNewestStamp) {
  fs::path a1 = driveC / "A1", a2 = driveC / "A2", a3 = driveC / "A3", lists = driveC / "LISTS", a4 = driveC / "A4";
  // Area 1: newest file 15 March 1992; a newer FILES.BAK does not count.
  Touch(a1 / "files.bbs", Stamp(1995, 1, 1, 0, 0, 0));
  // In sorted order .hidden raises the newest date from 1 January to 5 May 1990 and NEW.ZIP to 15
  // March 1992; OLD.ZIP from 1991 comes after it and changes nothing.
  Touch(a1 / "OLD.ZIP", Stamp(1991, 6, 1, 8, 0, 0));
  Touch(a1 / "NEW.ZIP", Stamp(1992, 3, 15, 10, 20, 30));
  Touch(a1 / "FILES.BAK", Stamp(1999, 1, 1, 0, 0, 0));
  Touch(a1 / ".hidden", Stamp(1990, 5, 5, 0, 0, 0));
  // Area 2: nothing from 1990 on; FILES.BBS keeps its stamp.
  Touch(a2 / "FILES.BBS", Stamp(1994, 2, 2, 2, 2, 2));
  // One hour before the 1990 starting date, so it is never taken.
  Touch(a2 / "ANCIENT.ARC", Stamp(1989, 12, 31, 23, 0, 0));
  // Area 3: list kept apart; files of this century count as the newest.
  Touch(lists / "Files.Bbs", Stamp(2001, 1, 1, 0, 0, 0));
  // Sorts before OLD1999.ZIP, so the older file is seen last and must not replace it. Comparing
  // two-digit years would put 24 below 99 and choose wrongly.
  Touch(a3 / "NEW2024.ZIP", Stamp(2024, 7, 4, 12, 0, 0));
  Touch(a3 / "OLD1999.ZIP", Stamp(1999, 12, 31, 0, 0, 0));
  fs::create_directories(a4);  // no FILES.BBS
  // Area 4 names C:\LISTS too, but with a leading asterisk: its list is then looked for in A4
  // itself, which is why the output reports it missing although LISTS holds one.
  WriteRecords<FileAreaRecord>(sys / "FLSEARCH.BBS", {FileArea("One", "C:\\A1", 1), FileArea("Two", "C:\\A2\\", 1),
                                                      FileArea("Three", "C:\\A3", 1, "C:\\LISTS"),
                                                      FileArea("Four", "C:\\A4", 1, "*C:\\LISTS")});
  auto r = Util_({"FILEDATE"});
  EXPECT_EQ(r.exitCode, 0);
  // The whole output is compared, so an extra message for areas 1 to 3 would fail the test.
  EXPECT_EQ(r.out,
            "VNTXUTIL 1.0 - Vantorix general utilities\n\n"
            "Processing area : #1\nProcessing area : #2\nProcessing area : #3\n"
            "Processing area : #4\nFiles.BBS not found\n");
  EXPECT_EQ(MTime(a1 / "files.bbs"), Stamp(1992, 3, 15, 10, 20, 30).tv_sec);
  EXPECT_EQ(MTime(a2 / "FILES.BBS"), Stamp(1994, 2, 2, 2, 2, 2).tv_sec);
  // The stamp comes from the files in A3 but is set on the list in LISTS.
  EXPECT_EQ(MTime(lists / "Files.Bbs"), Stamp(2024, 7, 4, 12, 0, 0).tv_sec);
}

TEST_F(Util, FileDateWithoutFlsearchOrAreaDirectory) {
  EXPECT_NE(Util_({"FILEDATE"}).out.find("Unable to read flsearch.bbs, exiting"), std::string::npos);
  // The list must exist here, or the run would stop at the missing list and never report the
  // directory.
  Touch(driveC / "LISTS" / "FILES.BBS", Stamp(1994, 2, 2, 2, 2, 2));
  WriteRecords<FileAreaRecord>(sys / "FLSEARCH.BBS", {FileArea("Gone", "C:\\GONE", 1, "C:\\LISTS")});
  auto r = Util_({"FILEDATE"});
  EXPECT_NE(r.out.find("Can't read area directory: C:\\GONE"), std::string::npos) << r.out;
  // Without a readable area directory there is nothing to take a date from, so the list keeps its
  // own.
  EXPECT_EQ(MTime(driveC / "LISTS" / "FILES.BBS"), Stamp(1994, 2, 2, 2, 2, 2).tv_sec);
}

}  // namespace
}  // namespace vntx

namespace vntx {
namespace {

// On a terminal the area and file lines stay on rows 8 and 9.
TEST_F(Util, InitFileAreasRowsOnATerminal) {
  if (!vntx::testing::HaveTmux()) GTEST_SKIP() << "tmux is not installed";
  WriteFile(driveC / "FILES" / "ONE.ZIP", "x");
  WriteFile(driveC / "FILES" / "TWO.ZIP", "x");
  WriteRecords<FileAreaRecord>(sys / "FLSEARCH.BBS", {FileArea("Files", "C:\\FILES", 1)});
  // The pane stays open after the program ends, so its last screen can be read; 25 lines leave
  // room for rows 8 and 9 without scrolling.
  vntx::testing::TmuxSession pane(
      testkit::PaneCommand("env VNTX_DRIVE_C='" + driveC.string() + "' " + VNTX_BIN_DIR + "/VNTXUTIL INITFILEAREAS -A"),
      80, 25, sys.string());
  // PaneCommand prints this text after the program has ended, so the screen is complete when it
  // appears, and the 0 also confirms the exit code.
  ASSERT_TRUE(pane.WaitFor("[exit 0]", 30000)) << pane.Screen();
  std::string screen = pane.Screen();
  std::vector<std::string> rows;
  std::istringstream in(screen);
  for (std::string row; std::getline(in, row);) rows.push_back(row);
  // Stops here if the screen is too short, before the fixed indexes below are used.
  ASSERT_GE(rows.size(), 10u) << screen;
  EXPECT_EQ(rows[0], "VNTXUTIL 1.0 - Vantorix general utilities");
  EXPECT_EQ(rows[5], "Adding missing files to FILES.BBSs ... TRUE");
  // Indexes start at 0 and screen rows at 1, so rows[7] is row 8.
  EXPECT_EQ(rows[7], "Making and prosessing directory: C:\\FILES");
  // ONE.ZIP was shown on this row before; only the last file remains because each one overwrites
  // the row.
  EXPECT_EQ(rows[8], "Prosessing file: \"TWO.ZIP\"      --> Adding file.");
  EXPECT_EQ(ReadFile(driveC / "FILES" / "FILES.BBS"),
            "ONE.ZIP      New file. Not yet commented.\r\nTWO.ZIP      New file. Not yet commented.\r\n");
}

}  // namespace
}  // namespace vntx
