// VNTXUSER.HLP: any text loads or gives one of the start-up message's
// error codes.
#include "fuzzinput.h"
#include "useredit/helpfile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vntx::useredit;
  const auto r = ParseHelpText(std::string(vntx::fuzz::Text(data, size)));
  VNTX_FUZZ_CHECK(r.error == 0 || r.error == 2 || r.error == 100 || r.error == 106 || r.error == 203);
  if (r.error != 0) (void)HelpErrorText(r.error);
  for (const auto& [number, topic] : r.help.topics) VNTX_FUZZ_CHECK(number == topic.number);
  return 0;
}
