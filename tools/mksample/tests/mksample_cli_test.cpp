// The MKSAMPLE program on targets it cannot use: a plain message and exit
// code 1, never an uncaught exception.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "support/tempdir.h"

namespace vntx {
namespace {

// The code stays -1 until the program has ended, so it cannot pass for a success.
struct Outcome {
  int code = -1;
  std::string out;
};

// Runs the program through the shell, which is why callers put quotes around paths.
Outcome Mksample(const std::string& args) {
  // The environment variable wins over the directory set at build time; an empty value counts as
  // unset.
  const char* bin = std::getenv("VNTX_BIN_DIR");
  // Error output is joined to the normal output so that messages can be searched, and the empty
  // input keeps the program from waiting for a key.
  std::string cmd = std::string(bin && *bin ? bin : VNTX_BIN_DIR) + "/MKSAMPLE " + args + " 2>&1 </dev/null";
  Outcome o;
  FILE* p = ::popen(cmd.c_str(), "r");
  char buf[512];
  while (std::size_t n = std::fread(buf, 1, sizeof buf, p)) o.out.append(buf, n);
  int status = ::pclose(p);
  // A signal becomes 128 plus its number, as in the shell. An abort after an uncaught exception
  // gives 134 and cannot be taken for exit code 1.
  o.code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return o;
}

TEST(MksampleProgram, TargetsItCannotUse) {
  vntx::testing::TempDir dir;
  dir.Write("AFILE", "x");
  ASSERT_EQ(::mkfifo((dir / "FIFO").c_str(), 0666), 0);
  // The name of 300 characters is longer than the usual limit of 255, so creating that directory
  // fails.
  struct Case {
    std::string args;
    std::string message;
  } cases[] = {
      {"'" + (dir / "AFILE") + "'", "is not a directory"},
      {"'" + (dir / "FIFO") + "'", "is not a directory"},
      {"--users 10 '" + (dir / "AFILE") + "'", "is not a directory"},
      {"'" + (dir / std::string(300, 'n')) + "'", "MKSAMPLE: cannot write the sample into "},
      {"--drive 1 '" + (dir / "SYS") + "'", "MKSAMPLE: --drive takes a drive letter A to Z, not \"1\""},
      {"--drive CC '" + (dir / "SYS") + "'", "MKSAMPLE: --drive takes a drive letter A to Z, not \"CC\""},
  };
  for (const auto& c : cases) {
    Outcome o = Mksample(c.args);
    EXPECT_EQ(o.code, 1) << c.args << "\n" << o.out;
    EXPECT_NE(o.out.find(c.message), std::string::npos) << c.args << "\n" << o.out;
  }
  // A refused drive letter must be noticed before anything is created.
  EXPECT_FALSE(std::filesystem::exists(dir / "SYS"));
  // A lower-case letter is accepted, and the hint names the variable in upper case.
  Outcome ok = Mksample("--drive l '" + (dir / "SYS") + "'");
  EXPECT_EQ(ok.code, 0) << ok.out;
  EXPECT_NE(ok.out.find("set VNTX_DRIVE_L"), std::string::npos) << ok.out;
}

}  // namespace
}  // namespace vntx
