// ECHOORIG.CTL: the origin lines of the echomail areas, one line per area
// that has one, "area origin-text", in ascending area order.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vntx {

struct EchoOrigin {
  int area = 0;  // 1..200
  std::string text;
  friend bool operator==(const EchoOrigin&, const EchoOrigin&) = default;
};

// The file text: areas sorted, areas without text and area numbers outside
// 1..200 left out, one "n text" CR LF line each. When an area appears twice
// the later entry wins.
std::string EchoOriginText(std::vector<EchoOrigin> origins);

// The origins a file text holds; lines that do not start with an area
// number from 1 to 200 followed by a space are left out.
std::vector<EchoOrigin> ParseEchoOrigins(std::string_view text);

}  // namespace vntx
