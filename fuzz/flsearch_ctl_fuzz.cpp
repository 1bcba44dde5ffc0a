// FLSEARCH.CTL: a line that parses, stored in a record and written out
// again, parses to the same entry (when it fits the record's fields).
#include "fuzzinput.h"
#include "records/areas.h"
#include "records/controltext.h"
#include "records/textlines.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vntx;
  for (auto line : SplitTextLines(fuzz::Text(data, size))) {
    const auto e = ParseFileAreasCtlLine(line);
    if (!e) continue;
    VNTX_FUZZ_CHECK(!e->path.empty() && e->name.find('_') == std::string::npos);
    if (e->path.size() > 79 || e->name.size() > 60) continue;
    FileAreaRecord rec;
    rec.SetAreaPath(e->path);
    rec.SetAreaName(e->name);
    rec.SetSecurity(e->security);
    const auto written = FileAreasCtlLine(rec);
    const auto lines = SplitTextLines(written);
    VNTX_FUZZ_CHECK(lines.size() == 1);
    const auto again = ParseFileAreasCtlLine(lines[0]);
    VNTX_FUZZ_CHECK(again && again->path == e->path && again->name == e->name &&
                    again->security == e->security);
  }
  return 0;
}
