// Unpacking self-extracting ZIP archives: the data behind a stub, only
// plain relative names, nothing outside the target, replacement after
// one question.
#include "install/unpack.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "install/membername.h"
#include "install/tests/zipmaker.h"
#include "support/tempdir.h"

namespace vntx::install {
namespace {

namespace fs = std::filesystem;
using ziptest::Member;
using vntx::testing::TempDir;

// A backslash separates like a slash, and empty or "." parts are dropped, so ./A//B/./C becomes
// A/B/C. A ".." part refuses the whole name, even in A\..\B, which would stay inside the target. A
// name with no parts left, such as "./", is refused as well.
TEST(MemberName, PlainRelativeNamesOnly) {
  struct Case {
    const char* name;
    const char* want;  // nullptr: refused
  } cases[] = {
      {"WELCOME.ANS", "WELCOME.ANS"},
      {"SUB/MENU.MNU", "SUB/MENU.MNU"},
      {"SUB\\DOS\\NAME.TXT", "SUB/DOS/NAME.TXT"},  // DOS archivers' separators
      {"./A//B/./C", "A/B/C"},
      {"DIR/", "DIR"},
      {"..", nullptr},
      {"../ESCAPE.TXT", nullptr},
      {"A/../../ESCAPE.TXT", nullptr},
      {"A\\..\\B", nullptr},
      {"/etc/passwd", nullptr},
      {"\\ROOT.TXT", nullptr},
      {"C:\\AUTOEXEC.BAT", nullptr},
      {"C:AUTOEXEC.BAT", nullptr},
      {"FILE.TXT:stream", nullptr},
      {"", nullptr},
      {"./", nullptr},
      {"BELL\x07.TXT", nullptr},
      {"...", "..."},  // an odd name, but a name
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto got = SafeMemberPath(c.name);
    if (c.want == nullptr)
      EXPECT_FALSE(got.has_value()) << *got;
    else
      EXPECT_EQ(got.value_or("(refused)"), c.want);
  }
}

// The target is a directory inside outside_, so a member that climbs out of it with ".." lands
// where Exists can still find it. Archives are built in the separate work_ directory and so never
// appear in the target.
class UnpackTest : public ::testing::Test {
 protected:
  // The path is the same on each call, so a test can hold only one archive made this way at a
  // time.
  std::string Archive(const std::vector<Member>& members, const std::string& stub = ziptest::DosStub()) {
    std::string path = work_.Join("TEXT.EXE");
    ziptest::WriteZip(path, members, stub);
    return path;
  }
  // The counter restarts on each call, so questions_ tells how often the latest run asked. Each
  // question gets the same answer.
  UnpackResult Unpack(const std::string& archive, bool answer = true) {
    questions_ = 0;
    return UnpackArchive(archive, target_, [&](const std::string&) {
      ++questions_;
      return answer;
    });
  }
  std::string Read(const std::string& rel) const { return outside_.Read("target/" + rel); }
  // Takes paths from outside_, not from the target as Read does. symlink_status looks at a link
  // itself, so even a link that leads nowhere counts as existing.
  bool Exists(const std::string& rel) const { return fs::exists(fs::symlink_status(outside_.Join(rel))); }

  TempDir work_{"vntx-unpack-src"};
  TempDir outside_{"vntx-unpack"};
  // Initialised from outside_, so it must be declared after it.
  std::string target_ = outside_.Join("target");
  int questions_ = 0;

  void SetUp() override { fs::create_directory(target_); }
};

TEST_F(UnpackTest, ReadsZipBehindEveryKindOfStub) {
  std::vector<Member> members = {{"WELCOME.ANS", "\x1b[1mWelcome\r\n"}, {"BULLETIN/B1.ASC", "bulletin one"}};
  // The stubs are none at all, the DOS one, and a shell script padded with zeros to 3017 bytes.
  for (const std::string& stub : {std::string(), ziptest::DosStub(), std::string("#!/bin/sh\nexit 0\n") + std::string(3000, '\0')}) {
    SCOPED_TRACE(stub.size());
    // A fresh target for each round; files left from the one before would count as unchanged and
    // not as written.
    fs::remove_all(target_);
    fs::create_directory(target_);
    UnpackResult r = Unpack(Archive(members, stub));
    ASSERT_TRUE(r.readable) << r.error;
    EXPECT_EQ(r.written, 2);
    EXPECT_TRUE(r.refused.empty());
    EXPECT_EQ(Read("WELCOME.ANS"), "\x1b[1mWelcome\r\n");
    EXPECT_EQ(Read("BULLETIN/B1.ASC"), "bulletin one");
  }
  // Archive times are kept.
  struct stat st {};
  // Looks at the file from the last round of the loop.
  ASSERT_EQ(::stat((target_ + "/WELCOME.ANS").c_str(), &st), 0);
  EXPECT_EQ(st.st_mtime, 788918400);
}

// An archive from the zip program, made self-extracting the way DOS
// self-extractors are: a stub in front and the offsets adjusted (zip -A).
TEST_F(UnpackTest, ZipProgramSelfExtractor) {
  if (std::system("zip -v >/dev/null 2>&1") != 0) GTEST_SKIP() << "zip is not installed";
  fs::create_directories(work_.Join("src/HELP"));
  work_.Write("src/MAIN.MNU", "main menu");
  work_.Write("src/HELP/HELP.ASC", "help text");
  std::string zip = work_.Join("plain.zip"), sfx = work_.Join("MENU.EXE");
  ASSERT_EQ(std::system(("cd " + work_.Join("src") + " && zip -qr " + zip + " MAIN.MNU HELP").c_str()), 0);
  // After joining, the offsets inside the archive still count from its own start and are short by
  // the length of the stub, until zip -A corrects them.
  work_.Write("MENU.EXE", ziptest::DosStub() + work_.Read("plain.zip"));
  ASSERT_EQ(std::system(("zip -qA " + sfx).c_str()), 0);
  UnpackResult r = Unpack(sfx);
  ASSERT_TRUE(r.readable) << r.error;
  // zip -r also stores an entry for the HELP directory, but only files are counted.
  EXPECT_EQ(r.written, 2);
  EXPECT_EQ(Read("MAIN.MNU"), "main menu");
  EXPECT_EQ(Read("HELP/HELP.ASC"), "help text");
}

TEST_F(UnpackTest, HostileMembersAreRefusedAndNothingLandsOutside) {
  // A link in the target that points outside, and members that try to
  // reach through it, above the target, or to absolute places.
  fs::create_directory(outside_.Join("elsewhere"));
  // The name LINKDIR/THROUGH.TXT is a plain relative one, so the name check alone would let it
  // pass. It has to be refused because of the link found on disk.
  fs::create_directory_symlink(outside_.Join("elsewhere"), target_ + "/LINKDIR");
  std::string absolute = outside_.Join("ABSOLUTE.TXT");
  UnpackResult r = Unpack(Archive({
      {"../ESCAPE.TXT", "x"},
      {"SUB/../../ESCAPE2.TXT", "x"},
      {absolute, "x"},
      {"C:\\DRIVE.TXT", "x"},
      {"LINK.TXT", "/etc/passwd", Member::kSymlink},
      {"LINKDIR/THROUGH.TXT", "x"},
      {"GOOD.TXT", "good"},
  }));
  ASSERT_TRUE(r.readable) << r.error;
  EXPECT_EQ(r.written, 1);
  EXPECT_EQ(Read("GOOD.TXT"), "good");
  // Every member but GOOD.TXT. LINK.TXT has a harmless name and is refused for being a link.
  EXPECT_EQ(r.refused.size(), 6u);
  EXPECT_FALSE(Exists("ESCAPE.TXT"));
  EXPECT_FALSE(Exists("ESCAPE2.TXT"));
  EXPECT_FALSE(Exists("ABSOLUTE.TXT"));
  EXPECT_FALSE(Exists("elsewhere/THROUGH.TXT"));
  EXPECT_FALSE(Exists("target/LINK.TXT"));
  // Looked for under both names it could have got: with the drive and backslash kept as
  // characters, or with them stripped.
  EXPECT_FALSE(Exists("target/C:\\DRIVE.TXT"));
  EXPECT_FALSE(Exists("target/DRIVE.TXT"));
}

// The member's name differs from the link's in letter case, so the existing entry must be found
// regardless of case and then recognised as a link. It counts as refused, not as kept, and the
// file behind it stays as it was.
TEST_F(UnpackTest, FileLinkInTheTargetIsNotWrittenThrough) {
  outside_.Write("victim", "precious");
  fs::create_symlink(outside_.Join("victim"), target_ + "/WELCOME.ANS");
  UnpackResult r = Unpack(Archive({{"welcome.ans", "overwrite"}}));
  EXPECT_EQ(r.written, 0);
  EXPECT_EQ(r.refused.size(), 1u);
  EXPECT_EQ(outside_.Read("victim"), "precious");
}

TEST_F(UnpackTest, ExistingFilesOneQuestionThenTheAnswerHolds) {
  outside_.Write("target/SAME.TXT", "same");
  outside_.Write("target/one.txt", "old one");  // another letter case
  outside_.Write("target/TWO.TXT", "old two");
  std::vector<Member> members = {{"SAME.TXT", "same"}, {"ONE.TXT", "new one"}, {"TWO.TXT", "new two"}, {"NEW.TXT", "new"}};
  std::string archive = Archive(members);

  // SAME.TXT is unchanged, ONE.TXT and TWO.TXT differ and are kept, and NEW.TXT is written. Two
  // files differ, but the question comes once. A new file needs no question and is written despite
  // the no.
  UnpackResult no = Unpack(archive, false);
  EXPECT_EQ(questions_, 1);
  EXPECT_EQ(no.unchanged, 1);
  EXPECT_EQ(no.kept, 2);
  EXPECT_EQ(no.written, 1);
  EXPECT_EQ(Read("one.txt"), "old one");
  EXPECT_EQ(Read("TWO.TXT"), "old two");
  EXPECT_EQ(Read("NEW.TXT"), "new");

  // NEW.TXT is there from the first run, so it now counts as unchanged beside SAME.TXT, and the
  // two differing files are written.
  UnpackResult yes = Unpack(archive, true);
  EXPECT_EQ(questions_, 1);
  EXPECT_EQ(yes.written, 2);
  EXPECT_EQ(yes.unchanged, 2);
  EXPECT_EQ(Read("one.txt"), "new one");  // replaced under its own name
  // On a file system that tells letter case apart, a second file beside one.txt would show here.
  EXPECT_FALSE(Exists("target/ONE.TXT"));
  EXPECT_EQ(Read("TWO.TXT"), "new two");

  UnpackResult again = Unpack(archive, true);
  EXPECT_EQ(questions_, 0);  // nothing differs: nothing to ask
  EXPECT_EQ(again.unchanged, 4);
  // No work files are left behind.
  EXPECT_EQ(std::distance(fs::directory_iterator(target_), fs::directory_iterator()), 4);
}

// Both cases come back as an unreadable result, not as an exception, and leave the target empty.
TEST_F(UnpackTest, NotAnArchiveOrMissingIsSaid) {
  work_.Write("PLAIN.EXE", "MZ just a program, no archive behind it");
  UnpackResult r = Unpack(work_.Join("PLAIN.EXE"));
  EXPECT_FALSE(r.readable);
  EXPECT_FALSE(r.error.empty());
  UnpackResult missing = Unpack(work_.Join("NONE.EXE"));
  EXPECT_FALSE(missing.readable);
  EXPECT_TRUE(fs::is_empty(target_));
}

TEST_F(UnpackTest, TruncatedArchiveStopsWithAnError) {
  // Bytes that do not compress, so that half the archive is half the data.
  std::string noise(200000, '\0');
  std::uint32_t x = 12345;
  // A linear congruential generator; the unsigned 32-bit product wraps around by definition. The
  // top eight bits are taken because the low ones repeat after short periods. The fixed start
  // value gives the same bytes on every run.
  for (char& c : noise) c = static_cast<char>((x = x * 1103515245 + 12345) >> 24);
  std::vector<Member> members = {{"A.TXT", noise.substr(0, 100000)}, {"B.TXT", noise.substr(100000)}};
  std::vector<char> zip = ziptest::ZipBytes(members);
  std::string path = work_.Join("CUT.EXE");
  // A ZIP archive has its central directory at the end, so the first half lacks it along with
  // about half of the data.
  std::string cut(zip.begin(), zip.begin() + static_cast<std::ptrdiff_t>(zip.size() / 2));
  work_.Write("CUT.EXE", ziptest::DosStub() + cut);
  UnpackResult r = Unpack(path);
  // Only the error is required; whether A.TXT was written before the end was reached is left open.
  EXPECT_FALSE(r.error.empty());
}

}  // namespace
}  // namespace vntx::install
