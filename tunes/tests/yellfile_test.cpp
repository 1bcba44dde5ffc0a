#include "tunes/yellfile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/doserror.h"
#include "support/tempdir.h"

namespace vntx::tunes {
namespace {

using testing::TempDir;

// Builds a five-line file. The title line goes in as given, prefix included, so that a case can
// spoil the prefix itself.
std::string FileWithTitle(std::string_view titleLine, std::string_view eol = "\r\n") {
  std::string t = "; Yell sound configuration file for Vantorix version 1.03 and higher";
  t += eol;
  t += ";";
  t += eol;
  t += titleLine;
  t += eol;
  t += ";";
  t += eol;
  t += "T120 C";
  t += eol;
  return t;
}

TEST(YellFile, TheTitleOnLineThreeNamesTheCurrentTune) {
  struct Case {
    const char* what;
    std::string text;
    int tune;
  };
  const Case cases[] = {
      {"CR LF", FileWithTitle(";       Greensleeves"), 5},
      {"LF only", FileWithTitle(";       Greensleeves", "\n"), 5},
      {"trailing blanks", FileWithTitle(";       Greensleeves   \t"), 5},
      {"lower case", FileWithTitle(";       greensleeves"), 5},
      {"upper case", FileWithTitle(";       SYSOP CALL FANFARE"), 15},
      {"any first eight characters", FileWithTitle("xxxxxxxxFrere Jacques"), 3},
      {"title one column off", FileWithTitle(";      Greensleeves"), 1},
      {"unknown title", FileWithTitle(";       Happy Tune"), 1},
      {"empty title", FileWithTitle(";       "), 1},
      {"two lines only", "; Yell\r\n;\r\n", 1},
      {"empty", "", 1},
      {"binary", std::string("\0\xff\x1a\r\n\x01\x02\n;       Greensleeves\0\n", 30), 1},
      {"Ctrl-Z before line three", "a\r\nb\r\n\x1a;       Greensleeves\r\n", 1},
  };
  for (const Case& c : cases) EXPECT_EQ(TuneNamedIn(c.text), c.tune) << c.what;
}

TEST(YellFile, MissingOrHugeFilesMakeTuneOneCurrent) {
  TempDir dir;
  EXPECT_EQ(CurrentTune(dir.path() + "/"), 1);
  dir.Write("VNTXYELL.CTL", std::string(8 << 20, 'x'));
  EXPECT_EQ(CurrentTune(dir.path() + "/"), 1);
  // The title sits in the first bytes, so it must be found although 8 MiB follow it.
  dir.Write("VNTXYELL.CTL", FileWithTitle(";       Yankee Doodle") + std::string(8 << 20, 'x'));
  EXPECT_EQ(CurrentTune(dir.path() + "/"), 7);
}

TEST(YellFile, AFileInLowerCaseIsFoundAndRewrittenUnderItsName) {
  TempDir dir;
  std::string d = dir.path() + "/";
  dir.Write("vntxyell.ctl", FileWithTitle(";       Yankee Doodle"));
  EXPECT_EQ(CurrentTune(d), 7);
  // The save must reuse the lower-case name; a second file in upper case would leave two
  // candidates in the directory.
  SaveYellFile(d, Collection()[7]);
  EXPECT_EQ(CurrentTune(d), 8);
  EXPECT_FALSE(testing::Exists(dir / "VNTXYELL.CTL"));
}

TEST(YellFile, WrittenExactlyAsTheBbsReadsIt) {
  Tune t{"Two Notes", {"T120 O3 L4 MN C", "D E"}};
  EXPECT_EQ(YellFileText(t),
            "; Yell sound configuration file for Vantorix version 1.03 and higher\r\n"
            ";\r\n"
            ";       Two Notes\r\n"
            ";\r\n"
            "T120 O3 L4 MN C\r\n"
            "D E\r\n");
  auto lines = MusicLinesOf(YellFileText(t));
  EXPECT_EQ(lines, (std::vector<std::string>{"T120 O3 L4 MN C", "D E"}));
  EXPECT_EQ(TuneNamedIn(YellFileText(Collection()[12])), 13);
}

TEST(YellFile, AFailedSaveLeavesTheOldFile) {
  TempDir dir;
  std::string old = FileWithTitle(";       Greensleeves");
  dir.Write("VNTXYELL.CTL", old);
  // A directory already holds the temporary's name, so no file can be created under it.
  mkdir((dir / "VNTXYELL.CTL.$$$").c_str(), 0755);  // the temporary cannot be made
  EXPECT_THROW(SaveYellFile(dir.path() + "/", Collection()[0]), DosError);
  EXPECT_EQ(dir.Read("VNTXYELL.CTL"), old);
}

TEST(YellFile, AFailedSaveInAReadOnlyDirectoryLeavesNoTemporary) {
  if (geteuid() == 0) GTEST_SKIP() << "root writes into read-only directories";
  TempDir dir;
  std::string d = dir.path() + "/";
  std::string old = FileWithTitle(";       Greensleeves");
  dir.Write("VNTXYELL.CTL", old);
  chmod(dir.path().c_str(), 0555);
  try {
    SaveYellFile(d, Collection()[0]);
    // Records the failure without leaving the test, so the permissions below are still restored.
    ADD_FAILURE() << "save into a read-only directory succeeded";
  } catch (const DosError& e) {
    EXPECT_EQ(e.code(), dos::kAccessDenied);
  }
  // Write permission has to come back before the directory can be emptied.
  chmod(dir.path().c_str(), 0755);
  EXPECT_EQ(dir.Read("VNTXYELL.CTL"), old);
  EXPECT_FALSE(testing::Exists(dir / "VNTXYELL.CTL.$$$"));
}

}  // namespace
}  // namespace vntx::tunes
