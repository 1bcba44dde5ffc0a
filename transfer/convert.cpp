/*
 * Turns names, stamps and octal numbers from one form into another, keeping no state between
 * calls. The case functions share a pair of parallel tables, and ProperCase lowers each character
 * before raising the first of a word. DosToUnixTime and UnixToDosTime do plain arithmetic with no
 * time zone, while the functions that work on files go through the C library's local time.
 * PackFields builds the packed stamp for both groups.
 */
#include "transfer/convert.h"

#include <sys/stat.h>

#include <ctime>

namespace vntx::transfer {
namespace {

bool IsLetter(unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= 0x80 && c <= 0xA5); }

// Code-page 437 capitals and their small letters.
constexpr unsigned char kUpper437[] = {0x80, 0x8E, 0x8F, 0x90, 0x92, 0x99, 0x9A, 0xA5};
// Entry i here is the small letter of entry i in kUpper437, so both tables must keep the same
// length and order: 8Eh pairs with 84h.
constexpr unsigned char kLower437[] = {0x87, 0x84, 0x86, 0x82, 0x91, 0x94, 0x81, 0xA4};

unsigned char Lower(unsigned char c) {
  if (c >= 'A' && c <= 'Z') return static_cast<unsigned char>(c + 32);
  for (std::size_t i = 0; i < sizeof kUpper437; ++i)
    if (c == kUpper437[i]) return kLower437[i];
  return c;
}

unsigned char Upper(unsigned char c) {
  if (c >= 'a' && c <= 'z') return static_cast<unsigned char>(c - 32);
  for (std::size_t i = 0; i < sizeof kLower437; ++i)
    if (c == kLower437[i]) return kUpper437[i];
  return c;
}

constexpr int kMonthDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
constexpr std::uint32_t kDay = 86400;

// Adds one day for each leap year already over: 1980 gives 10 * 365 + 11 / 4 = 3652, where the 2
// stands for 1972 and 1976.
std::uint32_t DaysBeforeYear(int year) {
  // From 1970; every fourth year from 1972 is a leap year.
  return static_cast<std::uint32_t>((year - 1970) * 365 + (year - 1969) / 4);
}

int MonthDays(int year, int month) { return month == 2 && year % 4 == 0 ? 29 : kMonthDays[month - 1]; }

// The year must lie in 1980..2107 to fit its seven bits, so callers clamp first. Seconds are
// stored halved and an odd one is lost: 23:59:59 packs to BF7Dh, the same as 23:59:58.
std::uint32_t PackFields(int year, int month, int day, int hour, int minute, int second) {
  std::uint32_t date = static_cast<std::uint32_t>(((year - 1980) << 9) | (month << 5) | day);
  std::uint32_t time = static_cast<std::uint32_t>((hour << 11) | (minute << 5) | (second / 2));
  return (date << 16) | time;
}

}  // namespace

std::uint8_t LowerCase437(std::uint8_t c) { return Lower(c); }

std::string LowerCase437(std::string_view text) {
  std::string out(text);
  for (char& ch : out) ch = static_cast<char>(Lower(static_cast<unsigned char>(ch)));
  return out;
}

std::string ProperCase(std::string_view text) {
  std::string out(text);
  bool startOfWord = true;
  for (char& ch : out) {
    unsigned char c = Lower(static_cast<unsigned char>(ch));
    if (startOfWord) c = Upper(c);
    ch = static_cast<char>(c);
    // A digit or a sign starts a new word too: FILE1A.ZIP becomes File1A.Zip.
    startOfWord = !IsLetter(c);
  }
  return out;
}

std::uint32_t DosToUnixTime(std::uint32_t packed) {
  std::uint32_t date = packed >> 16, time = packed & 0xFFFF;
  int year = 1980 + static_cast<int>(date >> 9);
  int month = static_cast<int>((date >> 5) & 15);
  int day = static_cast<int>(date & 31);
  // The month loop below indexes a table of twelve, so the month is forced into 1..12; a day of 0
  // would slip into the month before.
  if (month < 1) month = 1;
  if (month > 12) month = 12;
  if (day < 1) day = 1;
  std::uint32_t days = DaysBeforeYear(year);
  for (int m = 1; m < month; ++m) days += static_cast<std::uint32_t>(MonthDays(year, m));
  days += static_cast<std::uint32_t>(day - 1);
  return days * kDay + (time >> 11) * 3600 + ((time >> 5) & 63) * 60 + (time & 31) * 2;
}

std::uint32_t UnixToDosTime(std::uint32_t seconds) {
  if (seconds < DaysBeforeYear(1980) * kDay) return PackFields(1980, 1, 1, 0, 0, 0);
  std::uint32_t days = seconds / kDay, rest = seconds % kDay;
  int year = 1970;
  while (days >= static_cast<std::uint32_t>(year % 4 == 0 ? 366 : 365)) {
    days -= year % 4 == 0 ? 366 : 365;
    ++year;
  }
  if (year > 2107) return PackFields(2107, 12, 31, 23, 59, 58);
  int month = 1;
  // The days left count from 0 within the year, hence the + 1 below: 59 in 1980 loses January's
  // 31, and the 28 left is less than February's 29, so the date is 29 February.
  while (days >= static_cast<std::uint32_t>(MonthDays(year, month))) {
    days -= static_cast<std::uint32_t>(MonthDays(year, month));
    ++month;
  }
  return PackFields(year, month, static_cast<int>(days) + 1, static_cast<int>(rest / 3600),
                    static_cast<int>(rest / 60 % 60), static_cast<int>(rest % 60));
}

std::string OctalText(std::uint32_t n) {
  std::string s;
  // The test comes after the digit, so 0 still gives "0".
  do {
    s.insert(s.begin(), static_cast<char>('0' + (n & 7)));
    n >>= 3;
  } while (n != 0);
  return s;
}

std::uint32_t OctalValue(std::string_view text) {
  std::uint32_t value = 0, weight = 1;
  for (auto it = text.rbegin(); it != text.rend(); ++it) {
    // A skipped character leaves weight alone, so "1 7" reads as octal 17, which is 15.
    if (*it < '0' || *it > '7') continue;
    value += static_cast<std::uint32_t>(*it - '0') * weight;
    weight *= 8;
  }
  return value;
}

namespace {

std::optional<std::uint32_t> PackLocal(time_t t) {
  tm local {};
  if (localtime_r(&t, &local) == nullptr) return std::nullopt;
  int year = local.tm_year + 1900;
  if (year < 1980) return PackFields(1980, 1, 1, 0, 0, 0);
  if (year > 2107) return PackFields(2107, 12, 31, 23, 59, 58);
  return PackFields(year, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
}

}  // namespace

std::optional<std::uint32_t> FileDosTime(const std::string& hostPath) {
  struct stat st {};
  if (stat(hostPath.c_str(), &st) != 0) return std::nullopt;
  return PackLocal(st.st_mtime);
}

std::optional<std::uint32_t> FdDosTime(int fd) {
  struct stat st {};
  if (fstat(fd, &st) != 0) return std::nullopt;
  return PackLocal(st.st_mtime);
}

bool SetFdDosTime(int fd, std::uint32_t packed) {
  std::uint32_t date = packed >> 16, time = packed & 0xFFFF;
  tm local {};
  local.tm_year = 80 + static_cast<int>(date >> 9);
  local.tm_mon = static_cast<int>((date >> 5) & 15) - 1;
  local.tm_mday = static_cast<int>(date & 31);
  local.tm_hour = static_cast<int>(time >> 11);
  local.tm_min = static_cast<int>((time >> 5) & 63);
  local.tm_sec = static_cast<int>(time & 31) * 2;
  // -1 leaves it to mktime to find out whether daylight saving applied at that local time.
  local.tm_isdst = -1;
  time_t t = mktime(&local);
  if (t == static_cast<time_t>(-1)) return false;
  timespec times[2];
  times[0].tv_sec = t;
  times[0].tv_nsec = 0;
  // The access time is set to the same moment as the modification time.
  times[1] = times[0];
  return futimens(fd, times) == 0;
}

}  // namespace vntx::transfer
