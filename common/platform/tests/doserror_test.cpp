/*
 * Checks that errno values become DOS error numbers, and that a DosError ends up in the report
 * text and the program's return code.
 */
#include "platform/doserror.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "platform/fileio.h"

namespace vntx {
namespace {

TEST(DosError, ErrnoMapping) {
  EXPECT_EQ(DosErrorFromErrno(ENOENT), 2);
  EXPECT_EQ(DosErrorFromErrno(ENOTDIR), 3);
  EXPECT_EQ(DosErrorFromErrno(EMFILE), 4);
  EXPECT_EQ(DosErrorFromErrno(EACCES), 5);
  EXPECT_EQ(DosErrorFromErrno(ENOSPC, true), 101);
  EXPECT_EQ(DosErrorFromErrno(EIO, false), 100);
  EXPECT_EQ(DosErrorFromErrno(EIO, true), 101);
}

TEST(DosError, ReportNamesNumberAndFile) {
  DosError e(2, "USERS.BBS");
  EXPECT_EQ(RuntimeErrorReport(e), "Runtime error 002 (File not found): USERS.BBS");
}

TEST(DosError, RunProgramReturnsTheNumber) {
  // Open throws on the missing directory, so the lambda's 0 is not reached and the error's number
  // comes back.
  int code = RunProgram([]() -> int { File::Open("/nonexistent-dir-vntx/USERS.BBS"); return 0; });
  EXPECT_EQ(code, 2);
}

}  // namespace
}  // namespace vntx
