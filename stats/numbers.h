// Numbers as the bulletins print them.
//
// Averages and percentages are rounded half away from zero from the exact
// quotient, computed in integers: 6.25 gives "6.3" and 12.5 stays "12.5",
// whatever a binary double would have made of them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vntx::rankmill {

// num / den with `places` decimals (at least one digit before the point).
// den must not be 0.
std::string DecimalQuotient(std::int64_t num, std::int64_t den, int places);

// The same, but "0" when den is 0 (an average over nothing).
std::string Average(std::int64_t num, std::int64_t den, int places);

// Right-aligned in at least `width` columns; a wider text is kept whole.
std::string PadLeft(std::string_view text, int width);
std::string PadLeft(std::int64_t value, int width);

}  // namespace vntx::rankmill
