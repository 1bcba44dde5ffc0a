// RANKMILL.CFG and the command-line parameters: any bytes must give
// colours 1..15 and list lengths 0..200.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "stats/colours.h"
#include "stats/params.h"

// Feeds the same bytes to the colour file parser and, as text, to the parameter parsers, and
// aborts when a result leaves its range. Directory and base name together cannot be longer than
// the input, as both are cut from it.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vntx::rankmill;
  ColourLoad load = ParseColourFile(std::vector<std::uint8_t>(data, data + size));
  for (int k = 1; k <= kColourCount; ++k)
    if (load.colours[k] < 1 || load.colours[k] > 15) std::abort();
  std::string_view text(reinterpret_cast<const char*>(data), size);
  ListParam p = ParseListParam(text);
  if (p.n < 0 || p.n > kMaxListLength) std::abort();
  OutputName out = SplitOutputName(text);
  if (out.dir.size() + out.base.size() > size) std::abort();
  return 0;
}
