#include "stats/colours.h"

namespace vntx::rankmill {

ColourLoad ParseColourFile(const std::vector<std::uint8_t>& bytes) {
  ColourLoad load;
  for (int k = 1; k <= kColourCount; ++k) {
    std::size_t i = static_cast<std::size_t>(k - 1);
    if (i < bytes.size() && bytes[i] >= 1 && bytes[i] <= 15) load.colours[k] = bytes[i];
    else load.builtIn.push_back(k);
  }
  return load;
}

std::vector<std::uint8_t> ColourFileBytes(const Colours& colours) {
  return std::vector<std::uint8_t>(colours.c.begin(), colours.c.end());
}

std::string AnsiColour(int c) {
  // The PC's colour order (blue = 1) against the terminal's (red = 1);
  // the bright half is bold on the dark colour.
  static const char* const kCodes[16] = {"0;30m", "0;34m", "0;32m", "0;36m", "0;31m", "0;35m",
                                         "0;33m", "0;37m", "30;1m", "34;1m", "32;1m", "36;1m",
                                         "31;1m", "35;1m", "33;1m", "37;1m"};
  return std::string("\x1b[") + kCodes[c & 15];
}

}  // namespace vntx::rankmill
