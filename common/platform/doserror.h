// DOS error numbers and the one-line runtime error report.
//
// The sysops reading our reports grew up with DOS errorlevels, and the batch
// files around the nodes test them, so every failed file operation that no
// program handles on its own ends the program with the DOS error number as
// its exit code.
#pragma once

#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace vntx {

namespace dos {
inline constexpr int kFileNotFound = 2;
inline constexpr int kPathNotFound = 3;
inline constexpr int kTooManyOpenFiles = 4;
inline constexpr int kAccessDenied = 5;
inline constexpr int kInvalidHandle = 6;
inline constexpr int kNotEnoughMemory = 8;
inline constexpr int kInvalidDrive = 15;
inline constexpr int kNotSameDevice = 17;
inline constexpr int kNoMoreFiles = 18;
inline constexpr int kDiskReadError = 100;
inline constexpr int kDiskWriteError = 101;
inline constexpr int kFileNotOpen = 103;
inline constexpr int kInvalidNumericFormat = 106;
inline constexpr int kWriteProtected = 150;
inline constexpr int kDriveNotReady = 152;
inline constexpr int kDeviceWriteFault = 160;
inline constexpr int kDeviceReadFault = 161;
inline constexpr int kHardwareFailure = 162;
}  // namespace dos

// What a sysop knows the number as ("File not found").
std::string_view DosErrorText(int code);

// errno after a failed call on `path`; `writing` chooses 101 over 100 for
// I/O errors and a full disk.
int DosErrorFromErrno(int err, bool writing = false);

class DosError : public std::runtime_error {
 public:
  DosError(int code, std::string file, std::string detail = {});
  int code() const { return code_; }
  const std::string& file() const { return file_; }
  const std::string& detail() const { return detail_; }

 private:
  int code_;
  std::string file_;
  std::string detail_;
};

// Throws DosError for the current errno.
[[noreturn]] void ThrowErrno(const std::string& file, bool writing = false);

// "Runtime error 002 (File not found): USERS.BBS"
std::string RuntimeErrorReport(const DosError& e);

// Called before the report is printed, so that a full-screen program can
// give the terminal back first.
void SetRuntimeErrorHook(std::function<void()> hook);

// Runs a program's body; a DosError that escapes it is reported on stderr
// and its number becomes the exit code.
int RunProgram(const std::function<int()>& body);

}  // namespace vntx
