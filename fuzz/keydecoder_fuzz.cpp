// The key decoder: bytes from any terminal. What arrives in one piece and
// what arrives a byte at a time decode to the same events, as long as no
// pause (timeout) falls between the pieces.
#include <vector>

#include "fuzzinput.h"
#include "platform/keydecoder.h"

namespace {

using namespace vntx;

std::vector<DecodedEvent> Drain(KeyDecoder& d) {
  std::vector<DecodedEvent> out;
  while (auto e = d.Next()) out.push_back(*e);
  return out;
}

bool Same(const std::vector<DecodedEvent>& a, const std::vector<DecodedEvent>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i].type != b[i].type || !(a[i].input == b[i].input) || a[i].raw != b[i].raw) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  // The first byte picks the terminal flavour and character set.
  const auto flavour = static_cast<KeyDecoder::Flavour>(data[0] % 3);
  const auto charset = static_cast<Charset>((data[0] / 3) % 3);
  const auto text = fuzz::Text(data + 1, size - 1);

  KeyDecoder whole(flavour, charset);
  whole.Feed(text);
  auto a = Drain(whole);
  whole.Timeout();
  auto tailA = Drain(whole);
  a.insert(a.end(), tailA.begin(), tailA.end());

  KeyDecoder bytewise(flavour, charset);
  std::vector<DecodedEvent> b;
  for (char c : text) {
    bytewise.Feed(std::string_view(&c, 1));
    auto some = Drain(bytewise);
    b.insert(b.end(), some.begin(), some.end());
  }
  bytewise.Timeout();
  auto tailB = Drain(bytewise);
  b.insert(b.end(), tailB.begin(), tailB.end());

  VNTX_FUZZ_CHECK(!whole.NeedsTimeout() && !bytewise.NeedsTimeout());
  VNTX_FUZZ_CHECK(Same(a, b));
  return 0;
}
