// Files on the transfer's side: opening what is sent, creating what is
// received, and building upload paths from names a caller sent us.
//
// A received name comes from the caller and is not trusted: only its last
// component is kept, control characters and leading dots go, and "." or
// ".." or an empty result are refused. Received files are created without
// following symbolic links and with ordinary permissions.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "transfer/datasync.h"

namespace vntx::transfer {

// The host path of a path from the request (a DOS path, or a host path
// used as it stands).
std::string HostPathOf(const std::string& requestPath);

// The received name cut down to something safe to create in the upload
// directory, or nothing when nothing usable is left.
std::optional<std::string> SafeReceivedName(std::string_view received);

// The path listed for a received file: the upload directory of the request
// followed by the (already safe) name. On a DOS path the directory is put in
// ProperCase form; on a host path, where letter case matters, the directory
// stays as the request gives it. `properName` puts the name in ProperCase.
std::string UploadPath(const std::string& uploadDir, const std::string& safeName, bool properName);

// The path a single-file upload is written to (line 5 of the request): in
// ProperCase form on a DOS path, as it stands on a host path.
std::string SingleUploadPath(const std::string& requestPath);

enum class OpenResult { kOk, kFailed, kDevice };

// A file being received. Never writes through a symbolic link.
class ReceiveFile {
 public:
  ReceiveFile() = default;
  ~ReceiveFile();
  ReceiveFile(const ReceiveFile&) = delete;
  ReceiveFile& operator=(const ReceiveFile&) = delete;

  // Creates (truncating an existing regular file).
  OpenResult Create(const std::string& hostPath);
  // Opens an existing regular file for reading and writing (resume).
  OpenResult OpenExisting(const std::string& hostPath);
  bool IsOpen() const { return fd_ >= 0; }
  int fd() const { return fd_; }
  // Size of the open file.
  std::uint64_t Size() const;
  // Moves the write position; false when the position cannot be reached.
  bool Seek(std::uint64_t pos);
  // Writes all n bytes at the current position; false on a short write.
  bool Write(const std::uint8_t* data, std::size_t n);
  // Makes everything written durable; false when the disk refused. A
  // received file is synced before it is listed.
  bool Sync();
  // Closes, stamping with a packed DOS time when one is given.
  void Close(std::optional<std::uint32_t> dosTime = std::nullopt);
  // Closes and deletes the file.
  void Remove();

 private:
  void Opened();
  void CloseFd();

  int fd_ = -1;
  std::string path_;
  // Syncs in the background while the transfer goes on.
  std::unique_ptr<DataSync> sync_;
};

// A file being sent.
class SendFile {
 public:
  SendFile() = default;
  ~SendFile();
  SendFile(const SendFile&) = delete;
  SendFile& operator=(const SendFile&) = delete;

  OpenResult Open(const std::string& hostPath);
  bool IsOpen() const { return fd_ >= 0; }
  int fd() const { return fd_; }
  std::uint64_t Size() const;
  std::optional<std::uint32_t> DosTime() const;
  bool Seek(std::uint64_t pos);
  // Reads up to n bytes; the count, or -1 on a read error.
  long Read(std::uint8_t* data, std::size_t n);
  void Close();

 private:
  int fd_ = -1;
  // Read ahead: blocks are taken from memory, the disk is read in large steps.
  std::vector<std::uint8_t> ahead_;
  std::size_t aheadPos_ = 0;
  std::uint64_t aheadOffset_ = 0;  // file offset of ahead_[0]
  std::uint64_t filePos_ = 0;      // where the descriptor stands
};

}  // namespace vntx::transfer
