// The free-memory figure that memory-planning code (the paged record sort)
// works from. On a PC it was the largest free heap block; here it is a
// fixed generous budget that the sysop (VNTX_SORT_MEMORY, bytes) or a test
// (SetFreeMemoryForTests) can set small.
#pragma once

#include <cstdint>
#include <optional>

namespace vntx {

std::int64_t LargestFreeBlock();
void SetFreeMemoryForTests(std::optional<std::int64_t> bytes);

}  // namespace vntx
