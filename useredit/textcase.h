// Upper-casing of the editor's input routines: a-z and the four national
// letters a-umlaut, o-umlaut, a-ring and u-umlaut.
#pragma once

#include <string>
#include <string_view>

namespace vntx::useredit {

inline std::string UpperNational(std::string_view s) {
  std::string r(s);
  for (char& ch : r) {
    auto c = static_cast<unsigned char>(ch);
    if (c >= 'a' && c <= 'z') c = static_cast<unsigned char>(c - 0x20);
    else if (c == 0x84) c = 0x8E;
    else if (c == 0x94) c = 0x99;
    else if (c == 0x86) c = 0x8F;
    else if (c == 0x81) c = 0x9A;
    ch = static_cast<char>(c);
  }
  return r;
}

}  // namespace vntx::useredit
