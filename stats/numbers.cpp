#include "stats/numbers.h"

namespace vntx::rankmill {
namespace {

// Sums of 32-bit values over a whole user base, times 2000, need more than
// 64 bits once the base is far beyond what the pointers can link.
__extension__ typedef unsigned __int128 Wide;

std::string WideText(Wide v) {
  std::string s;
  do {
    s.insert(s.begin(), static_cast<char>('0' + static_cast<int>(v % 10)));
    v /= 10;
  } while (v != 0);
  return s;
}

Wide Magnitude(std::int64_t v) {
  return v < 0 ? static_cast<Wide>(-(v + 1)) + 1 : static_cast<Wide>(v);
}

}  // namespace

std::string DecimalQuotient(std::int64_t num, std::int64_t den, int places) {
  Wide scale = 1;
  for (int i = 0; i < places; ++i) scale *= 10;
  Wide a = Magnitude(num), b = Magnitude(den);
  // Half away from zero on the magnitude: floor(a * scale / b + 1/2).
  Wide q = (2 * a * scale + b) / (2 * b);
  std::string digits = WideText(q);
  if (static_cast<int>(digits.size()) <= places) digits.insert(0, static_cast<std::size_t>(places + 1) - digits.size(), '0');
  std::string out = (q != 0 && (num < 0) != (den < 0)) ? "-" : "";
  out += digits.substr(0, digits.size() - static_cast<std::size_t>(places));
  if (places > 0) out += "." + digits.substr(digits.size() - static_cast<std::size_t>(places));
  return out;
}

std::string Average(std::int64_t num, std::int64_t den, int places) {
  return den == 0 ? std::string("0") : DecimalQuotient(num, den, places);
}

std::string PadLeft(std::string_view text, int width) {
  std::string s;
  if (static_cast<int>(text.size()) < width) s.assign(static_cast<std::size_t>(width) - text.size(), ' ');
  s += text;
  return s;
}

std::string PadLeft(std::int64_t value, int width) { return PadLeft(std::to_string(value), width); }

}  // namespace vntx::rankmill
