// Values the record screen computes rather than stores.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/clock.h"

namespace vntx::useredit {

inline constexpr int kUnknownAge = 255;

// Age in whole years from a "mm-dd-yy" birthday, kUnknownAge when the text
// holds "?", is shorter than 8 characters, or has a month outside 1-12, a
// year outside 1-99 or a day outside 1-31.
//
// Two-digit years: the 00-80 -> 2000-2080 window, except that a birth year
// after this year is read one century earlier (nobody is born in the future,
// and a 1975 birthday must not come out as 2075).
int AgeFromBirthday(std::string_view birthday, const DateTime& today);

// "???" for an unknown age, else the age right-aligned in three columns.
std::string AgeText(int age);

// Days left until an expiration date (DaysFromToday of the console units),
// right-aligned in four columns, "????" from 10000 days on.
std::string DaysLeftText(std::int64_t days);

// The stored form of a typed password: the first character upper-cased
// (a-z only) and every later letter A-Z lower-cased.
std::string PasswordCase(std::string_view typed);

// Ctrl-Left / Ctrl-Right on the record screen: ten users back or on,
// counting round the ends; the result is at most count - 1.
int TenBack(int p, int count);
int TenOn(int p, int count);

// The start pointer from the command line: a number 1..count-1, else 0.
int StartPointer(std::string_view arg, int count);

}  // namespace vntx::useredit
