/*
 * Turns argument strings into a CompactOptions. An argument's first character is not examined
 * apart from the search for "?", so /B works like -B, and unknown letters are ignored.
 */
#include "packer/options.h"

#include <cctype>

namespace vntx::packer {

std::int16_t ParseInt16(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  if (i == text.size()) return 0;
  long value = 0;
  for (; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return 0;
    value = value * 10 + (text[i] - '0');
    // Checked inside the loop so that value cannot overflow however many digits follow. 32768 gets
    // through for the sake of -32768; without the minus sign the check below turns it into 0.
    if (value > 32768) return 0;
  }
  if (negative) value = -value;
  if (value > 32767) return 0;
  return static_cast<std::int16_t>(value);
}

CompactOptions ParseArguments(const std::vector<std::string>& args) {
  CompactOptions o;
  for (const auto& a : args)
    if (a.find('?') != std::string::npos) o.help = true;
  // The other options keep their defaults here.
  if (o.help) return o;
  for (const auto& a : args) {
    if (a.size() < 2) continue;
    switch (std::toupper(static_cast<unsigned char>(a[1]))) {
      case 'B': o.backup = true; break;
      case 'O': o.skipBackupsOnLowSpace = true; break;
      case 'R': o.removeBackups = true; break;
      case 'D': o.killDays = ParseInt16(std::string_view(a).substr(2)); break;
      case 'S': o.killSecurity = ParseInt16(std::string_view(a).substr(2)); break;
      default: break;
    }
  }
  return o;
}

}  // namespace vntx::packer
