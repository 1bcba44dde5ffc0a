// Language files: the order, the two path fields and nothing else, short
// files left alone, LANGUAGE.CTL, and a second run that writes nothing.
#include "install/languages.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "support/tempdir.h"

namespace vntx::install {
namespace {

namespace fs = std::filesystem;
using vntx::testing::TempDir;

// A language file with a header and texts of known bytes.
std::string LanguageBytes(const std::string& name, std::size_t size = 9000) {
  // The bytes follow a pattern, so a shifted or overwritten byte shows up in a comparison. Strings
  // carry their length in front: byte 2 holds the name's length and the name starts at 3, byte 258
  // holds 3 and "OLD" follows at 259. The replacements are as long as what they cover, so the size
  // stays as asked.
  std::string b(size, '\0');
  for (std::size_t i = 0; i < size; ++i) b[i] = static_cast<char>((i * 7 + name.size()) & 0xFF);
  b[2] = static_cast<char>(name.size());
  b.replace(3, name.size(), name);
  b[258] = 3;
  b.replace(259, 3, "OLD");
  return b;
}

// DIR.LNG is a directory and LINKED.LNG a link to a good language file, so a matching name alone
// is not enough. In plain byte order german and AFRIKAAN would both come before the lower-case
// english.lng.
TEST(LanguageFiles, EnglishFirstThenByNameRegularFilesOnly) {
  TempDir dir("vntx-lng");
  for (const char* n : {"swedish.lng", "German.LNG", "AFRIKAAN.LNG", "english.lng", "NOTES.TXT"})
    dir.Write(n, LanguageBytes(n));
  fs::create_directory(dir.Join("DIR.LNG"));
  fs::create_symlink(dir.Join("German.LNG"), dir.Join("LINKED.LNG"));
  std::vector<std::string> want = {"english.lng", "AFRIKAAN.LNG", "German.LNG", "swedish.lng"};
  EXPECT_EQ(FindLanguageFiles(dir.path()), want);
}

// Both path fields are checked for their new contents, then all the other bytes against the file
// as it was.
TEST(LanguageFiles, OnlyThePathFieldsChange) {
  TempDir dir("vntx-lng");
  std::string before = LanguageBytes("English");
  dir.Write("ENGLISH.LNG", before);
  dir.Write("GERMAN.LNG", LanguageBytes("Deutsch", 7082));  // exactly one header
  auto results = InstallLanguages(dir.path(), "C:\\BBS\\TEXT", "C:\\BBS\\MENU");
  ASSERT_EQ(results.size(), 2u);
  EXPECT_TRUE(results[0].installed);
  EXPECT_EQ(results[0].languageName, "English");
  EXPECT_EQ(results[1].languageName, "Deutsch");

  std::string after = dir.Read("ENGLISH.LNG");
  ASSERT_EQ(after.size(), before.size());
  // The length byte 0x0B is 11, the length of C:\BBS\TEXT. It is a literal of its own because the
  // C after it is a hex digit and would be read as part of the escape.
  std::string text = "\x0B" "C:\\BBS\\TEXT";
  std::string menu = "\x0B" "C:\\BBS\\MENU";
  EXPECT_EQ(after.substr(258, text.size()), text);
  EXPECT_EQ(after.substr(338, menu.size()), menu);
  // Only the length byte and the 11 characters may differ, that is bytes 258 to 269 and 338 to
  // 349. What lies behind the new path within its field must stay as it was.
  for (std::size_t i = 0; i < after.size(); ++i) {
    bool inText = i >= 258 && i < 258 + text.size();
    bool inMenu = i >= 338 && i < 338 + menu.size();
    if (!inText && !inMenu) {
      ASSERT_EQ(after[i], before[i]) << "byte " << i;
    }
  }
  EXPECT_EQ(dir.Read("LANGUAGE.CTL"), "ENGLISH.LNG\r\nGERMAN.LNG\r\n");
  EXPECT_FALSE(fs::exists(dir.Join("ENGLISH.LNG.$$$")));
}

// 7081 bytes is one less than the smallest size accepted in the test above. Files that are passed
// over still get a result, in the same order as the others.
TEST(LanguageFiles, ShortFileLeftUntouchedAndNotListed) {
  TempDir dir("vntx-lng");
  std::string shortFile = LanguageBytes("Short", 7081);
  dir.Write("ENGLISH.LNG", LanguageBytes("English"));
  dir.Write("SHORT.LNG", shortFile);
  dir.Write("EMPTY.LNG", "");
  auto results = InstallLanguages(dir.path(), "T", "M");
  ASSERT_EQ(results.size(), 3u);
  EXPECT_FALSE(results[1].installed);  // EMPTY.LNG
  EXPECT_FALSE(results[2].installed);  // SHORT.LNG
  EXPECT_NE(results[2].problem.find("shorter"), std::string::npos);
  EXPECT_EQ(dir.Read("SHORT.LNG"), shortFile);
  EXPECT_EQ(dir.Read("EMPTY.LNG"), "");
  EXPECT_EQ(dir.Read("LANGUAGE.CTL"), "ENGLISH.LNG\r\n");
}

// Permission bits do not stop root, so the test would fail there for no fault of the code.
TEST(LanguageFiles, UnreadableFileLeftOut) {
  if (::geteuid() == 0) GTEST_SKIP() << "root reads every file";
  TempDir dir("vntx-lng");
  dir.Write("ENGLISH.LNG", LanguageBytes("English"));
  ::chmod(dir.Join("ENGLISH.LNG").c_str(), 0);
  auto results = InstallLanguages(dir.path(), "T", "M");
  ASSERT_EQ(results.size(), 1u);
  EXPECT_FALSE(results[0].installed);
  EXPECT_EQ(dir.Read("LANGUAGE.CTL"), "");
}

// A file swapped for a newly written one gets another inode number, so equal numbers before and
// after show that the second run kept both files.
TEST(LanguageFiles, SecondRunWritesNothing) {
  TempDir dir("vntx-lng");
  dir.Write("ENGLISH.LNG", LanguageBytes("English"));
  InstallLanguages(dir.path(), "C:\\T", "C:\\M");
  struct stat a {}, b {}, c {}, d {};
  ::stat(dir.Join("ENGLISH.LNG").c_str(), &a);
  ::stat(dir.Join("LANGUAGE.CTL").c_str(), &b);
  InstallLanguages(dir.path(), "C:\\T", "C:\\M");
  ::stat(dir.Join("ENGLISH.LNG").c_str(), &c);
  ::stat(dir.Join("LANGUAGE.CTL").c_str(), &d);
  EXPECT_EQ(a.st_ino, c.st_ino);  // not replaced by a new file
  EXPECT_EQ(b.st_ino, d.st_ino);
}

TEST(LanguageFiles, NoLanguagesStillGivesAList) {
  TempDir dir("vntx-lng");
  EXPECT_TRUE(InstallLanguages(dir.path(), "T", "M").empty());
  // Checked apart from the contents, to tell an empty list from a missing one.
  EXPECT_TRUE(fs::exists(dir.Join("LANGUAGE.CTL")));
  EXPECT_EQ(dir.Read("LANGUAGE.CTL"), "");
}

}  // namespace
}  // namespace vntx::install
