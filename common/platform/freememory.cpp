#include "freememory.h"

#include <cstdlib>

#include "platform/env.h"

namespace vntx {
namespace {
std::optional<std::int64_t>& Override() {
  static std::optional<std::int64_t> v;
  return v;
}
// 16 MiB: enough for any user base in memory, small beside today's RAM.
constexpr std::int64_t kDefaultBudget = 16 * 1024 * 1024;
}  // namespace

std::int64_t LargestFreeBlock() {
  if (Override()) return *Override();
  std::string env = GetEnv("VNTX_SORT_MEMORY");
  if (!env.empty()) {
    char* end = nullptr;
    long long v = std::strtoll(env.c_str(), &end, 10);
    if (end && *end == 0 && v > 0) return v;
  }
  return kDefaultBudget;
}

void SetFreeMemoryForTests(std::optional<std::int64_t> bytes) { Override() = bytes; }

}  // namespace vntx
