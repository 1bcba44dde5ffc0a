// The wall clock and a monotonic clock.
//
// Tests pin "now" either in-process (SetNowForTests) or, for whole programs,
// with the environment variable VNTX_NOW="YYYY-MM-DD HH:MM[:SS]".
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace vntx {

struct DateTime {
  int year = 1980;
  int month = 1;
  int day = 1;
  int hour = 0;
  int minute = 0;
  int second = 0;
  int dayOfWeek = 2;  // 0 = Sunday
};

DateTime Now();
void SetNowForTests(std::optional<DateTime> now);
// Parses "YYYY-MM-DD HH:MM[:SS]" (or with a "T"); nothing on bad text.
std::optional<DateTime> ParseIsoDateTime(std::string_view text);
// Day of the week (0 = Sunday) of a Gregorian date.
int DayOfWeek(int year, int month, int day);

// Milliseconds on a clock that never jumps (not midnight, not NTP).
std::uint64_t MonotonicMs();

}  // namespace vntx
