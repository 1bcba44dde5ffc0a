/*
 * Byte-wise text helpers: padding, centring, case changes, number and flag rendering, and a day
 * count for date texts. They keep no state and treat one CP437 byte as one character, so widths
 * count bytes and letters beyond ASCII are picked out by explicit codes. The day count also
 * depends on the clock, which it reads through Now().
 */
#include "textutil.h"

#include "platform/clock.h"
#include "records/dates.h"

namespace vntx {

std::string PadRight(std::string_view text, char fill, int width) {
  if (width <= 0) return {};
  // Text longer than width is cut here, so the result is exactly width characters.
  std::string s(text.substr(0, static_cast<std::size_t>(width)));
  s.resize(static_cast<std::size_t>(width), fill);
  return s;
}

std::string CenterText(std::string_view text, char fill, int width) {
  int len = static_cast<int>(text.size());
  // Unlike PadRight, a text that is too long comes back uncut. An odd fill character goes to the
  // right: "ab" in width 5 starts at (5 - 2) / 2 = 1 and gives "-ab--".
  if (len >= width) return std::string(text);
  std::string s(static_cast<std::size_t>(width), fill);
  s.replace(static_cast<std::size_t>((width - len) / 2), text.size(), text);
  return s;
}

char UpperNationalChar(char c) {
  auto u = static_cast<unsigned char>(c);
  if (u >= 'a' && u <= 'z') return static_cast<char>(u - 32);
  switch (u) {
    case 0x84: return '\x8E';
    case 0x94: return '\x99';
    case 0x86: return '\x8F';
    case 0x81: return '\x9A';
    default: return c;
  }
}

std::string UpperNational(std::string_view text) {
  std::string s(text);
  for (char& c : s) c = UpperNationalChar(c);
  return s;
}

std::string NumText(std::int32_t value) { return std::to_string(value); }

std::string FlagByteText(std::uint8_t flags) {
  std::string s(8, '-');
  for (int k = 0; k < 8; ++k)
    if (flags & (1u << k)) s[static_cast<std::size_t>(k)] = 'X';
  return s;
}

std::string NameCase(std::string_view text) {
  std::string s(text);
  bool first = true;
  for (char& c : s) {
    if (first) {
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    } else if (c >= 'A' && c <= 'Z') {
      c = static_cast<char>(c + 32);
    }
    // A capital follows a blank, hyphen or full stop and nothing else, so "o'NEIL" becomes
    // "O'neil".
    first = (c == ' ' || c == '-' || c == '.');
  }
  return s;
}

long DaysFromToday(std::string_view dateText) {
  DateParts d = ParseDateText(dateText);
  DateTime now = Now();
  long diff = static_cast<long>(DayNumber(WindowedYear(d.yy), d.month, d.day) -
                                DayNumber(now.year, now.month, now.day));
  return diff > 0 ? diff : 0;
}

bool IsWordChar(char c) {
  auto u = static_cast<unsigned char>(c);
  if ((u >= '0' && u <= '9') || (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z')) return true;
  switch (u) {
    case 0x81: case 0x84: case 0x86: case 0x8E: case 0x8F: case 0x94: case 0x99: case 0x9A:
      return true;
    default: return false;
  }
}

}  // namespace vntx
