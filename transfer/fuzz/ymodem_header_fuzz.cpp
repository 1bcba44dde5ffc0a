// A received Ymodem header block (128 data bytes) on hostile bytes: name,
// size and time fields, the block-count fallback, and the name made safe.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "transfer/files.h"
#include "transfer/xymodem_wire.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::uint8_t block[vntx::transfer::kHeaderDataSize] = {};
  std::memcpy(block, data, size < sizeof block ? size : sizeof block);
  vntx::transfer::HeaderInfo h = vntx::transfer::ParseHeaderBlock(block);
  // A name without NUL inside the block, a size that is never negative.
  if (h.name.size() >= sizeof block || h.name.find('\0') != std::string::npos || h.size < 0) std::abort();
  if (!h.name.empty()) vntx::transfer::SafeReceivedName(h.name);
  return 0;
}
