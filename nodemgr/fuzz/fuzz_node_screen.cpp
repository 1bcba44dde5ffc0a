// What a node sends on the screen channel: state and screen messages, as
// length-prefixed pieces, drawn into a screen model that must never be
// written outside its rows.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "nodescreen.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  vntx::Screen screen(25);
  vntx::nodemgr::NodeScreenFeed feed;
  std::size_t i = 0;
  while (i + 2 <= size) {
    std::size_t len = data[i] | static_cast<std::size_t>(data[i + 1] & 0x3F) << 8;  // up to 16 KB
    i += 2;
    if (len > size - i) len = size - i;
    std::string_view msg(reinterpret_cast<const char*>(data + i), len);
    i += len;
    if (!feed.Take(msg, screen)) break;
    int rows = screen.Rows();
    if (rows != 25 && rows != 43 && rows != 50) __builtin_trap();
    if (screen.Cells().size() != static_cast<std::size_t>(rows) * 80) __builtin_trap();
  }
  return 0;
}
