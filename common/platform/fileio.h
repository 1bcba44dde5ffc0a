// Files the DOS way, on a Linux host.
//
// The nodes open the shared files deny-none and nobody locks, so an open here
// is a plain open without locks. Every failure becomes a DosError naming the
// file, so that a program which has nothing better to do lets it reach
// RunProgram and ends with the DOS error number.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vntx {

enum class OpenMode { kRead, kReadWrite };

class File {
 public:
  File() = default;
  ~File();
  File(File&& other) noexcept;
  File& operator=(File&& other) noexcept;
  File(const File&) = delete;
  File& operator=(const File&) = delete;

  // Only regular files open: a directory, FIFO or device in place of a
  // data file throws DosError 5 with the detail "<NAME> is not a regular
  // file" from all three, TryOpen too, without blocking.
  // Opens an existing file; throws DosError.
  static File Open(const std::string& path, OpenMode mode = OpenMode::kReadWrite);
  // Same, but a failure gives nothing and the DOS error number in *err.
  static std::optional<File> TryOpen(const std::string& path, OpenMode mode, int* err = nullptr);
  // DOS create: makes the file, truncating one that exists.
  static File Create(const std::string& path);

  bool IsOpen() const { return fd_ >= 0; }
  const std::string& path() const { return path_; }
  int fd() const { return fd_; }

  std::uint64_t Size() const;
  // Reads exactly len bytes; a short read is DOS error 100.
  void ReadAt(std::uint64_t offset, void* buf, std::size_t len) const;
  // Reads what is there, up to len bytes; returns the count.
  std::size_t ReadSomeAt(std::uint64_t offset, void* buf, std::size_t len) const;
  // Writes all len bytes; a short write (disk full) is DOS error 101.
  void WriteAt(std::uint64_t offset, const void* buf, std::size_t len);
  void Truncate(std::uint64_t size);
  void Sync();
  void Close();

 private:
  File(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}
  int fd_ = -1;
  std::string path_;
};

// Record files: record n at n * Rec::kSize, the count is the file size
// divided by the record size with any remainder ignored.
template <class Rec>
class RecordFile {
 public:
  RecordFile() = default;
  explicit RecordFile(File f) : file_(std::move(f)) {}

  File& file() { return file_; }
  const std::string& path() const { return file_.path(); }
  std::int64_t Count() const { return static_cast<std::int64_t>(file_.Size() / Rec::kSize); }
  Rec Read(std::int64_t n) const {
    Rec r;
    file_.ReadAt(static_cast<std::uint64_t>(n) * Rec::kSize, r.raw.data(), Rec::kSize);
    return r;
  }
  void Write(std::int64_t n, const Rec& r) {
    file_.WriteAt(static_cast<std::uint64_t>(n) * Rec::kSize, r.raw.data(), Rec::kSize);
  }
  void Truncate(std::int64_t count) { file_.Truncate(static_cast<std::uint64_t>(count) * Rec::kSize); }

 private:
  File file_;
};

// True when `path` exists and is a directory, FIFO, device or socket.
bool IsNonRegularFile(const std::string& path);
// "<name> is not a regular file"
std::string NotRegularFileText(const std::string& name);

bool FileExists(const std::string& path);
bool DirectoryExists(const std::string& path);
// Returns 0 or the DOS error number; callers that ignore failures may.
int DeleteFile(const std::string& path);
// Throws DosError on failure.
void RenameFile(const std::string& from, const std::string& to);
// Bytes free to an ordinary user on the file system holding path.
std::uint64_t FreeSpace(const std::string& path);
// Reads a whole file; throws DosError.
std::vector<std::uint8_t> ReadWholeFile(const std::string& path);
// Creates (truncating) and writes a whole file; throws DosError.
void WriteWholeFile(const std::string& path, const void* data, std::size_t len);
// Writes a complete new file under a temporary name, syncs it and renames it
// into place, so that readers see either the old or the new file. The new
// file keeps the old one's permissions; after a failure the old file is
// untouched and the temporary one gone.
void ReplaceFileAtomically(const std::string& path, const void* data, std::size_t len);
// Writes a complete new file only when nothing of that name exists: the
// bytes go to a work name first and are linked into place, so that the name
// shows either nothing or the whole file, and a file that appeared in the
// meantime is never replaced. False when the name was taken; throws DosError
// on other failures.
bool CreateFileIfMissing(const std::string& path, const void* data, std::size_t len);
// Syncs the directory entry changes of the directory holding path.
void SyncDirectoryOf(const std::string& path);

}  // namespace vntx
