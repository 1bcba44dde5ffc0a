// Values the record screen computes rather than stores.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/clock.h"
#include "records/dates.h"

namespace vntx::useredit {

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
