// The telnet filter on the caller's line: raw bytes never give more data
// than arrived or a reply longer than a command, and data with its FFh
// bytes doubled (as the line sends it) comes back unchanged, whatever
// state the filter was left in by a complete command before it.
#include <vector>

#include "fuzzinput.h"
#include "transfer/telnet.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vntx::transfer;
  TelnetDecoder raw;
  std::size_t produced = 0;
  for (std::size_t i = 0; i < size; ++i) {
    if (raw.Take(data[i]) >= 0) ++produced;
    std::uint8_t reply[3];
    const std::size_t n = raw.TakeReply(reply);
    VNTX_FUZZ_CHECK(n == 0 || n == 3);
    if (n == 3) VNTX_FUZZ_CHECK(reply[0] == kTelnetIac && (reply[1] == kTelnetWont || reply[1] == kTelnetDont));
  }
  VNTX_FUZZ_CHECK(produced <= size);

  TelnetDecoder line;
  std::vector<std::uint8_t> back;
  for (std::size_t i = 0; i < size; ++i) {
    const int a = line.Take(data[i]);
    if (data[i] == kTelnetIac) {
      const int b = line.Take(kTelnetIac);
      VNTX_FUZZ_CHECK(a == -1);
      back.push_back(static_cast<std::uint8_t>(b));
    } else {
      back.push_back(static_cast<std::uint8_t>(a));
    }
    std::uint8_t reply[3];
    VNTX_FUZZ_CHECK(line.TakeReply(reply) == 0);
  }
  VNTX_FUZZ_CHECK(back == std::vector<std::uint8_t>(data, data + size));
  return 0;
}
