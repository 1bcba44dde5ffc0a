#include "migrate/output.h"

#include <csignal>

#include "platform/dospath.h"
#include "platform/fileio.h"
#include "records/userbase.h"
#include "records/userbase_txn.h"

namespace vntx::migrate {

namespace {

// Holds the stop signals back while it lives, so that a Ctrl-C cannot
// fall between the work files and their removal; a signal that came
// meanwhile acts when it ends.
class SignalsHeld {
 public:
  SignalsHeld() {
    sigset_t set = Set();
    sigprocmask(SIG_BLOCK, &set, &old_);
  }
  ~SignalsHeld() { sigprocmask(SIG_SETMASK, &old_, nullptr); }
  SignalsHeld(const SignalsHeld&) = delete;
  SignalsHeld& operator=(const SignalsHeld&) = delete;
  static bool Pending() {
    sigset_t pending;
    sigpending(&pending);
    return sigismember(&pending, SIGINT) || sigismember(&pending, SIGTERM) || sigismember(&pending, SIGHUP);
  }

 private:
  static sigset_t Set() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGHUP);
    return set;
  }
  sigset_t old_;
};

// A run of zero LASTREAD records, handed to the kernel from one block of
// zeros without copying.
void WriteZeroRecords(StagedFile& f, std::int64_t count) {
  static const std::vector<std::uint8_t> kBlock(256 * LastReadRecord::kSize, 0);
  std::uint64_t left = static_cast<std::uint64_t>(count) * LastReadRecord::kSize;
  std::vector<StagedFile::Piece> pieces;
  while (left > 0) {
    std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(left, kBlock.size()));
    pieces.push_back({kBlock.data(), n});
    left -= n;
  }
  f.WriteGather(pieces);
}

}  // namespace

std::vector<std::string> FilesToReplace(const std::string& outDir, const std::vector<std::string>& names) {
  std::vector<std::string> found;
  for (const auto& n : names) {
    std::string real = MatchNameInDir(outDir, n);
    if (FileExists(JoinPath(outDir, real))) found.push_back(JoinPath(outDir, real));
  }
  return found;
}

bool LastReadFits(const std::string& outDir, std::int64_t users) {
  std::string path = JoinPath(outDir, MatchNameInDir(outDir, kLastReadFile));
  auto f = File::TryOpen(path, OpenMode::kRead);
  return f && f->Size() == static_cast<std::uint64_t>(users) * LastReadRecord::kSize;
}

void CommitPlan(const Plan& plan, const std::string& outDir, const CommitOptions& options) {
  SignalsHeld held;
  {
    UserBaseTxn txn(outDir);
    for (const auto& f : plan.files) {
      StagedFile& s = txn.Stage(MatchNameInDir(outDir, f.name));
      // The contents are complete in memory: no copy into a write buffer.
      s.WriteGather({{f.bytes.data(), f.bytes.size()}});
      if (SignalsHeld::Pending()) return;  // nothing written: the signal ends the run
    }
    if (!LastReadFits(outDir, plan.users)) WriteZeroRecords(txn.Stage(MatchNameInDir(outDir, kLastReadFile)), plan.users);
    if (options.keepUsersAsOld) {
      // The only copy of the original users is never replaced.
      if (FileExists(JoinPath(outDir, MatchNameInDir(outDir, kUsersOldFile))))
        throw DosError(dos::kAccessDenied, JoinPath(outDir, kUsersOldFile), "already exists");
      txn.KeepAs(MatchNameInDir(outDir, kUsersFile), kUsersOldFile);
    }
    if (SignalsHeld::Pending()) return;
    txn.Commit();
  }
}

}  // namespace vntx::migrate
