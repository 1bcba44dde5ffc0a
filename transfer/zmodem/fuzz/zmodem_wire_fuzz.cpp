// The Zmodem receive path on hostile bytes: headers (hex, binary, 32-bit),
// data subpackets with every escape, and the ZFILE offer inside them.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "transfer/zmodem/engine.h"
#include "transfer/zmodem/fuzz/bytes_line.h"
#include "transfer/zmodem/wire.h"

namespace {

using namespace vntx::transfer;

// What an offer says is what the sender's own offer for it says again.
void CheckOffer(const std::uint8_t* data, std::size_t n) {
  const zmodem::FileOffer offer = zmodem::ParseFileOffer(data, n);
  if (offer.name.find('\0') != std::string::npos || offer.name.find(' ') != std::string::npos) std::abort();
  if (zmodem::EngineName(offer.name).size() > 16) std::abort();
  if (offer.size && offer.mtime && *offer.size <= 0xFFFFFFFFu && !offer.name.empty()) {
    const std::string built =
        zmodem::BuildFileOffer(offer.name, static_cast<std::uint32_t>(*offer.size), *offer.mtime);
    const zmodem::FileOffer again =
        zmodem::ParseFileOffer(reinterpret_cast<const std::uint8_t*>(built.data()), built.size());
    if (again.name != offer.name || again.size != offer.size || again.mtime != offer.mtime) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  CheckOffer(data, size);
  zmodem::BytesLine line(data, size);
  zmodem::NoMessages quiet;
  zmodem::Wire wire(line, quiet);
  static std::uint8_t buf[8192];
  for (int frames = 0; frames < 64; ++frames) {
    const int t = wire.ReceiveHeader();
    if (t == zmodem::kTimeout || t == zmodem::kAborted) break;
    if (t == zmodem::ZFILE || t == zmodem::ZDATA || t == zmodem::ZSINIT) {
      std::size_t n = 0;
      const std::size_t max = t == zmodem::ZSINIT ? 32 : sizeof buf;
      const int r = wire.ReceiveSubpacket(buf, max, &n);
      if (n > max) std::abort();
      if (r > 0xFF && t == zmodem::ZFILE) CheckOffer(buf, n);
      if (r == zmodem::kTimeout || r == zmodem::kAborted) break;
    }
  }
  return 0;
}
