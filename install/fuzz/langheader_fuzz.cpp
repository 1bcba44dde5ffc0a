// Language file headers: any bytes give a header or nothing, and the
// fields read back as no more than their declared lengths.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "install/languages.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::uint8_t> bytes(data, data + size);
  auto h = vntx::install::ReadLanguageHeader(bytes);
  if (h.has_value() != (size >= vntx::LanguageHeader::kSize)) std::abort();
  if (!h) return 0;
  if (h->LanguageName().size() > 255 || h->LangTextPath().size() > 79 || h->LangMenuPath().size() > 79) std::abort();
  h->SetLangTextPath(h->LangMenuPath() + h->LangTextPath());
  if (h->LangTextPath().size() > 79) std::abort();
  return 0;
}
