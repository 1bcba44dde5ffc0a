/*
 * Formats and converts values for the record screen without keeping any state. Numbers wider than
 * their column are not cut by the formatting; DaysLeftText replaces them itself.
 */
#include "usercalc.h"

#include <cstdio>

namespace vntx::useredit {

std::string AgeText(int age) {
  if (age == kUnknownAge) return "???";
  char buf[8];
  std::snprintf(buf, sizeof buf, "%3d", age);
  return buf;
}

std::string DaysLeftText(std::int64_t days) {
  if (days >= 10000) return "????";
  char buf[16];
  std::snprintf(buf, sizeof buf, "%4lld", static_cast<long long>(days));
  return buf;
}

std::string PasswordCase(std::string_view typed) {
  std::string s(typed);
  for (std::size_t i = 0; i < s.size(); ++i) {
    char& c = s[i];
    if (i == 0) {
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 0x20);
    } else if (c >= 'A' && c <= 'Z') {
      c = static_cast<char>(c + 0x20);
    }
  }
  return s;
}

int TenBack(int p, int count) {
  // Going back from 3 of 100 gives 100 + 3 - 10 = 93. With fewer than ten users one wrap is not
  // enough, hence the limits below.
  int r = p < 10 ? count + p - 10 : p - 10;
  if (r > count - 1) r = count - 1;
  return r < 0 ? 0 : r;
}

int TenOn(int p, int count) {
  int r = count - p - 1 < 10 ? p + 10 - count : p + 10;
  if (r > count - 1) r = count - 1;
  return r < 0 ? 0 : r;
}

int StartPointer(std::string_view arg, int count) {
  // Nine digits at most keep v within a 32-bit int.
  if (arg.empty() || arg.size() > 9) return 0;
  int v = 0;
  for (char c : arg) {
    if (c < '0' || c > '9') return 0;
    v = v * 10 + (c - '0');
  }
  return v >= 1 && v <= count - 1 ? v : 0;
}

}  // namespace vntx::useredit
