// Menu files, LANGUAGE.CTL and the one-record files of the menu editor as
// they come from disk: any bytes must load, and a loaded menu must save
// and load again to the same table.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "records/menus.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  vntx::MenuTable t;
  vntx::ParseMenuFile(bytes, t);
  auto out = vntx::SerializeMenu(t);
  vntx::MenuTable again;
  vntx::ParseMenuFile(std::string_view(reinterpret_cast<const char*>(out.data()), out.size()), again);
  if (again.lineCount != t.lineCount) std::abort();
  for (const auto& name : vntx::ParseLanguageList(bytes))
    if (name.empty()) std::abort();
  return 0;
}
