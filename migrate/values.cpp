/*
 * Turns numbers from other packages' files into the levels, dates and times used here. The
 * functions share no state and can be called in any order. Input that makes no sense is not
 * reported as an error: it comes back as a zero text, an empty text or a capped number, so a
 * caller has to test for those.
 */
#include "migrate/values.h"

#include <cstdio>

#include "records/dates.h"

namespace vntx::migrate {

namespace {
// Levels above this one belong to the BBS's own use in the source packages.
constexpr std::uint16_t kLevelCapFrom = 32000;
constexpr std::uint32_t kSecondsPerDay = 86400;
}  // namespace

std::uint16_t LevelCap(std::uint16_t level) {
  if (level <= kLevelCapFrom) return level;
  // Apply this once per value: 32001 becomes 32320, and a second pass would make that 32323. The
  // largest result is 655 + 32000, so the cast loses nothing.
  return static_cast<std::uint16_t>(level / 100 + kLevelCapFrom);
}

std::string SecondsToTime(std::uint32_t seconds) {
  if (seconds >= kSecondsPerDay) return "00:00";
  return TimeText(static_cast<int>(seconds / 3600), static_cast<int>(seconds / 60 % 60));
}

std::string DayNumberToDate(std::int32_t days) {
  if (days < 0) return "00-00-00";
  const std::int64_t target = DayNumber(1600, 1, 1) + days;
  // A first guess from the mean year, then a step or two either way.
  int year = 1600 + static_cast<int>(static_cast<double>(days) / 365.2425);
  while (DayNumber(year, 1, 1) > target) --year;
  while (DayNumber(year + 1, 1, 1) <= target) ++year;
  // Checked before formatting because DateText gets the full year but the text shows two digits.
  if (year < 1900 || year > 2099) return "00-00-00";
  int month = 1;
  while (month < 12 && DayNumber(year, month + 1, 1) <= target) ++month;
  // The first of the month differs by 0 days, hence the + 1.
  int day = static_cast<int>(target - DayNumber(year, month, 1)) + 1;
  return DateText(year, month, day);
}

std::string DosDateText(std::uint16_t dosDate) {
  int day = dosDate & 0x1F;
  int month = (dosDate >> 5) & 0x0F;
  int year = 1980 + (dosDate >> 9);
  // The bit fields can hold day 0 and months 0 or 13 to 15, so they are checked first.
  if (!IsRealDate(year, month, day)) return "";
  return DateText(year, month, day);
}

std::string DosTimeText(std::uint16_t dosTime) {
  int minute = (dosTime >> 5) & 0x3F;
  int hour = dosTime >> 11;
  if (hour > 23 || minute > 59) return "";
  return TimeText(hour, minute);
}

std::uint8_t ThreeState(std::uint8_t v) {
  if (v == 0 || v == 3) return 1;
  if (v == 1) return 2;
  return 0;
}

bool IsTimeText(std::string_view t) {
  auto digit = [](char c) { return c >= '0' && c <= '9'; };
  // The length test must come first; it guards the indexing after it.
  if (t.size() != 5 || t[2] != ':' || !digit(t[0]) || !digit(t[1]) || !digit(t[3]) || !digit(t[4])) return false;
  int hh = (t[0] - '0') * 10 + (t[1] - '0');
  int mm = (t[3] - '0') * 10 + (t[4] - '0');
  return hh <= 23 && mm <= 59;
}

std::uint16_t CapWord(std::uint32_t v) { return v > 0xFFFF ? 0xFFFF : static_cast<std::uint16_t>(v); }

}  // namespace vntx::migrate
