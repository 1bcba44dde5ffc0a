// The YES/NO box and the colour picker.
//
//   int a = AskYesNo(" Save changes? ");  // 0 Esc, 1 YES, 2 NO
//   std::uint8_t attr = 0x1E;
//   PickColour(10, 5, attr, " Colour ");  // attr follows the cursor
//
// Both open a window of the window stack (the screen under it comes back)
// and leave the cursor hidden.
#pragma once

#include <cstdint>
#include <string_view>

namespace vntx {

int AskYesNo(std::string_view question);
void PickColour(int col, int row, std::uint8_t& attr, std::string_view title);

}  // namespace vntx
