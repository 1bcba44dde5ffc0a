/*
 * Supplies the current time and calendar helpers. Now() takes the first source that yields a time:
 * the value pinned in the process, then a VNTX_NOW that parses, then the system's local time. The
 * monotonic counter ignores both pins.
 */
#include "clock.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

namespace vntx {
namespace {
std::optional<DateTime>& Pinned() {
  static std::optional<DateTime> pinned;
  return pinned;
}
}  // namespace

int DayOfWeek(int y, int m, int d) {
  static const int t[] = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
  // January and February count with the year before, so a leap day takes effect from March.
  // 2026-12-25 gives (2026 + 506 - 20 + 5 + 4 + 25) % 7 = 5, a Friday.
  if (m < 3) y -= 1;
  return (y + y / 4 - y / 100 + y / 400 + t[(m - 1) % 12] + d) % 7;
}

std::optional<DateTime> ParseIsoDateTime(std::string_view text) {
  DateTime t;
  std::string s(text);
  char sep = 0;
  int n = std::sscanf(s.c_str(), "%d-%d-%d%c%d:%d:%d", &t.year, &t.month, &t.day, &sep, &t.hour, &t.minute,
                      &t.second);
  if (n < 3 || t.month < 1 || t.month > 12 || t.day < 1 || t.day > 31) return std::nullopt;
  // n counts the separator too, so an hour without minutes (n = 5) is dropped and the time becomes
  // midnight.
  if (n < 6) t.hour = t.minute = 0;
  if (n < 7) t.second = 0;
  if (t.hour < 0 || t.hour > 23 || t.minute < 0 || t.minute > 59 || t.second < 0 || t.second > 59)
    return std::nullopt;
  t.dayOfWeek = DayOfWeek(t.year, t.month, t.day);
  return t;
}

void SetNowForTests(std::optional<DateTime> now) { Pinned() = now; }

DateTime Now() {
  if (Pinned()) return *Pinned();
  if (const char* env = std::getenv("VNTX_NOW")) {
    if (auto t = ParseIsoDateTime(env)) return *t;
  }
  std::time_t raw = std::time(nullptr);
  std::tm tm {};
  localtime_r(&raw, &tm);
  DateTime t;
  t.year = tm.tm_year + 1900;
  t.month = tm.tm_mon + 1;
  t.day = tm.tm_mday;
  t.hour = tm.tm_hour;
  t.minute = tm.tm_min;
  t.second = tm.tm_sec;
  t.dayOfWeek = tm.tm_wday;
  return t;
}

std::uint64_t MonotonicMs() {
  timespec ts {};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<std::uint64_t>(ts.tv_sec) * 1000u + static_cast<std::uint64_t>(ts.tv_nsec) / 1000000u;
}

}  // namespace vntx
