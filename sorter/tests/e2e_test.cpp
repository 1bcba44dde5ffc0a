// The LINEUP executable on real directories: plain output, LINEUP.CFG
// search, runtime errors, and runs killed at every checkpoint.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <random>
#include <thread>
#include <map>

#include "base_fixture.h"
#include "records/userbase_txn.h"
#include "reference_sort.h"

namespace vntx::lineup {
namespace {

using vntx::testing::ReadBytes;
using vntx::testing::TakeSnapshot;
using vntx::testing::TempDir;
using vntx::testing::WriteBytes;
namespace tb = testbase;

struct Result {
  bool killed = false;
  int code = -1;
  std::string out, err;
};

std::string Slurp(const std::string& path) {
  auto b = ReadBytes(path);
  return std::string(b.begin(), b.end());
}

// Runs LINEUP in `cwd` with extra environment variables, stdout and stderr
// going to files (never a terminal).
Result RunLineup(const std::string& cwd, const std::vector<std::string>& args,
                 const std::map<std::string, std::string>& env, const std::string& scratch) {
  std::string exe = std::string(VNTX_BIN_DIR) + "/LINEUP";
  std::string outPath = scratch + "/out.txt", errPath = scratch + "/err.txt";
  pid_t pid = fork();
  if (pid == 0) {
    if (chdir(cwd.c_str()) != 0) _exit(120);
    int o = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int e = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int in = open("/dev/null", O_RDONLY);
    dup2(in, 0);
    dup2(o, 1);
    dup2(e, 2);
    unsetenv("VNTX");
    unsetenv("VNTX_TXN_KILL_AT");
    unsetenv("VNTX_SORT_MEMORY");
    for (const auto& [k, v] : env) setenv(k.c_str(), v.c_str(), 1);
    std::vector<char*> argv;
    argv.push_back(exe.data());
    std::vector<std::string> copy = args;
    for (auto& a : copy) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(exe.c_str(), argv.data());
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  Result r;
  r.killed = WIFSIGNALED(status);
  r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  r.out = Slurp(outPath);
  r.err = Slurp(errPath);
  return r;
}

class LineupExe : public ::testing::Test {
 protected:
  void SetUp() override { std::filesystem::create_directory(base()); }
  std::string base() { return dir / "bbs"; }
  TempDir dir;
};

TEST_F(LineupExe, PlainLinesWhenNotATerminal) {
  tb::WriteBase(base(), tb::MakeBase(100));
  auto r = RunLineup(base(), {"SEC-", "LAST+", "FIRST+"}, {}, dir.path());
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out.find('\x1b'), std::string::npos);
  EXPECT_NE(r.out.find("\n\n\n\u25A0 Sorting by:\n  1) Security Level (Descending)\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("\u25A0 Saving user base information - DO NOT INTERRUPT!\n  \u2219 USERS.BBS\n"),
            std::string::npos);
  EXPECT_NE(r.out.find("  100%\n"), std::string::npos);
  EXPECT_EQ(r.err, "");
}

TEST_F(LineupExe, AnEmptyUserBaseIsSaidSo) {
  tb::WriteBase(base(), tb::MakeBase(0));
  auto r = RunLineup(base(), {"LAST+"}, {}, dir.path());
  EXPECT_EQ(r.code, 7);  // no users
  EXPECT_NE(r.out.find("USERS.BBS holds no users; there is nothing to sort."), std::string::npos) << r.out;
}

// A directory or FIFO named USERS.BBS is neither in use nor waited on.
TEST_F(LineupExe, AUsersFileThatIsNotARegularFile) {
  for (bool fifo : {false, true}) {
    std::filesystem::remove_all(base());
    std::filesystem::create_directory(base());
    if (fifo)
      ASSERT_EQ(::mkfifo((base() + "/USERS.BBS").c_str(), 0666), 0);
    else
      std::filesystem::create_directory(base() + "/USERS.BBS");
    auto r = RunLineup(base(), {"LAST+"}, {}, dir.path());
    EXPECT_EQ(r.code, 3);  // USERS.BBS cannot be opened
    EXPECT_NE(r.out.find("USERS.BBS is not a regular file! Nothing was changed."), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("currently using"), std::string::npos) << r.out;
  }
}

TEST_F(LineupExe, ConfigFromVntxDirectoryThenPath) {
  tb::WriteBase(base(), tb::MakeBase(30));
  std::string pathDir = dir / "pathdir";
  std::filesystem::create_directory(pathDir);
  WriteBytes(pathDir + "/LINEUP.CFG", {'S', 'O', 'R', 'T', 'B', 'Y', ' ', 'C', 'I', 'T', 'Y', '\n'});
  std::map<std::string, std::string> env = {{"VNTX", base()}, {"PATH", "/nonexistent:" + pathDir}};
  std::string elsewhere = dir / "elsewhere";
  std::filesystem::create_directory(elsewhere);
  auto r = RunLineup(elsewhere, {}, env, dir.path());
  EXPECT_EQ(r.code, 0) << r.out;
  EXPECT_NE(r.out.find("  1) City (Ascending)"), std::string::npos) << r.out;
  // One in the VNTX directory comes before the one on PATH.
  WriteBytes(base() + "/lineup.cfg", {'S', 'O', 'R', 'T', 'B', 'Y', ' ', 'A', 'G', 'E', '-', '\n'});
  r = RunLineup(elsewhere, {}, env, dir.path());
  EXPECT_NE(r.out.find("  1) Age (Descending)"), std::string::npos) << r.out;
  // And one in the current directory before both.
  WriteBytes(elsewhere + "/LINEUP.CFG", {'S', 'O', 'R', 'T', 'B', 'Y', ' ', 'M', 'S', 'G', 'S', '\n'});
  r = RunLineup(elsewhere, {}, env, dir.path());
  EXPECT_NE(r.out.find("  1) Posted Messages (Ascending)"), std::string::npos) << r.out;
}

TEST_F(LineupExe, RuntimeErrorIsNamedThenReported) {
  tb::WriteBase(base(), tb::MakeBase(10));
  mkdir((base() + "/USERBASE.TXN").c_str(), 0755);
  auto r = RunLineup(base(), {"LAST"}, {}, dir.path());
  ASSERT_GT(r.code, 0);
  EXPECT_NE(r.err.find("Runtime error"), std::string::npos) << r.err;
  // The last line on stdout is the error's name.
  std::string out = r.out;
  while (!out.empty() && out.back() == '\n') out.pop_back();
  std::string lastLine = out.substr(out.rfind('\n') + 1);
  EXPECT_NE(r.err.find("(" + lastLine + ")"), std::string::npos) << r.out << r.err;
}

TEST_F(LineupExe, FilesHeldOpenByAnotherProgram) {
  auto old = tb::MakeBase(50);
  tb::WriteBase(base(), old);
  auto snap = TakeSnapshot(base());
  {
    // A node holding USERS.BBS: refused, nothing touched.
    int fd = open((base() + "/USERS.BBS").c_str(), O_RDWR | O_CLOEXEC);
    auto r = RunLineup(base(), {"LAST"}, {}, dir.path());
    close(fd);
    EXPECT_EQ(r.code, 2);
    EXPECT_NE(r.out.find("Some program is currently using USERS.BBS. Please try later again."), std::string::npos);
    EXPECT_EQ(TakeSnapshot(base()), snap);
  }
  {
    // One holding NAMEIDX.BBS: the index is left out, the rest is sorted.
    int fd = open((base() + "/NAMEIDX.BBS").c_str(), O_RDONLY | O_CLOEXEC);
    auto r = RunLineup(base(), {"LAST"}, {}, dir.path());
    close(fd);
    EXPECT_EQ(r.code, 0);
    EXPECT_NE(r.out.find("Note: Cannot open NAMEIDX.BBS."), std::string::npos);
    auto now = TakeSnapshot(base());
    EXPECT_EQ(now["NAMEIDX.BBS"], snap["NAMEIDX.BBS"]);
    EXPECT_NE(now["USERS.BBS"], snap["USERS.BBS"]);
  }
}

// Kills the run at checkpoint 1, 2, ... until a run gets through; after
// each kill the recovery every user-base program starts with must leave the
// four files exactly as before or exactly as sorted, and consistent.
void KillEverywhere(const std::string& dir, const std::string& scratch, const std::vector<std::string>& args,
                    const SortSpec& spec, std::map<std::string, std::string> env, bool slow) {
  auto old = tb::MakeBase(420, 11);
  auto expected = tb::Expected(old, reference::ComputeOrder(old.users, spec, SysopRule{}));
  int before = 0, after = 0;
  // VUSERS.BBS as a kill after the commit point left it, before recovery:
  // its back pointers are patched in place, in more than one write.
  std::vector<vntx::testing::Bytes> patchedAtKill, settledAtKill;
  vntx::testing::Bytes oldExt, newExt;
  for (int k = 1; k < 10000; ++k) {
    tb::WriteBase(dir, old);
    if (k == 1) oldExt = TakeSnapshot(dir)["VUSERS.BBS"];
    env["VNTX_TXN_KILL_AT"] = std::to_string(k);
    auto r = RunLineup(dir, args, env, scratch);
    if (!r.killed) {
      ASSERT_EQ(r.code, 0) << r.out << r.err;
      EXPECT_EQ(r.out.find("LASTREAD.BBS (Slow)") != std::string::npos, slow);
      EXPECT_TRUE(tb::SameBase(tb::ReadBase(dir), expected));
      newExt = TakeSnapshot(dir)["VUSERS.BBS"];
      break;
    }
    {
      auto killed = TakeSnapshot(dir);
      if (killed.count(kUserBaseJournal)) patchedAtKill.push_back(killed["VUSERS.BBS"]);
      else settledAtKill.push_back(killed["VUSERS.BBS"]);
    }
    RecoverUserBase(dir);
    auto now = tb::ReadBase(dir);
    ASSERT_EQ(tb::Inconsistency(now), "") << "killed at " << k;
    bool isOld = tb::SameBase(now, old), isNew = tb::SameBase(now, expected);
    ASSERT_TRUE(isOld || isNew) << "killed at " << k << ": a mixture of old and new";
    (isOld ? before : after)++;
    for (const auto& [name, bytes] : TakeSnapshot(dir))
      ASSERT_TRUE(name == "USERS.BBS" || name == "VUSERS.BBS" || name == "NAMEIDX.BBS" || name == "LASTREAD.BBS")
          << name << " left behind after a kill at " << k;
  }
  EXPECT_GT(before, 5);
  EXPECT_GT(after, 0);
  ASSERT_NE(newExt, oldExt);
  // Without a journal the file is untouched or completely patched.
  for (const auto& ext : settledAtKill) EXPECT_TRUE(ext == oldExt || ext == newExt);
  int halfPatched = 0;
  for (const auto& ext : patchedAtKill) halfPatched += ext != oldExt && ext != newExt;
  EXPECT_GT(halfPatched, 0) << "no kill between the in-place writes";
}

TEST_F(LineupExe, KilledAnywhereFastPath) {
  KillEverywhere(base(), dir.path(), {"SEC-", "LAST+", "FIRST+"},
                 {{SortKey::kSecurity, true}, {SortKey::kLast, false}, {SortKey::kFirst, false}}, {}, false);
}

TEST_F(LineupExe, KilledAnywhereSlowPath) {
  // Memory for the user records but not for all LASTREAD records.
  KillEverywhere(base(), dir.path(), {"CALLS-", "AGE"}, {{SortKey::kCalls, true}, {SortKey::kAge, false}},
                 {{"VNTX_SORT_MEMORY", std::to_string(420 * 300)}}, true);
}

// Real kill -9 at moments spread over a run on a larger base.
TEST_F(LineupExe, KilledByTheSysopAtRandomMoments) {
  auto old = tb::MakeBase(5000, 21);
  SortSpec spec = {{SortKey::kSecurity, true}, {SortKey::kLast, false}, {SortKey::kFirst, false}};
  auto expected = tb::Expected(old, ComputeOrder(old.users, spec, SysopRule{}));
  std::string exe = std::string(VNTX_BIN_DIR) + "/LINEUP";
  std::mt19937 rng(5);
  // How long a whole run takes here.
  tb::WriteBase(base(), old);
  auto t0 = std::chrono::steady_clock::now();
  ASSERT_EQ(RunLineup(base(), {"SEC-", "LAST+", "FIRST+"}, {}, dir.path()).code, 0);
  auto full = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - t0).count();
  for (int round = 0; round < 12; ++round) {
    tb::WriteBase(base(), old);
    pid_t pid = fork();
    if (pid == 0) {
      if (chdir(base().c_str()) != 0) _exit(120);
      int null = open("/dev/null", O_RDWR);
      dup2(null, 0);
      dup2(null, 1);
      dup2(null, 2);
      execl(exe.c_str(), exe.c_str(), "SEC-", "LAST+", "FIRST+", static_cast<char*>(nullptr));
      _exit(127);
    }
    auto delay = static_cast<long>(rng() % static_cast<unsigned>(full + 1));
    std::this_thread::sleep_for(std::chrono::microseconds(delay));
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    RecoverUserBase(base());
    auto now = tb::ReadBase(base());
    ASSERT_EQ(tb::Inconsistency(now), "") << "round " << round;
    ASSERT_TRUE(tb::SameBase(now, old) || tb::SameBase(now, expected)) << "round " << round << " after " << delay << "us";
  }
}

}  // namespace
}  // namespace vntx::lineup
