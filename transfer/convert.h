// Small conversions the transfer protocols share: file-name case, packed
// DOS time stamps to and from seconds since 1970, octal text.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vntx::transfer {

// Every run of letters starts with a capital, the rest lower case
// (C:\BBS\UPLOAD\FILE.ZIP -> C:\Bbs\Upload\File.Zip). Letters are A-Z, a-z
// and the code-page 437 letters 80h-A5h.
std::string ProperCase(std::string_view text);

// One character lower-cased: A-Z and the code-page 437 capitals.
std::uint8_t LowerCase437(std::uint8_t c);
std::string LowerCase437(std::string_view text);

// Packed DOS stamp: date in the high word, time in the low word.
// Seconds since 1970-01-01 00:00 of the local clock (leap year every fourth).
std::uint32_t DosToUnixTime(std::uint32_t packed);
// The inverse; values outside 1980..2107 are clamped to that range.
std::uint32_t UnixToDosTime(std::uint32_t seconds);

// Octal digits of n without leading zeros (at least one digit).
std::string OctalText(std::uint32_t n);
// Value of the octal digits in text read from the right; other characters
// are skipped and take no digit position.
std::uint32_t OctalValue(std::string_view text);

// The packed DOS stamp of a host file's modification time (local clock).
std::optional<std::uint32_t> FileDosTime(const std::string& hostPath);
std::optional<std::uint32_t> FdDosTime(int fd);
// Stamps an open file with a packed DOS time (local clock).
bool SetFdDosTime(int fd, std::uint32_t packed);

}  // namespace vntx::transfer
