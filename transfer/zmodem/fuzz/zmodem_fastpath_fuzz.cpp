// The wire's fast paths against the plain ones on any data: the folded
// CRC-32 against the tables, block escaping (cut anywhere into two calls)
// against escaping byte by byte, and the block decoder against the data
// that went in, at any read size.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "transfer/line.h"
#include "transfer/zmodem/crc.h"
#include "transfer/zmodem/wire.h"

namespace {

using namespace vntx::transfer;

// Hands the bytes over in pieces of a fixed size.
class PieceLine : public Line {
 public:
  PieceLine(const std::string& d, std::size_t piece) : d_(d), piece_(piece) {}
  PortStatusBits PortStatus() override {
    PortStatusBits s;
    s.dataWaiting = pos_ < d_.size();
    s.outputRoom = s.outputEmpty = true;
    s.carrier = true;
    return s;
  }
  int ReadByteUntil(const Deadline&) override {
    return pos_ < d_.size() ? static_cast<std::uint8_t>(d_[pos_++]) : -1;
  }
  bool PortSendByte(std::uint8_t) override { return true; }
  std::size_t PortReadBlock(std::uint8_t* buf, std::size_t n) override { return PortReadAvailable(buf, n); }
  std::size_t PortWriteBlock(const std::uint8_t*, std::size_t n) override { return n; }
  std::size_t PortReadAvailable(std::uint8_t* buf, std::size_t n) override {
    const std::size_t take = std::min({n, d_.size() - pos_, piece_});
    std::memcpy(buf, d_.data() + pos_, take);
    pos_ += take;
    return take;
  }
  bool PortWaitInput(const Deadline&) override { return pos_ < d_.size(); }
  bool PortWaitOutputEmpty(const Deadline&) override { return true; }
  void PortPurgeInput() override {}
  void PortPurgeOutput() override {}
  void PortFlowControl(std::uint8_t) override {}
  void PortBreak() override {}
  void PortLowerDtr() override {}

 private:
  const std::string& d_;
  std::size_t piece_;
  std::size_t pos_ = 0;
};

class Quiet : public zmodem::Messages {
 public:
  void Info(std::string_view, std::string_view) override {}
  void Error(std::string_view, std::string_view) override {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* in, std::size_t size) {
  if (size < 4) return 0;
  const bool controls = (in[0] & 1) != 0;
  const std::uint8_t before = in[1];
  const std::size_t pieces[] = {1, 7, 61, 200, 1 << 16};
  const std::size_t piece = pieces[(in[0] >> 1) % 5];
  const std::uint8_t* data = in + 4;
  const std::size_t n = std::min<std::size_t>(size - 4, 8192);
  const std::size_t cut = (static_cast<std::size_t>(in[2]) << 8 | in[3]) % (n + 1);

  const std::uint32_t crc = zmodem::Crc32UpdateTables(zmodem::kCrc32Start, data, n);
  if (zmodem::Crc32Update(zmodem::kCrc32Start, data, n) != crc) std::abort();
  if (zmodem::Crc32Update(zmodem::Crc32Update(zmodem::kCrc32Start, data, cut), data + cut, n - cut) != crc)
    std::abort();

  zmodem::Encoder fast;
  zmodem::Encoder slow;
  fast.escapeControls = slow.escapeControls = controls;
  std::string sink;
  fast.Raw(before, sink);
  slow.Raw(before, sink);
  std::vector<std::uint8_t> out(2 * n + 2);
  std::uint8_t* o = fast.EscapeInto(data, cut, out.data());
  o = fast.EscapeInto(data + cut, n - cut, o);
  std::string want;
  for (std::size_t i = 0; i < n; ++i) slow.Escaped(data[i], want);
  if (static_cast<std::size_t>(o - out.data()) != want.size() || std::memcmp(out.data(), want.data(), want.size()) != 0)
    std::abort();
  if (fast.lastSent() != slow.lastSent()) std::abort();

  std::string wire;
  zmodem::Encoder enc;
  enc.escapeControls = controls;
  enc.Subpacket(data, n, zmodem::kZcrcw, true, wire);
  wire += wire;  // a second one right behind: the decoder stops at the end
  PieceLine line(wire, piece);
  Quiet quiet;
  zmodem::Wire w(line, quiet);
  w.rxCrc32 = true;
  std::vector<std::uint8_t> back(n + 1);
  for (int round = 0; round < 2; ++round) {
    std::size_t got = 0;
    if (w.ReceiveSubpacket(back.data(), n, &got) != zmodem::kGotCrcW) std::abort();
    if (got != n || std::memcmp(back.data(), data, n) != 0) std::abort();
  }
  return 0;
}
