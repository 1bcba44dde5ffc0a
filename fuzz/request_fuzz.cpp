// VNTXFILE.$$$ as the BBS writes it, and the reserve argument.
#include <cstring>

#include "fuzzinput.h"
#include "transfer/request.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vntx::transfer;
  const std::string text(vntx::fuzz::Text(data, size));
  if (const auto r = ParseRequest(text)) {
    VNTX_FUZZ_CHECK(r->speed <= 65535 && r->paths.size() <= kMaxDownloadPaths);
  }
  // The same bytes as a command-line argument (up to the first NUL).
  VNTX_FUZZ_CHECK(ParseReserve(text.c_str()) != 0);
  return 0;
}
