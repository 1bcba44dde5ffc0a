// Session-service frames as a peer may send them: the stream splitter, the
// encoded names and the session request.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/netbios.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  namespace nb = vntx::netbios;
  std::string_view in(reinterpret_cast<const char*>(data), size);
  // The first byte picks the limit and the size of the pieces fed.
  std::size_t max = size ? (data[0] % 2 ? nb::kMaxMessage : 64) : 64;
  std::size_t piece = size > 1 ? 1 + data[1] % 17 : 1;
  nb::FrameParser p(max);
  for (std::size_t i = 2; i < size; i += piece) {
    p.Feed(in.substr(i, piece));
    (void)p.HasFrame();
    while (auto f = p.Next()) {
      if (f->payload.size() > max) __builtin_trap();
      if (f->type == nb::packet::kRequest) (void)nb::ParseSessionRequest(f->payload);
    }
  }
  std::size_t used = 0;
  if (auto n = nb::DecodeName(in, &used)) {
    if (n->size() != 16 || nb::EncodeName(*n) != in.substr(0, used)) __builtin_trap();
  }
  return 0;
}
