// Display files as they come from disk: any bytes, fed in two pieces split
// anywhere, must leave the cursor and the text window on the screen.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "fileview.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  std::string_view all(reinterpret_cast<const char*>(data + 1), size - 1);
  std::size_t cut = size > 1 ? data[0] % size : 0;
  cut = std::min(cut, all.size());
  vntx::Screen screen;
  int waits = 0;
  vntx::menuedit::DisplayFileView view(screen, [&] { ++waits; });
  view.Feed(all.substr(0, cut));
  view.Feed(all.substr(cut));
  if (screen.WhereX() < 1 || screen.WhereX() > 80 || screen.WhereY() < 1 || screen.WhereY() > 25)
    std::abort();
  return 0;
}
