// The line settings of VNTX_PORT_<n>.
#include "fuzzinput.h"
#include "transfer/line.h"

// Parses arbitrary bytes as a line setting; a rejected one passes, an accepted socket needs a
// descriptor, an accepted TCP line host and service.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vntx::transfer;
  const auto s = ParseLineSetting(std::string(vntx::fuzz::Text(data, size)));
  if (s && s->kind == LineKind::kSocket) VNTX_FUZZ_CHECK(s->fd >= 0);
  if (s && s->kind == LineKind::kTcpConnect) VNTX_FUZZ_CHECK(!s->host.empty() && !s->service.empty());
  return 0;
}
