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

#include "transfer/zmodem/crc.h"
#include "transfer/zmodem/fuzz/bytes_line.h"
#include "transfer/zmodem/wire.h"

using namespace vntx::transfer;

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
  zmodem::BytesLine line(reinterpret_cast<const std::uint8_t*>(wire.data()), wire.size(), piece);
  zmodem::NoMessages quiet;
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
