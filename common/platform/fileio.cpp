#include "fileio.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "doserror.h"
#include "dospath.h"

namespace vntx {

File::~File() { Close(); }

File::File(File&& other) noexcept : fd_(std::exchange(other.fd_, -1)), path_(std::move(other.path_)) {}

File& File::operator=(File&& other) noexcept {
  if (this != &other) {
    Close();
    fd_ = std::exchange(other.fd_, -1);
    path_ = std::move(other.path_);
  }
  return *this;
}

namespace {

// Data files are regular files. A FIFO or a device in their place would
// block an open or a read forever, or swallow what is written; a directory
// is no file at all. They are refused before they are opened, and opened
// without blocking so that one slipped in between is caught by the check
// on the open descriptor instead of hanging the program.
[[noreturn]] void ThrowNotRegular(const std::string& path) {
  throw DosError(dos::kAccessDenied, path, NotRegularFileText(BaseName(path)));
}

// The descriptor, or -1 with the DOS error number in *err.
int OpenRegular(const std::string& path, int flags, int* err) {
  if (IsNonRegularFile(path)) ThrowNotRegular(path);
  int fd = ::open(path.c_str(), flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
  if (fd < 0) {
    *err = DosErrorFromErrno(errno, (flags & O_CREAT) != 0);
    return -1;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    ThrowNotRegular(path);
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

}  // namespace

std::string NotRegularFileText(const std::string& name) { return name + " is not a regular file"; }

bool IsNonRegularFile(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode);
}

File File::Open(const std::string& path, OpenMode mode) {
  int err = 0;
  auto f = TryOpen(path, mode, &err);
  if (!f) throw DosError(err, path);
  return std::move(*f);
}

std::optional<File> File::TryOpen(const std::string& path, OpenMode mode, int* err) {
  int e = 0;
  int fd = OpenRegular(path, mode == OpenMode::kRead ? O_RDONLY : O_RDWR, &e);
  if (fd >= 0) return File(fd, path);
  if (err) *err = e;
  return std::nullopt;
}

File File::Create(const std::string& path) {
  int err = 0;
  int fd = OpenRegular(path, O_RDWR | O_CREAT | O_TRUNC, &err);
  if (fd < 0) throw DosError(err, path, std::strerror(errno));
  return File(fd, path);
}

std::uint64_t File::Size() const {
  struct stat st {};
  if (::fstat(fd_, &st) != 0) ThrowErrno(path_);
  return static_cast<std::uint64_t>(st.st_size);
}

std::size_t File::ReadSomeAt(std::uint64_t offset, void* buf, std::size_t len) const {
  auto* p = static_cast<char*>(buf);
  std::size_t done = 0;
  while (done < len) {
    ssize_t n = ::pread(fd_, p + done, len - done, static_cast<off_t>(offset + done));
    if (n < 0) {
      if (errno == EINTR) continue;
      ThrowErrno(path_);
    }
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
  }
  return done;
}

void File::ReadAt(std::uint64_t offset, void* buf, std::size_t len) const {
  if (ReadSomeAt(offset, buf, len) != len) throw DosError(dos::kDiskReadError, path_, "short read");
}

void File::WriteAt(std::uint64_t offset, const void* buf, std::size_t len) {
  const auto* p = static_cast<const char*>(buf);
  std::size_t done = 0;
  while (done < len) {
    ssize_t n = ::pwrite(fd_, p + done, len - done, static_cast<off_t>(offset + done));
    if (n < 0) {
      if (errno == EINTR) continue;
      ThrowErrno(path_, true);
    }
    if (n == 0) throw DosError(dos::kDiskWriteError, path_, "short write");
    done += static_cast<std::size_t>(n);
  }
}

void File::Truncate(std::uint64_t size) {
  if (::ftruncate(fd_, static_cast<off_t>(size)) != 0) ThrowErrno(path_, true);
}

void File::Sync() {
  if (::fsync(fd_) != 0) ThrowErrno(path_, true);
}

void File::Close() {
  if (fd_ >= 0) {
    ::close(fd_);
    fd_ = -1;
  }
}

bool FileExists(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

bool DirectoryExists(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

int DeleteFile(const std::string& path) {
  if (::unlink(path.c_str()) == 0) return 0;
  return DosErrorFromErrno(errno, true);
}

void RenameFile(const std::string& from, const std::string& to) {
  if (::rename(from.c_str(), to.c_str()) != 0) ThrowErrno(from, true);
}

std::uint64_t FreeSpace(const std::string& path) {
  struct statvfs vfs {};
  if (::statvfs(path.c_str(), &vfs) != 0) ThrowErrno(path);
  return static_cast<std::uint64_t>(vfs.f_bavail) * vfs.f_frsize;
}

std::vector<std::uint8_t> ReadWholeFile(const std::string& path) {
  File f = File::Open(path, OpenMode::kRead);
  std::vector<std::uint8_t> data(f.Size());
  data.resize(f.ReadSomeAt(0, data.data(), data.size()));
  return data;
}

void WriteWholeFile(const std::string& path, const void* data, std::size_t len) {
  File f = File::Create(path);
  f.WriteAt(0, data, len);
}

void SyncDirectoryOf(const std::string& path) {
  auto slash = path.find_last_of('/');
  std::string dir = slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
  int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) ThrowErrno(dir);
  ::fsync(fd);
  ::close(fd);
}

void ReplaceFileAtomically(const std::string& path, const void* data, std::size_t len) {
  if (IsNonRegularFile(path)) ThrowNotRegular(path);
  std::string tmp = path + ".$$$";
  // The work file is this function's own business: a failure removes it
  // and names the file the caller asked for.
  try {
    File f = File::Create(tmp);
    // The new file takes the place of the old one with its permissions
    // (a group of node accounts may need to read it).
    struct stat old {};
    if (::stat(path.c_str(), &old) == 0 && S_ISREG(old.st_mode)) {
      (void)::fchown(f.fd(), old.st_uid, old.st_gid);
      (void)::fchmod(f.fd(), old.st_mode & 07777);
    }
    f.WriteAt(0, data, len);
    f.Sync();
  } catch (const DosError& e) {
    ::unlink(tmp.c_str());
    throw DosError(e.code(), path, e.detail());
  }
  if (::rename(tmp.c_str(), path.c_str()) != 0) {
    int err = errno;
    ::unlink(tmp.c_str());
    throw DosError(DosErrorFromErrno(err, true), path, std::strerror(err));
  }
  SyncDirectoryOf(path);
}

bool CreateFileIfMissing(const std::string& path, const void* data, std::size_t len) {
  if (FileExists(path)) return false;
  std::string tmp = path + ".$$$";
  {
    File f = File::Create(tmp);
    f.WriteAt(0, data, len);
    f.Sync();
  }
  if (::link(tmp.c_str(), path.c_str()) == 0) {
    ::unlink(tmp.c_str());
    SyncDirectoryOf(path);
    return true;
  }
  int err = errno;
  ::unlink(tmp.c_str());
  if (err == EEXIST) return false;
  if (err != EPERM && err != EOPNOTSUPP) throw DosError(DosErrorFromErrno(err, true), path);
  // File systems without hard links: an exclusive create does the same
  // job, though a crash may then leave the file short.
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) {
    if (errno == EEXIST) return false;
    ThrowErrno(path, true);
  }
  File f = File::Open(path, OpenMode::kReadWrite);
  ::close(fd);
  f.WriteAt(0, data, len);
  return true;
}

}  // namespace vntx
