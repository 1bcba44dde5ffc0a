// The small value conversions every import path shares.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vntx::migrate {

// Security levels above 32000 squeezed into 32000..32655 (value / 100 +
// 32000), where the other package allows levels this BBS keeps for itself.
std::uint16_t LevelCap(std::uint16_t level);

// A count of seconds since midnight as "hh:mm"; anything outside one day
// is "00:00".
std::string SecondsToTime(std::uint32_t seconds);

// A day number (day 0 = 1 January 1600, Gregorian) as "mm-dd-yy": years
// 1900 to 2099 keep their last two digits, all others (and a negative
// count) are "00-00-00".
std::string DayNumberToDate(std::int32_t days);

// A DOS date word (day, month, year since 1980 in bits 0-4, 5-8, 9-15) as
// "mm-dd-yy"; an empty text when the word holds no real date.
std::string DosDateText(std::uint16_t dosDate);
// A DOS time word (2-second units, minutes, hours in bits 0-4, 5-10, 11-15)
// as "hh:mm"; an empty text when it holds no real time.
std::string DosTimeText(std::uint16_t dosTime);

// The three-state mapping: 0 and 3 become 1, 1 becomes 2, all else 0.
std::uint8_t ThreeState(std::uint8_t v);

// True for a text of the form hh:mm with hh 00-23 and mm 00-59.
bool IsTimeText(std::string_view text);

// A 32-bit count capped to a word.
std::uint16_t CapWord(std::uint32_t v);

}  // namespace vntx::migrate
