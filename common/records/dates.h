// Date and time texts ("mm-dd-yy", "hh:mm") and the one day arithmetic.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/clock.h"

namespace vntx {

struct DateParts {
  int month = 0;
  int day = 0;
  int yy = 0;  // year modulo 100 as stored
};

// Month from characters 1-2, day from 4-5, year from 7-8; leading spaces
// are allowed, anything else that is not a number counts as 0. The
// separators are not checked.
DateParts ParseDateText(std::string_view text);

// "mm-dd-yy" for a date; the year is stored modulo 100.
std::string DateText(int year, int month, int day);
std::string DateText(const DateTime& t);
// "hh:mm".
std::string TimeText(int hour, int minute);
std::string TimeText(const DateTime& t);

// Two-digit years 00-80 are 2000-2080, 81-99 are 1981-1999.
int WindowedYear(int yy);

// Proleptic Gregorian day number (days since 0000-03-01); only differences
// between day numbers mean anything.
std::int64_t DayNumber(int year, int month, int day);

// True for a month 1-12 and a day that exists in that month of that year.
bool IsRealDate(int year, int month, int day);

// Age in whole years from a "mm-dd-yy" birthday, kUnknownAge when the text
// holds "?", is shorter than 8 characters, or has a month outside 1-12, a
// year outside 1-99 or a day outside 1-31, or the date lies ahead of today.
//
// Two-digit years: the 00-80 -> 2000-2080 window, except that a birth year
// after this year is read one century earlier (nobody is born in the future,
// and a 1975 birthday must not come out as 2075).
inline constexpr int kUnknownAge = 255;
int AgeFromBirthday(std::string_view birthday, const DateTime& today);

}  // namespace vntx
