// Archive member names: whatever the bytes, an accepted name is a plain
// relative path that cannot leave the target directory.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "install/membername.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view name(reinterpret_cast<const char*>(data), size);
  auto parts = vntx::install::MemberPathComponents(name);
  auto joined = vntx::install::SafeMemberPath(name);
  if (parts.has_value() != joined.has_value()) std::abort();
  if (!parts) return 0;
  if (parts->empty() || joined->empty() || (*joined)[0] == '/') std::abort();
  for (const auto& p : *parts) {
    if (p.empty() || p == "." || p == "..") std::abort();
    for (char c : p)
      if (c == '/' || c == '\\' || c == ':' || static_cast<unsigned char>(c) < 0x20) std::abort();
  }
  return 0;
}
