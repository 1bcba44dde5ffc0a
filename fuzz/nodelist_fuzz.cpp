// The nodelist scanner: every line it reports starts where it says, is of
// the kind it says, and the lines come in file order.
#include "fuzzinput.h"
#include "nlindex/scanner.h"
#include "records/textlines.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vntx;
  fuzz::MemFile file(data, size);
  const auto text = fuzz::Text(data, size);
  std::uint64_t last = 0;
  bool first = true;
  nl::ScanNodelist(file.fd(), "NODELIST.001", [&](const nl::KindLine& k) {
    VNTX_FUZZ_CHECK(k.offset < size);
    VNTX_FUZZ_CHECK(k.offset == 0 || data[k.offset - 1] == '\n');
    VNTX_FUZZ_CHECK(first || k.offset > last);
    first = false;
    last = k.offset;
    auto line = text.substr(k.offset);
    line = line.substr(0, line.find('\n'));
    line = line.substr(0, line.find('\x1a'));  // a Ctrl-Z ends the text
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    VNTX_FUZZ_CHECK(text.substr(0, k.offset).find('\x1a') == std::string_view::npos);
    line = line.substr(0, nl::kMaxLineLength);
    VNTX_FUZZ_CHECK(nl::ClassifyLine(line) == k.kind);
    VNTX_FUZZ_CHECK(nl::SecondFieldNumber(line) == k.number);
    return true;
  });
  return 0;
}
