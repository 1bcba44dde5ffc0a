// COMPACT's command line.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vntx::packer {

struct CompactOptions {
  bool help = false;
  bool backup = false;             // -B
  bool skipBackupsOnLowSpace = false;  // -O
  bool removeBackups = false;      // -R
  std::int16_t killDays = 0;       // -D###, 0 = off
  std::int16_t killSecurity = -1;  // -S#####, -1 = off
};

// Each argument counts by its second character, upper-cased; an argument
// containing "?" anywhere asks for the help text.
CompactOptions ParseArguments(const std::vector<std::string>& args);

// A signed 16-bit decimal; text that is not one gives 0.
std::int16_t ParseInt16(std::string_view text);

}  // namespace vntx::packer
