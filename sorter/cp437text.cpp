/*
 * Maps the five CP437 graphics bytes listed in the switch to their multi-byte UTF-8 forms, so the
 * result can be longer than the input.
 */
#include "sorter/cp437text.h"
namespace vntx::lineup {
std::string Cp437LineToUtf8(std::string_view cp437) {
  std::string out;
  for (char ch : cp437) {
    switch (static_cast<unsigned char>(ch)) {
      case 0xFE: out += "\u25A0"; break;
      case 0xF9: out += "\u2219"; break;
      case 0xDB: out += "\u2588"; break;
      case 0xB0: out += "\u2591"; break;
      case 0xB3: out += "\u2502"; break;
      default: out += ch;
    }
  }
  return out;
}
}  // namespace vntx::lineup
