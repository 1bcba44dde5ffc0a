/*
 * Looks up programs, decides how each can be started and runs one as a child process. RunProgram
 * asks HowToRun, builds the argument list, forks and waits for the child. A close-on-exec pipe
 * tells the parent how the start went: a successful exec closes it, so reading nothing means
 * started, while reading an errno means the child failed before or at the exec.
 */
#include "install/programs.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <sstream>
#include <vector>

#include "platform/doserror.h"
#include "platform/dospath.h"
#include "platform/env.h"

namespace vntx::install {
namespace {

std::vector<std::string> SplitWords(const std::string& text) {
  std::vector<std::string> words;
  std::istringstream in(text);
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

// Execute permission alone is not enough: a DOS program that has it starts with neither mark and
// is left to VNTX_DOSRUN.
bool IsHostExecutable(const std::string& path) {
  if (::access(path.c_str(), X_OK) != 0) return false;
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  unsigned char magic[4] = {};
  ssize_t n = ::read(fd, magic, sizeof magic);
  ::close(fd);
  if (n >= 4 && magic[0] == 0x7F && magic[1] == 'E' && magic[2] == 'L' && magic[3] == 'F') return true;
  return n >= 2 && magic[0] == '#' && magic[1] == '!';
}

// Sends errno through the pipe and ends the child.
[[noreturn]] void ChildFailed(int pipeFd) {
  // Saved first, as the write may change errno.
  int err = errno;
  ssize_t ignored = ::write(pipeFd, &err, sizeof err);
  (void)ignored;
  ::_exit(127);
}

}  // namespace

std::string FindProgram(const std::string& dir, std::string_view name) {
  std::string path = JoinPath(dir, MatchNameInDir(dir, name));
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return {};
  return path;
}

RunWay HowToRun(const std::string& path) {
  if (IsHostExecutable(path)) return RunWay::kDirect;
  if (!SplitWords(GetEnv("VNTX_DOSRUN")).empty()) return RunWay::kDosRun;
  return RunWay::kNone;
}

RunResult RunProgram(const std::string& path, const std::string& workDir, bool quietInput) {
  RunResult result;
  std::vector<std::string> words;
  RunWay way = HowToRun(path);
  if (way == RunWay::kNone) {
    result.dosError = dos::kFileNotFound;
    return result;
  }
  if (way == RunWay::kDosRun) words = SplitWords(GetEnv("VNTX_DOSRUN"));
  words.push_back(path);
  std::vector<char*> argv;
  // The pointers lead into the strings of words, so words must not change from here until the
  // exec.
  for (auto& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);

  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) {
    result.dosError = DosErrorFromErrno(errno);
    return result;
  }
  // While the child runs, Ctrl-C belongs to it, as with a DOS exec.
  struct sigaction ignore {}, oldInt {}, oldQuit {};
  // Only the parent keeps ignoring; the child puts the old handling back, because an ignored
  // signal stays ignored across an exec.
  ignore.sa_handler = SIG_IGN;
  ::sigaction(SIGINT, &ignore, &oldInt);
  ::sigaction(SIGQUIT, &ignore, &oldQuit);
  pid_t pid = ::fork();
  if (pid == 0) {
    ::sigaction(SIGINT, &oldInt, nullptr);
    ::sigaction(SIGQUIT, &oldQuit, nullptr);
    ::close(fds[0]);
    // Done before the exec, so a relative program path would be looked up from workDir.
    if (::chdir(workDir.c_str()) != 0) ChildFailed(fds[1]);
    if (quietInput) {
      int null = ::open("/dev/null", O_RDONLY);
      if (null < 0 || ::dup2(null, 0) < 0) ChildFailed(fds[1]);
      // If standard input was closed, open returns 0 and dup2 changes nothing; closing it then
      // would take the input away again.
      if (null != 0) ::close(null);
    }
    if (way == RunWay::kDosRun)
      ::execvp(argv[0], argv.data());
    else
      ::execv(argv[0], argv.data());
    ChildFailed(fds[1]);
  }
  ::close(fds[1]);
  if (pid < 0) {
    result.dosError = DosErrorFromErrno(errno);
  } else {
    int err = 0;
    ssize_t n;
    do n = ::read(fds[0], &err, sizeof err);
    while (n < 0 && errno == EINTR);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (n == sizeof err) {
      result.dosError = DosErrorFromErrno(err);
      // A dosError of 0 would look like no error at all, so an errno that maps to 0 becomes file
      // not found.
      if (result.dosError == 0) result.dosError = dos::kFileNotFound;
    } else {
      result.started = true;
    }
  }
  ::close(fds[0]);
  ::sigaction(SIGINT, &oldInt, nullptr);
  ::sigaction(SIGQUIT, &oldQuit, nullptr);
  return result;
}

}  // namespace vntx::install
