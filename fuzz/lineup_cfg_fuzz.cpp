// LINEUP.CFG, and the host-text conversion its lines and the command line
// go through.
#include "fuzzinput.h"
#include "sorter/config.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vntx::lineup;
  const auto text = vntx::fuzz::Text(data, size);
  const LineupConfig c = ParseConfig(text);
  VNTX_FUZZ_CHECK(c.sysops.names.size() <= kMaxSysops && c.sysops.levels.size() <= kMaxSysops);
  for (const auto& n : c.sysops.names) VNTX_FUZZ_CHECK(n.size() <= kMaxSysopName);
  (void)HostTextToCp437(text);
  return 0;
}
