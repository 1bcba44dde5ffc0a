#include "platform/fileio.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "platform/doserror.h"
#include "platform/dospath.h"
#include "support/tempdir.h"

namespace vntx {
namespace {

using vntx::testing::TempDir;

// A FIFO, a device or a directory where a data file belongs: every way of
// opening it is refused at once (a FIFO would block the open or the read
// forever) and says what is wrong with it.
TEST(FileOpen, NonRegularFilesAreRefusedWithoutBlocking) {
  TempDir dir;
  ASSERT_EQ(::mkfifo((dir / "FIFO.BBS").c_str(), 0666), 0);
  ::mkdir((dir / "DIR.BBS").c_str(), 0777);
  for (std::string path : {dir / "FIFO.BBS", dir / "DIR.BBS", std::string("/dev/null")}) {
    // Not a missing file: TryOpen throws too, so no caller takes it for one.
    for (OpenMode mode : {OpenMode::kRead, OpenMode::kReadWrite}) {
      try {
        File::TryOpen(path, mode);
        ADD_FAILURE() << path;
      } catch (const DosError& e) {
        EXPECT_EQ(e.code(), dos::kAccessDenied);
        EXPECT_EQ(e.detail(), BaseName(path) + " is not a regular file");
      }
    }
    EXPECT_THROW(File::Open(path, OpenMode::kRead), DosError) << path;
    EXPECT_THROW(File::Create(path), DosError) << path;
    EXPECT_THROW(ReadWholeFile(path), DosError) << path;
    EXPECT_THROW(ReplaceFileAtomically(path, "x", 1), DosError) << path;
    EXPECT_TRUE(IsNonRegularFile(path));
  }
  EXPECT_TRUE(IsNonRegularFile(dir / "FIFO.BBS"));
  dir.Write("USERS.BBS", "abc");
  EXPECT_FALSE(IsNonRegularFile(dir / "USERS.BBS"));
  EXPECT_FALSE(IsNonRegularFile(dir / "MISSING.BBS"));
  EXPECT_EQ(File::Open(dir / "USERS.BBS", OpenMode::kRead).Size(), 3u);
  File::Create(dir / "NEW.BBS").WriteAt(0, "xy", 2);
  EXPECT_EQ(dir.Read("NEW.BBS"), "xy");
}

}  // namespace
}  // namespace vntx
