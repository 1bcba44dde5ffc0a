/*
 * Writes origin lines sorted by area and reads them back, with the same area range checked both
 * ways.
 */
#include "records/echoorig.h"

#include <algorithm>
#include <charconv>

#include "records/config.h"
#include "records/textlines.h"

namespace vntx {

std::string EchoOriginText(std::vector<EchoOrigin> origins) {
  // Must be stable: equal areas keep their input order, so the last of a run is the latest entry.
  std::stable_sort(origins.begin(), origins.end(),
                   [](const EchoOrigin& a, const EchoOrigin& b) { return a.area < b.area; });
  std::string out;
  for (std::size_t i = 0; i < origins.size(); ++i) {
    const EchoOrigin& o = origins[i];
    // An empty later entry still displaces the earlier one, so the area gets no line.
    bool laterSameArea = i + 1 < origins.size() && origins[i + 1].area == o.area;
    if (laterSameArea || o.text.empty() || o.area < 1 || o.area > kMsgAreaCount) continue;
    out.append(std::to_string(o.area)).append(" ").append(o.text).append(kDosLineEnd);
  }
  return out;
}

std::vector<EchoOrigin> ParseEchoOrigins(std::string_view text) {
  std::vector<EchoOrigin> out;
  for (std::string_view line : SplitTextLines(text)) {
    int area = 0;
    auto [p, ec] = std::from_chars(line.data(), line.data() + line.size(), area);
    // The end test must come before *p: a line of just "5" stops at its end.
    if (ec != std::errc() || p == line.data() + line.size() || *p != ' ') continue;
    if (area < 1 || area > kMsgAreaCount) continue;
    out.push_back({area, std::string(line.substr(static_cast<std::size_t>(p - line.data()) + 1))});
  }
  return out;
}

}  // namespace vntx
