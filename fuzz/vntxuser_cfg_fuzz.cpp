// VNTXUSER.CFG: the new-user password entry never exceeds its field.
#include "fuzzinput.h"
#include "useredit/settings.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(vntx::fuzz::Text(data, size));
  VNTX_FUZZ_CHECK(vntx::useredit::ParseNewUserPassword(text).size() <= 15);
  return 0;
}
