// The Ymodem header block a sender announces a file with: any 128 bytes
// give a name without a NUL, and a size that is never negative.
#include <cstring>

#include "fuzzinput.h"
#include "transfer/xymodem_wire.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vntx::transfer;
  std::uint8_t block[kHeaderDataSize] = {};
  std::memcpy(block, data, size < sizeof block ? size : sizeof block);
  const HeaderInfo h = ParseHeaderBlock(block);
  VNTX_FUZZ_CHECK(h.name.size() < kHeaderDataSize);
  VNTX_FUZZ_CHECK(h.name.find('\0') == std::string::npos);
  VNTX_FUZZ_CHECK(h.size >= 0);
  return 0;
}
