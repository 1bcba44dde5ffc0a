// Fault injection for tests: loaded with LD_PRELOAD, it makes one chosen
// system call of a program fail, so that a test can walk every write,
// sync, rename, link and unlink of a run and look at what it leaves.
//
//   VNTX_FAULT_AT=n         the n-th counted call fails (1-based)
//   VNTX_FAULT_ERRNO=EIO    or ENOSPC (the default is EIO)
//   VNTX_FAULT_STICKY=1     every counted call from the n-th on fails,
//                           as on a disk that has gone bad or full
//   VNTX_FAULT_COUNT_FILE=p the number of counted calls is written to p
//                           when the program ends
//
// Counted are write, pwrite, writev, pwritev, copy_file_range, fsync,
// fdatasync, rename, renameat, renameat2, link, linkat, unlink and unlinkat.
// Writes to the standard descriptors 0..2 are not counted: they are the
// program talking to the test, not its files.
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/uio.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

std::atomic<long> g_calls{0};
long g_failAt = -2;  // -2: environment not read yet; 0: never
bool g_sticky = false;
int g_errno = EIO;

void ReadSettings() {
  if (g_failAt != -2) return;
  const char* at = std::getenv("VNTX_FAULT_AT");
  g_failAt = at ? std::strtol(at, nullptr, 10) : 0;
  const char* e = std::getenv("VNTX_FAULT_ERRNO");
  if (e && std::strcmp(e, "ENOSPC") == 0) g_errno = ENOSPC;
  const char* s = std::getenv("VNTX_FAULT_STICKY");
  g_sticky = s && *s == '1';
}

// True when this call is to fail (errno is then set).
bool Fails() {
  ReadSettings();
  long n = ++g_calls;
  if (g_failAt <= 0) return false;
  if (n == g_failAt || (g_sticky && n > g_failAt)) {
    errno = g_errno;
    return true;
  }
  return false;
}

bool FailsFd(int fd) { return fd > 2 && Fails(); }

template <class Fn>
Fn Next(const char* name) {
  return reinterpret_cast<Fn>(::dlsym(RTLD_NEXT, name));
}

__attribute__((destructor)) void WriteCount() {
  const char* path = std::getenv("VNTX_FAULT_COUNT_FILE");
  if (!path) return;
  char text[32];
  int len = std::snprintf(text, sizeof text, "%ld\n", g_calls.load());
  int fd = ::open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return;
  using WriteFn = ssize_t (*)(int, const void*, size_t);
  static auto real = Next<WriteFn>("write");
  [[maybe_unused]] ssize_t ignored = real(fd, text, static_cast<size_t>(len));
  ::close(fd);
}

}  // namespace

#define VNTX_SHIM(ret, name, params, args, check)    \
  extern "C" ret name params {                        \
    using Fn = ret(*) params;                         \
    static Fn real = Next<Fn>(#name);                 \
    if (check) return -1;                             \
    return real args;                                 \
  }

VNTX_SHIM(ssize_t, write, (int fd, const void* b, size_t n), (fd, b, n), FailsFd(fd))
VNTX_SHIM(ssize_t, pwrite, (int fd, const void* b, size_t n, off_t o), (fd, b, n, o), FailsFd(fd))
VNTX_SHIM(ssize_t, pwrite64, (int fd, const void* b, size_t n, off64_t o), (fd, b, n, o), FailsFd(fd))
VNTX_SHIM(ssize_t, writev, (int fd, const struct iovec* v, int c), (fd, v, c), FailsFd(fd))
VNTX_SHIM(ssize_t, pwritev, (int fd, const struct iovec* v, int c, off_t o), (fd, v, c, o), FailsFd(fd))
VNTX_SHIM(ssize_t, pwritev64, (int fd, const struct iovec* v, int c, off64_t o), (fd, v, c, o), FailsFd(fd))
VNTX_SHIM(ssize_t, copy_file_range, (int i, off64_t* io, int o, off64_t* oo, size_t n, unsigned f),
          (i, io, o, oo, n, f), FailsFd(o))
VNTX_SHIM(int, fsync, (int fd), (fd), FailsFd(fd))
VNTX_SHIM(int, fdatasync, (int fd), (fd), FailsFd(fd))
VNTX_SHIM(int, rename, (const char* a, const char* b), (a, b), Fails())
VNTX_SHIM(int, renameat, (int d, const char* a, int e, const char* b), (d, a, e, b), Fails())
VNTX_SHIM(int, renameat2, (int d, const char* a, int e, const char* b, unsigned f), (d, a, e, b, f), Fails())
VNTX_SHIM(int, link, (const char* a, const char* b), (a, b), Fails())
VNTX_SHIM(int, linkat, (int d, const char* a, int e, const char* b, int f), (d, a, e, b, f), Fails())
VNTX_SHIM(int, unlink, (const char* a), (a), Fails())
VNTX_SHIM(int, unlinkat, (int d, const char* a, int f), (d, a, f), Fails())
