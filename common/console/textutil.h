// Small text routines of the console units. Texts are CP437 bytes.
//
//   PadRight("ab", ' ', 4) -> "ab  "       CenterText("ab", '-', 6) -> "--ab--"
//   UpperNational("äbc") -> "ÄBC"          NumText(-12) -> "-12"
//   FlagByteText(0x05) -> "X-X-----"       NameCase("jOHN mc-doe") -> "John Mc-Doe"
//   DaysFromToday("12-25-26") -> days until that date, 0 if past
//   IsWordChar(c): digits, letters and the national letters the editors know
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vntx {

std::string PadRight(std::string_view text, char fill, int width);
std::string CenterText(std::string_view text, char fill, int width);
char UpperNationalChar(char c);
std::string UpperNational(std::string_view text);
std::string NumText(std::int32_t value);
std::string FlagByteText(std::uint8_t flags);
std::string NameCase(std::string_view text);
// Days from today to a mm-dd-yy date (years 00-80 are 2000-2080); 0 when
// the date is today or past.
long DaysFromToday(std::string_view dateText);
bool IsWordChar(char c);

}  // namespace vntx
