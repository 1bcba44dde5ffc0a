/*
 * Opens, reads, writes and closes the disk files of a transfer, and works out the paths they get.
 * UploadPath expects a name that SafeReceivedName has already cut down. ReceiveFile ties a
 * descriptor to a DataSync that lives from a successful Create or OpenExisting until CloseFd, so
 * one of those must succeed before Write. SendFile serves Read and Seek from one read-ahead buffer
 * whose file offset must stay in step with the descriptor. Both classes drop their earlier file
 * when opened again and when destroyed.
 */
#include "transfer/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/dospath.h"
#include "transfer/convert.h"

namespace vntx::transfer {

std::string HostPathOf(const std::string& requestPath) {
  if (IsHostPath(requestPath)) return requestPath;
  return MapDosPath(requestPath);
}

// Cuts at the last separator of either kind, then drops a drive prefix, control bytes and colons:
// "dir\C:.rc" becomes "C:.rc", then ".rc", then "rc". Leading dots go last, so a control byte in
// front of a dot cannot shield it. A name made only of dots gives nothing.
std::optional<std::string> SafeReceivedName(std::string_view received) {
  std::size_t cut = received.find_last_of("/\\");
  std::string_view last = cut == std::string_view::npos ? received : received.substr(cut + 1);
  if (last.size() >= 2 && last[1] == ':') last.remove_prefix(2);
  std::string name;
  for (char ch : last) {
    unsigned char c = static_cast<unsigned char>(ch);
    if (c < 0x20 || c == 0x7F) continue;
    if (c == ':') continue;
    name += ch;
  }
  std::size_t dots = name.find_first_not_of('.');
  name.erase(0, dots == std::string::npos ? name.size() : dots);
  if (name.empty() || name == "." || name == "..") return std::nullopt;
  return name;
}

std::string UploadPath(const std::string& uploadDir, const std::string& safeName, bool properName) {
  std::string dir = IsHostPath(uploadDir) ? uploadDir : ProperCase(uploadDir);
  // An empty directory gets no separator, which would otherwise turn a relative name into one at
  // the root.
  if (!dir.empty() && dir.back() != '\\' && dir.back() != '/') dir += IsHostPath(uploadDir) ? '/' : '\\';
  return dir + (properName ? ProperCase(safeName) : safeName);
}

std::string SingleUploadPath(const std::string& requestPath) {
  return IsHostPath(requestPath) ? requestPath : ProperCase(requestPath);
}

namespace {

// Writes *fdOut only on kOk, so a caller's fd_ stays -1 after a failure. O_NOFOLLOW makes the open
// fail when the last component is a symbolic link.
OpenResult OpenRegular(const std::string& path, int flags, int* fdOut) {
  // O_NONBLOCK: a FIFO planted under the name must not stall the open.
  int fd = open(path.c_str(), flags | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0666);
  if (fd < 0) return OpenResult::kFailed;
  struct stat st {};
  if (fstat(fd, &st) != 0) {
    close(fd);
    return OpenResult::kFailed;
  }
  // The type is checked on the open descriptor, not on the path, so the answer holds for the very
  // file that will be used.
  if (!S_ISREG(st.st_mode)) {
    close(fd);
    return OpenResult::kDevice;
  }
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  *fdOut = fd;
  return OpenResult::kOk;
}

}  // namespace

ReceiveFile::~ReceiveFile() { Close(); }

void ReceiveFile::Opened() { sync_ = std::make_unique<DataSync>(fd_); }

void ReceiveFile::CloseFd() {
  sync_.reset();  // the worker is done with the descriptor before it goes
  close(fd_);
  fd_ = -1;
}

OpenResult ReceiveFile::Create(const std::string& hostPath) {
  Close();
  // Open without truncating first, so that a device or FIFO is never truncated.
  OpenResult r = OpenRegular(hostPath, O_WRONLY | O_CREAT, &fd_);
  if (r != OpenResult::kOk) return r;
  if (ftruncate(fd_, 0) != 0) {
    // No DataSync exists yet at this point, so the descriptor is closed directly and not through
    // CloseFd.
    close(fd_);
    fd_ = -1;
    return OpenResult::kFailed;
  }
  path_ = hostPath;
  Opened();
  return r;
}

OpenResult ReceiveFile::OpenExisting(const std::string& hostPath) {
  Close();
  OpenResult r = OpenRegular(hostPath, O_RDWR, &fd_);
  if (r != OpenResult::kOk) return r;
  path_ = hostPath;
  Opened();
  return r;
}

std::uint64_t ReceiveFile::Size() const {
  struct stat st {};
  return fd_ >= 0 && fstat(fd_, &st) == 0 ? static_cast<std::uint64_t>(st.st_size) : 0;
}

bool ReceiveFile::Seek(std::uint64_t pos) {
  return fd_ >= 0 && lseek(fd_, static_cast<off_t>(pos), SEEK_SET) == static_cast<off_t>(pos);
}

// Needs an open file, because sync_ exists only then. A partial write continues with the rest and
// an interrupted one is retried; after a failure some of the n bytes may already be in the file.
bool ReceiveFile::Write(const std::uint8_t* data, std::size_t n) {
  std::size_t done = 0;
  while (done < n) {
    ssize_t w = write(fd_, data + done, n - done);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return false;
    done += static_cast<std::size_t>(w);
  }
  // The worker hears of the bytes once all n have been handed to the system.
  sync_->Wrote(n);
  return true;
}

bool ReceiveFile::Sync() {
  return fd_ >= 0 && sync_->Finish();
}

void ReceiveFile::Close(std::optional<std::uint32_t> dosTime) {
  if (fd_ < 0) return;
  // The stamp goes through the descriptor, so it has to come before the close.
  if (dosTime) SetFdDosTime(fd_, *dosTime);
  CloseFd();
}

void ReceiveFile::Remove() {
  // path_ may still name an earlier file once closed, so nothing is unlinked without an open
  // descriptor.
  if (fd_ < 0) return;
  CloseFd();
  unlink(path_.c_str());
}

SendFile::~SendFile() { Close(); }

OpenResult SendFile::Open(const std::string& hostPath) {
  Close();
  int fd = open(hostPath.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return OpenResult::kFailed;
  struct stat st {};
  // A directory can be opened read-only, so it has to be refused here.
  if (fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
    close(fd);
    return OpenResult::kFailed;
  }
  fd_ = fd;
  ahead_.clear();
  aheadPos_ = 0;
  aheadOffset_ = filePos_ = 0;
  // Here the descriptor stays open and nonblocking, and IsOpen reports true.
  if (!S_ISREG(st.st_mode)) return OpenResult::kDevice;  // caller closes
  fcntl(fd_, F_SETFL, fcntl(fd_, F_GETFL) & ~O_NONBLOCK);
  return OpenResult::kOk;
}

std::uint64_t SendFile::Size() const {
  struct stat st {};
  return fd_ >= 0 && fstat(fd_, &st) == 0 ? static_cast<std::uint64_t>(st.st_size) : 0;
}

std::optional<std::uint32_t> SendFile::DosTime() const { return fd_ >= 0 ? FdDosTime(fd_) : std::nullopt; }

bool SendFile::Seek(std::uint64_t pos) {
  if (fd_ < 0) return false;
  // A target inside the buffer moves only aheadPos_: with 65536 bytes held from offset 65536,
  // seeking to 70000 sets it to 4464. The end of the buffer counts as inside, since the descriptor
  // already stands there and the next Read refills from it.
  if (pos >= aheadOffset_ && pos <= aheadOffset_ + ahead_.size()) {
    aheadPos_ = static_cast<std::size_t>(pos - aheadOffset_);  // already read
    return true;
  }
  ahead_.clear();
  aheadPos_ = 0;
  if (lseek(fd_, static_cast<off_t>(pos), SEEK_SET) != static_cast<off_t>(pos)) return false;
  aheadOffset_ = filePos_ = pos;
  return true;
}

// Returns fewer than n bytes only at end of file, and 0 when nothing is left. With 1024-byte
// blocks and a large file, one disk read of 65536 bytes serves 64 calls.
long SendFile::Read(std::uint8_t* data, std::size_t n) {
  constexpr std::size_t kAhead = 64 * 1024;
  std::size_t done = 0;
  while (done < n) {
    if (aheadPos_ == ahead_.size()) {
      ahead_.resize(kAhead);
      aheadPos_ = 0;
      // The new buffer starts where the descriptor stands now, so this must be set before filePos_
      // moves on.
      aheadOffset_ = filePos_;
      ssize_t r;
      do {
        r = read(fd_, ahead_.data(), kAhead);
      } while (r < 0 && errno == EINTR);
      if (r < 0) {
        ahead_.clear();
        return -1;
      }
      ahead_.resize(static_cast<std::size_t>(r));
      filePos_ += static_cast<std::uint64_t>(r);
      if (r == 0) break;
    }
    std::size_t take = std::min(n - done, ahead_.size() - aheadPos_);
    std::memcpy(data + done, ahead_.data() + aheadPos_, take);
    aheadPos_ += take;
    done += take;
  }
  return static_cast<long>(done);
}

void SendFile::Close() {
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
  ahead_.clear();
  aheadPos_ = 0;
}

}  // namespace vntx::transfer
