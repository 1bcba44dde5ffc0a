/*
 * Turns dates and times into short text, reads date text back, and does the calendar arithmetic.
 * AgeFromBirthday ties several parts together: ParseDateText cuts the text, WindowedYear picks the
 * century, and the age follows from comparing month and day with today. DayNumber and IsRealDate
 * work on full years and use none of the text functions.
 */
#include "dates.h"

#include <cstdio>

namespace vntx {
namespace {

// Two characters at pos as a decimal number: leading spaces allowed,
// anything else that is not a number gives 0.
int TwoDigits(std::string_view text, std::size_t pos) {
  std::string_view part = pos < text.size() ? text.substr(pos, 2) : std::string_view();
  std::size_t i = 0;
  while (i < part.size() && part[i] == ' ') ++i;
  if (i == part.size()) return 0;
  int value = 0;
  for (; i < part.size(); ++i) {
    // A blank after a digit also ends here: " 5" gives 5 but "5 " gives 0.
    if (part[i] < '0' || part[i] > '9') return 0;
    value = value * 10 + (part[i] - '0');
  }
  return value;
}

}  // namespace

DateParts ParseDateText(std::string_view text) {
  return DateParts{TwoDigits(text, 0), TwoDigits(text, 3), TwoDigits(text, 6)};
}

std::string DateText(int year, int month, int day) {
  int yy = year - 1900;
  if (yy >= 100) yy -= 100;
  // The second remainder keeps years before 1900 in range: 1899 gives -1, then 99.
  yy = ((yy % 100) + 100) % 100;
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d-%02d-%02d", month % 100, day % 100, yy);
  return buf;
}

std::string DateText(const DateTime& t) { return DateText(t.year, t.month, t.day); }

std::string TimeText(int hour, int minute) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d:%02d", hour % 100, minute % 100);
  return buf;
}

std::string TimeText(const DateTime& t) { return TimeText(t.hour, t.minute); }

int WindowedYear(int yy) { return yy <= 80 ? 2000 + yy : 1900 + yy; }

std::int64_t DayNumber(int year, int month, int day) {
  std::int64_t y = year;
  std::int64_t m = month;
  // January and February count as months 13 and 14 of the year before, so 2024-02-29 is the last
  // day of year 2023 here.
  if (m <= 2) {
    y -= 1;
    m += 12;
  }
  // Days from 0000-03-01, months counted from March so that the leap day
  // falls at the end of the year.
  return 365 * y + y / 4 - y / 100 + y / 400 + (153 * (m - 3) + 2) / 5 + day - 1;
}

bool IsRealDate(int year, int month, int day) {
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12 || day < 1) return false;
  bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  int max = kDays[month - 1] + (month == 2 && leap ? 1 : 0);
  return day <= max;
}

int AgeFromBirthday(std::string_view b, const DateTime& today) {
  if (b.find('?') != std::string_view::npos || b.size() < 8) return kUnknownAge;
  DateParts d = ParseDateText(b);
  if (d.month < 1 || d.month > 12 || d.yy < 1 || d.yy > 99 || d.day < 1 || d.day > 31) return kUnknownAge;
  int year = WindowedYear(d.yy);
  // On 2024-03-10 "05-20-75" first reads as 2075, becomes 1975, and gives 49, then 48 because May
  // is still ahead.
  if (year > today.year) year -= 100;
  int age = today.year - year;
  if (d.month > today.month || (d.month == today.month && d.day > today.day)) --age;
  if (age < 0 || age >= 256) return kUnknownAge;
  return age;
}

}  // namespace vntx
