/*
 * Turns failed system calls into DOS error numbers, and an uncaught number into a program's last
 * line and exit code. ThrowErrno maps errno and throws a DosError; when one escapes the body given
 * to RunProgram, the hook runs, the report goes to stderr and the number is returned. The hook is
 * shared state and has to be set before the failure to have any effect.
 */
#include "doserror.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>

namespace vntx {
namespace {
// The local static is built on first use, so setting the hook does not depend on the order in
// which files initialise their globals. It stays empty until then, hence the test in RunProgram.
std::function<void()>& Hook() {
  static std::function<void()> hook;
  return hook;
}
}  // namespace

std::string_view DosErrorText(int code) {
  switch (code) {
    case dos::kFileNotFound: return "File not found";
    case dos::kPathNotFound: return "Path not found";
    case dos::kTooManyOpenFiles: return "Too many open files";
    case dos::kAccessDenied: return "File access denied";
    case dos::kInvalidHandle: return "Invalid file handle";
    case dos::kNotEnoughMemory: return "Not enough memory";
    case dos::kInvalidDrive: return "Invalid drive number";
    case dos::kNotSameDevice: return "Cannot rename across drives";
    case dos::kNoMoreFiles: return "No more files";
    case dos::kDiskReadError: return "Disk read error";
    case dos::kDiskWriteError: return "Disk write error";
    case dos::kFileNotOpen: return "File not open";
    case dos::kInvalidNumericFormat: return "Invalid numeric format";
    case dos::kWriteProtected: return "Disk is write-protected";
    case dos::kDriveNotReady: return "Drive not ready";
    case dos::kDeviceWriteFault: return "Device write fault";
    case dos::kDeviceReadFault: return "Device read fault";
    case dos::kHardwareFailure: return "Hardware failure";
    default: return "Unknown error";
  }
}

// `writing` decides only EIO and errno values not listed; ENOSPC gives 101 either way.
int DosErrorFromErrno(int err, bool writing) {
  switch (err) {
    case ENOENT: return dos::kFileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP: return dos::kPathNotFound;
    case EMFILE:
    case ENFILE: return dos::kTooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EISDIR:
    case EEXIST:
    case ETXTBSY:
    case EBUSY: return dos::kAccessDenied;
    case EROFS: return dos::kWriteProtected;
    case EBADF: return dos::kInvalidHandle;
    case ENOMEM: return dos::kNotEnoughMemory;
    case EXDEV: return dos::kNotSameDevice;
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return dos::kDiskWriteError;
    case EIO: return writing ? dos::kDiskWriteError : dos::kDiskReadError;
    default: return writing ? dos::kDiskWriteError : dos::kDiskReadError;
  }
}

namespace {
std::string WhatText(int code, const std::string& file) {
  std::string what(DosErrorText(code));
  what.append(": ").append(file);
  return what;
}
}  // namespace

// The base is initialised before the members, so WhatText still sees `file` before it is moved
// away.
DosError::DosError(int code, std::string file, std::string detail)
    : std::runtime_error(WhatText(code, file)),
      code_(code),
      file_(std::move(file)),
      detail_(std::move(detail)) {}

void ThrowErrno(const std::string& file, bool writing) {
  // Saved first, because later library calls may change errno; number and detail text must
  // describe the same failure.
  int err = errno;
  throw DosError(DosErrorFromErrno(err, writing), file, std::strerror(err));
}

std::string RuntimeErrorReport(const DosError& e) {
  char num[8];
  // The remainder keeps the number to three digits, so it fits `num`: 2 prints as "002".
  std::snprintf(num, sizeof num, "%03d", e.code() % 1000);
  std::string line = "Runtime error ";
  line.append(num).append(" (").append(DosErrorText(e.code())).append("): ").append(e.file());
  if (!e.detail().empty()) line.append(" [").append(e.detail()).append("]");
  return line;
}

void SetRuntimeErrorHook(std::function<void()> hook) { Hook() = std::move(hook); }

int RunProgram(const std::function<int()>& body) {
  try {
    return body();
  } catch (const DosError& e) {
    // The hook comes first so the report lands on a restored terminal; the flush puts pending
    // output before it.
    if (Hook()) Hook()();
    std::fflush(stdout);
    std::fprintf(stderr, "%s\n", RuntimeErrorReport(e).c_str());
    return e.code();
  }
}

}  // namespace vntx
