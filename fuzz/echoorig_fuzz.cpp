// ECHOORIG.CTL: the text written from what was read reads back the same,
// and holds only areas 1..200, ascending, each once.
#include "fuzzinput.h"
#include "records/echoorig.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vntx;
  const auto origins = ParseEchoOrigins(fuzz::Text(data, size));
  for (const auto& o : origins) VNTX_FUZZ_CHECK(o.area >= 1 && o.area <= 200);
  const std::string text = EchoOriginText(origins);
  const auto again = ParseEchoOrigins(text);
  for (std::size_t i = 1; i < again.size(); ++i) VNTX_FUZZ_CHECK(again[i - 1].area < again[i].area);
  VNTX_FUZZ_CHECK(EchoOriginText(again) == text);
  return 0;
}
