// The Zmodem receive path on hostile bytes: headers (hex, binary, 32-bit),
// data subpackets with every escape, and the ZFILE offer inside them.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "transfer/line.h"
#include "transfer/zmodem/engine.h"
#include "transfer/zmodem/wire.h"

namespace {

using namespace vntx::transfer;

// The input as the whole line: once it is read, carrier is gone.
class BytesLine : public Line {
 public:
  BytesLine(const std::uint8_t* d, std::size_t n) : d_(d), n_(n) { SetConnectSpeed(2400); }
  PortStatusBits PortStatus() override {
    PortStatusBits s;
    s.dataWaiting = pos_ < n_;
    s.outputRoom = s.outputEmpty = true;
    s.carrier = pos_ < n_;
    return s;
  }
  int ReadByteUntil(const Deadline&) override { return pos_ < n_ ? d_[pos_++] : -1; }
  bool PortSendByte(std::uint8_t) override { return pos_ < n_; }
  std::size_t PortReadBlock(std::uint8_t* buf, std::size_t n) override { return PortReadAvailable(buf, n); }
  std::size_t PortWriteBlock(const std::uint8_t*, std::size_t n) override { return n; }
  std::size_t PortReadAvailable(std::uint8_t* buf, std::size_t n) override {
    // Small, odd pieces, so that escapes fall across buffer boundaries;
    // now and then all that is left, so that long runs reach the block
    // decoder.
    const std::size_t piece = pos_ % 3 == 0 ? n : 1 + pos_ % 61;
    std::size_t take = std::min<std::size_t>({n, n_ - pos_, piece});
    std::memcpy(buf, d_ + pos_, take);
    pos_ += take;
    return take;
  }
  bool PortWaitInput(const Deadline&) override { return pos_ < n_; }
  bool PortWaitOutputEmpty(const Deadline&) override { return true; }
  void PortPurgeInput() override {}
  void PortPurgeOutput() override {}
  void PortFlowControl(std::uint8_t) override {}
  void PortBreak() override {}
  void PortLowerDtr() override { pos_ = n_; }

 private:
  const std::uint8_t* d_;
  std::size_t n_;
  std::size_t pos_ = 0;
};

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

class Quiet : public zmodem::Messages {
 public:
  void Info(std::string_view, std::string_view) override {}
  void Error(std::string_view, std::string_view) override {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  CheckOffer(data, size);
  BytesLine line(data, size);
  Quiet quiet;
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
