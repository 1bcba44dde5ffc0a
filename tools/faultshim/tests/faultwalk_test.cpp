// Every write, sync, rename, link and unlink of COMPACT, COMPACT -B and
// LINEUP made to fail in turn (tools/faultshim): after each run the user
// base must be whole, all old or all new, or finished by the next run, and
// a run that could not finish must say so.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "records/config.h"
#include "records/userbase_txn.h"
#include "support/tempdir.h"
#include "tools/mksample/mksample.h"

namespace vntx {
namespace {

namespace fs = std::filesystem;
using Files = std::map<std::string, std::string>;

// Runs per case and error: the calls of the commit are always among them.
// Sanitizer builds run each program several times slower, so they walk
// fewer calls and fail them with one error only.
#if defined(__SANITIZE_ADDRESS__)
constexpr int kUsers = 40;
constexpr int kMaxRuns = 16;
const std::vector<const char*> kErrors = {"ENOSPC"};
#else
constexpr int kUsers = 80;
constexpr int kMaxRuns = 70;
const std::vector<const char*> kErrors = {"EIO", "ENOSPC"};
#endif

std::string Bin(const std::string& name) {
  const char* dir = std::getenv("VNTX_BIN_DIR");
  return std::string(dir && *dir ? dir : VNTX_BIN_DIR) + "/" + name;
}

std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

struct Outcome {
  int code = -1;
  std::string out;
};

// Runs argv in dir with the shim loaded and the given settings.
Outcome Exec(const std::vector<std::string>& argv, const std::string& dir, const std::vector<std::string>& env) {
  std::string outPath = dir + "/../out.txt";
  pid_t pid = ::fork();
  if (pid == 0) {
    if (::chdir(dir.c_str()) != 0) ::_exit(126);
    int fd = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int in = ::open("/dev/null", O_RDONLY);
    ::dup2(in, 0);
    ::dup2(fd, 1);
    ::dup2(fd, 2);
    ::unsetenv("VNTX");
    ::unsetenv("VNTX_TXN_KILL_AT");
    ::setenv("VNTX_NOW", "2026-12-16 10:00", 1);
    ::setenv("LD_PRELOAD", VNTX_FAULTSHIM, 1);
    // A sanitizer runtime wants to come first; the shim is harmless before it.
    ::setenv("ASAN_OPTIONS", "verify_asan_link_order=0:detect_leaks=0", 1);
    for (const auto& e : env) ::putenv(const_cast<char*>(e.c_str()));
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    ::execv(args[0], args.data());
    ::_exit(127);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  Outcome r;
  r.code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  r.out = Slurp(outPath);
  return r;
}

bool IsUserFile(const std::string& name) {
  static const std::set<std::string> names = {"USERS.BBS", "VUSERS.BBS", "LASTREAD.BBS", "NAMEIDX.BBS",
                                              "USERS.BAK", "VUSERS.BAK", "LASTREAD.BAK"};
  return names.count(name) > 0;
}

// The user files of dir, and whether anything of a run is left over
// (work files, a journal).
Files UserBase(const std::string& dir, bool* leftovers = nullptr) {
  Files f;
  if (leftovers) *leftovers = false;
  for (const auto& e : fs::directory_iterator(dir)) {
    std::string name = e.path().filename().string();
    if (IsUserFile(name)) f[name] = Slurp(e.path().string());
    if (leftovers && (name.rfind("VTXN", 0) == 0 || name == kUserBaseJournal)) *leftovers = true;
  }
  return f;
}

std::string Differences(const Files& a, const Files& b) { return vntx::testing::DescribeDifferences(a, b); }

class FaultWalk : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    mksample::GeneratedOptions o;
    o.users = kUsers;
    o.deletedPercent = 20;
    mksample::WriteGeneratedUserBase(root_ / "base", o);
  }
  std::string Fresh() {
    std::string work = root_ / "work";
    fs::remove_all(work);
    fs::copy(root_ / "base", work, fs::copy_options::recursive);
    ExtConfig x;
    EXPECT_EQ(LoadSingleRecord(work + "/VCONFIG.BBS", x), LoadResult::kOk);
    x.SetUserInfoPath(work + "/USERINFO");
    std::ofstream(work + "/VCONFIG.BBS", std::ios::binary).write(reinterpret_cast<const char*>(x.raw.data()),
                                                                  static_cast<std::streamsize>(x.raw.size()));
    return work;
  }

  // The calls to fail: all when they are few, else the last ones (the
  // commit and what follows it) and an even sample of the rest.
  static std::vector<long> Calls(long total) {
    std::vector<long> at;
    long tail = std::min<long>(total, kMaxRuns * 2 / 3);
    long head = total - tail;
    long sample = kMaxRuns - tail;
    for (long i = 0; i < sample && head > 0; ++i) at.push_back(1 + i * head / sample);
    for (long n = head + 1; n <= total; ++n) at.push_back(n);
    at.erase(std::unique(at.begin(), at.end()), at.end());
    return at;
  }

  void Walk(const std::vector<std::string>& argv) {
    const bool sticky = GetParam();
    std::string work = Fresh();
    Files before = UserBase(work);
    std::string countFile = root_ / "count.txt";
    Outcome clean = Exec(argv, work, {"VNTX_FAULT_COUNT_FILE=" + countFile});
    ASSERT_EQ(clean.code, 0) << clean.out;
    Files after = UserBase(work);
    ASSERT_NE(before, after);
    long total = std::atol(Slurp(countFile).c_str());
    ASSERT_GT(total, 5);
    int sawOld = 0, sawNew = 0, sawFinishedLater = 0;
    for (const char* err : kErrors) {
      for (long n : Calls(total)) {
        work = Fresh();
        std::vector<std::string> env = {"VNTX_FAULT_AT=" + std::to_string(n), std::string("VNTX_FAULT_ERRNO=") + err};
        if (sticky) env.push_back("VNTX_FAULT_STICKY=1");
        Outcome r = Exec(argv, work, env);
        SCOPED_TRACE(std::string(err) + " at call " + std::to_string(n) + " of " + std::to_string(total) +
                     ", exit " + std::to_string(r.code) + ":\n" + r.out);
        ASSERT_LT(r.code, 128) << "the program crashed";
        Files now = UserBase(work);
        if (now == before) {
          ++sawOld;
        } else if (now == after) {
          ++sawNew;
        } else {
          // Half way: only a failure after the commit point may leave it
          // so, the program must have said that the next run finishes it,
          // and the next run must.
          ++sawFinishedLater;
          EXPECT_NE(r.code, 0);
          EXPECT_NE(r.out.find("the next run"), std::string::npos);
          RecoverUserBase(work);
          now = UserBase(work);
          EXPECT_EQ(now, after) << Differences(now, after);
        }
        if (r.code == 0) {
          EXPECT_EQ(now, after) << "success reported for an unfinished run";
        }
        RecoverUserBase(work);
        bool leftovers = false;
        now = UserBase(work, &leftovers);
        EXPECT_FALSE(leftovers);
        EXPECT_TRUE(now == before || now == after) << Differences(now, after);
      }
    }
    EXPECT_GT(sawOld, 0);
    EXPECT_GT(sawNew, 0);
    if (!sticky) {
      EXPECT_EQ(sawFinishedLater, 0) << "a single failed call after the commit is retried";
    }
  }

  vntx::testing::TempDir root_;
};

TEST_P(FaultWalk, Compact) { Walk({Bin("COMPACT")}); }
TEST_P(FaultWalk, CompactWithBackups) { Walk({Bin("COMPACT"), "-B"}); }
TEST_P(FaultWalk, Lineup) { Walk({Bin("LINEUP"), "LAST+", "FIRST+"}); }

INSTANTIATE_TEST_SUITE_P(Faults, FaultWalk, ::testing::Values(false, true),
                         [](const auto& p) { return p.param ? "FromThenOn" : "Once"; });

}  // namespace
}  // namespace vntx
