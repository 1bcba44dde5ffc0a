// LIMITS.CTL: every line that parses is written back and parses to the
// same record; bad lines are reported with a line number inside the text.
#include <algorithm>

#include "fuzzinput.h"
#include "records/controltext.h"
#include "records/textlines.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vntx;
  const auto text = fuzz::Text(data, size);
  std::vector<LimitsCtlProblem> problems;
  const auto records = ParseLimitsCtl(text, &problems);
  const auto count = static_cast<int>(SplitTextLines(text).size());
  for (const auto& p : problems) VNTX_FUZZ_CHECK(p.lineNumber >= 1 && p.lineNumber <= count);
  VNTX_FUZZ_CHECK(static_cast<int>(records.size() + problems.size()) <= count);
  for (const auto& r : records) {
    const std::string written = LimitsCtlLine(r);
    const auto lines = SplitTextLines(written);
    VNTX_FUZZ_CHECK(lines.size() == 1);
    const auto again = ParseLimitsCtlLine(lines[0]);
    VNTX_FUZZ_CHECK(again && again->raw == r.raw);
  }
  return 0;
}
