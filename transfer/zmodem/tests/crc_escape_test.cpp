// The fast paths of the wire (folded CRC-32, sixteen-byte escaping) against
// byte-at-a-time definitions written out here.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "script_line.h"
#include "transfer/zmodem/crc.h"
#include "transfer/zmodem/wire.h"

namespace vntx::transfer::zmodem {
namespace {

std::uint32_t BitwiseCrc32(std::uint32_t crc, const std::uint8_t* p, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) {
    crc ^= p[i];
    for (int k = 0; k < 8; ++k) crc = (crc & 1) ? (crc >> 1) ^ 0xEDB88320u : crc >> 1;
  }
  return crc;
}

std::vector<std::uint8_t> RandomBytes(std::size_t n, unsigned seed) {
  std::mt19937 rng(seed);
  std::vector<std::uint8_t> v(n);
  for (auto& b : v) b = static_cast<std::uint8_t>(rng());
  return v;
}

TEST(ZmodemCrc32Fast, EveryShortLengthAtEveryMisalignment) {
  const auto data = RandomBytes(600 + 16, 1);
  for (std::size_t offset : {0u, 1u, 3u, 7u, 8u, 13u}) {
    for (std::size_t len = 0; len + offset <= data.size() && len <= 600; ++len) {
      const std::uint8_t* p = data.data() + offset;
      for (std::uint32_t start : {kCrc32Start, 0u, 0x12345678u}) {
        const std::uint32_t want = BitwiseCrc32(start, p, len);
        ASSERT_EQ(Crc32Update(start, p, len), want) << "len " << len << " offset " << offset;
        ASSERT_EQ(Crc32UpdateTables(start, p, len), want) << "len " << len << " offset " << offset;
      }
    }
  }
}

TEST(ZmodemCrc32Fast, LargeBlocksAndPiecewiseUpdates) {
  const auto data = RandomBytes((1 << 20) + 77, 2);
  for (std::size_t len : {1024u, 8192u, 65536u + 13u, (1u << 20) + 77u}) {
    const std::uint32_t want = BitwiseCrc32(kCrc32Start, data.data(), len);
    EXPECT_EQ(Crc32Update(kCrc32Start, data.data(), len), want) << len;
    // Split anywhere: the register carries over.
    const std::size_t cut = len / 3 + 5;
    EXPECT_EQ(Crc32Update(Crc32Update(kCrc32Start, data.data(), cut), data.data() + cut, len - cut), want) << len;
  }
  // All zeros and all ones are the inputs where a wrong constant cancels least.
  for (std::uint8_t fill : {std::uint8_t{0}, std::uint8_t{0xFF}}) {
    const std::vector<std::uint8_t> flat(4096 + 5, fill);
    EXPECT_EQ(Crc32Update(kCrc32Start, flat.data(), flat.size()),
              BitwiseCrc32(kCrc32Start, flat.data(), flat.size()));
  }
}

// The escape rule byte by byte: the seven always-escaped bytes, every
// control when asked, CR (either parity) after "@" (either parity).
std::string ReferenceEscape(const std::vector<std::uint8_t>& in, bool controls, std::uint8_t& last) {
  std::string out;
  for (std::uint8_t b : in) {
    const bool always = b == 0x10 || b == 0x11 || b == 0x13 || b == 0x18 || b == 0x90 || b == 0x91 || b == 0x93;
    const bool control = controls && (b & 0x60) == 0;
    const bool cr = (b & 0x7F) == 0x0D && (last & 0x7F) == 0x40;
    if (always || control || cr) {
      out.push_back(static_cast<char>(0x18));
      b ^= 0x40;
    }
    out.push_back(static_cast<char>(b));
    last = b;
  }
  return out;
}

std::string FastEscape(Encoder& e, const std::uint8_t* p, std::size_t n) {
  std::string out(2 * n + 16, '\0');
  auto* base = reinterpret_cast<std::uint8_t*>(out.data());
  out.resize(static_cast<std::size_t>(e.EscapeInto(p, n, base) - base));
  return out;
}

// Data where nearly every byte matters to the escaper, and runs of plain
// bytes of every length in between.
std::vector<std::uint8_t> DenseBytes(std::size_t n, unsigned seed) {
  static const std::uint8_t kSpecial[] = {0x10, 0x11, 0x13, 0x18, 0x90, 0x91, 0x93, 0x0D,
                                          0x8D, 0x40, 0xC0, 0x98, 0x00, 0x1F, 0x9F, 0x41};
  std::mt19937 rng(seed);
  std::vector<std::uint8_t> v(n);
  for (auto& b : v) b = (rng() % 4 != 0) ? kSpecial[rng() % 16] : static_cast<std::uint8_t>(rng());
  return v;
}

TEST(ZmodemEscapeFast, MatchesTheRuleOnRandomAndDenseData) {
  for (bool controls : {false, true}) {
    for (unsigned seed = 1; seed <= 8; ++seed) {
      for (const auto& data : {RandomBytes(5000, seed), DenseBytes(3000, seed)}) {
        for (std::uint8_t before : {std::uint8_t{0}, std::uint8_t{0x40}, std::uint8_t{0xC0}}) {
          Encoder e;
          e.escapeControls = controls;
          // The state before the block is the last byte sent.
          std::string sink;
          e.Raw(before, sink);
          std::uint8_t last = before;
          const std::string want = ReferenceEscape(data, controls, last);
          EXPECT_EQ(FastEscape(e, data.data(), data.size()), want) << "seed " << seed << " controls " << controls;
          EXPECT_EQ(e.lastSent(), last);
        }
      }
    }
  }
}

TEST(ZmodemEscapeFast, SplitAtEveryPositionAcrossTwoCalls) {
  for (bool controls : {false, true}) {
    // "@" then CR right at the cut is the case that needs the carried byte.
    auto data = DenseBytes(260, 11);
    data[40] = 0x40;
    data[41] = 0x0D;
    data[90] = 0xC0;
    data[91] = 0x8D;
    // The same across the edge of a 64-byte block.
    data[63] = 0x40;
    data[64] = 0x8D;
    data[127] = 0xC0;
    data[128] = 0x0D;
    std::uint8_t last = 0;
    const std::string want = ReferenceEscape(data, controls, last);
    for (std::size_t cut = 0; cut <= data.size(); ++cut) {
      Encoder e;
      e.escapeControls = controls;
      std::string got = FastEscape(e, data.data(), cut);
      got += FastEscape(e, data.data() + cut, data.size() - cut);
      ASSERT_EQ(got, want) << "cut " << cut << " controls " << controls;
    }
  }
}

TEST(ZmodemEscapeFast, EveryByteAfterEveryByte) {
  for (bool controls : {false, true}) {
    for (int a = 0; a < 256; ++a) {
      // A plain run long enough for the sixteen-byte path, then the pair.
      std::vector<std::uint8_t> data(17, 'x');
      data.push_back(static_cast<std::uint8_t>(a));
      for (int b = 0; b < 256; ++b) data.push_back(static_cast<std::uint8_t>(b)), data.push_back(static_cast<std::uint8_t>(a));
      Encoder e;
      e.escapeControls = controls;
      std::uint8_t last = 0;
      ASSERT_EQ(FastEscape(e, data.data(), data.size()), ReferenceEscape(data, controls, last)) << a;
    }
  }
}


struct Quiet : Messages {
  std::vector<std::string> lines;
  void Info(std::string_view a, std::string_view) override { lines.emplace_back(a); }
  void Error(std::string_view a, std::string_view) override { lines.emplace_back(a); }
};

// Hands input over at most `chunk` bytes per read, like a line whose
// sender writes in small pieces.
struct ChunkedLine : ScriptLine {
  std::size_t chunk = 1;
  std::size_t PortReadAvailable(std::uint8_t* buf, std::size_t n) override {
    return ScriptLine::PortReadAvailable(buf, std::min(n, chunk));
  }
};

TEST(ZmodemDecodeFast, SubpacketsOfEveryKindSurviveAnyReadSize) {
  SetTimeScalePercentForTests(1);
  std::vector<std::vector<std::uint8_t>> packets;
  for (std::size_t len : {0u, 1u, 63u, 64u, 79u, 80u, 81u, 200u, 1024u, 8192u}) {
    packets.push_back(RandomBytes(len, static_cast<unsigned>(len)));
    packets.push_back(DenseBytes(len, static_cast<unsigned>(len + 1)));
  }
  std::vector<std::uint8_t> zdles(300, 0x18);  // every byte an escape pair
  packets.push_back(zdles);
  for (bool crc32 : {true, false}) {
    Encoder e;
    std::string wire;
    const std::uint8_t ends[] = {kZcrcg, kZcrce, kZcrcq, kZcrcw};
    for (std::size_t i = 0; i < packets.size(); ++i) {
      std::string one;
      e.Subpacket(packets[i].data(), packets[i].size(), ends[i % 4], crc32, one);
      // A plain XON between data bytes is the line's, not data.
      if (one.size() > 100 && static_cast<std::uint8_t>(one[49]) != 0x18) one.insert(50, 1, static_cast<char>(0x11));
      wire += one;
    }
    for (std::size_t chunk : {std::size_t{1}, std::size_t{7}, std::size_t{100}, std::size_t{1000}, std::size_t{1} << 20}) {
      ChunkedLine line;
      line.chunk = chunk;
      line.Feed(wire);
      Quiet msgs;
      Wire w(line, msgs);
      w.rxCrc32 = crc32;
      for (std::size_t i = 0; i < packets.size(); ++i) {
        // Room for exactly the packet: the output limit is tight.
        std::vector<std::uint8_t> buf(packets[i].size() + 1);
        std::size_t n = 0;
        ASSERT_EQ(w.ReceiveSubpacket(buf.data(), packets[i].size(), &n), kGotOr | ends[i % 4])
            << "packet " << i << " chunk " << chunk << " crc32 " << crc32;
        buf.resize(n);
        ASSERT_EQ(buf, packets[i]) << "packet " << i << " chunk " << chunk;
      }
      EXPECT_TRUE(msgs.lines.empty());
    }
  }
  SetTimeScalePercentForTests(100);
}

// Runs dry after every piece: the first read after a piece finds nothing,
// the next one finds the following piece. Counts the waits for input.
struct DryLine : ScriptLine {
  std::size_t piece = 1000;
  bool dry = false;
  int waits = 0;
  std::size_t PortReadAvailable(std::uint8_t* buf, std::size_t n) override {
    if (std::exchange(dry, !dry)) return 0;
    return ScriptLine::PortReadAvailable(buf, std::min(n, piece));
  }
  bool PortWaitInput(const Deadline& d) override {
    ++waits;
    return ScriptLine::PortWaitInput(d);
  }
};

TEST(ZmodemInputPacing, OnlyAFastSubpacketWaitsForMoreBeforePolling) {
  SetTimeScalePercentForTests(1);
  const auto data = RandomBytes(6000, 9);
  struct Case {
    std::size_t piece;
    bool polls;  // whether the reads inside the subpacket wait at the line
  };
  // A fast line (pieces of 1000) takes the short pause and finds more; a
  // slow one (pieces of 100) waits at the line at once.
  for (const Case c : {Case{1000, false}, Case{100, true}}) {
    DryLine line;
    line.piece = c.piece;
    Encoder e;
    std::string wire;
    e.Subpacket(data.data(), data.size(), kZcrcw, true, wire);
    line.Feed(wire);
    Quiet msgs;
    Wire w(line, msgs);
    w.rxCrc32 = true;
    std::vector<std::uint8_t> buf(8192);
    std::size_t n = 0;
    ASSERT_EQ(w.ReceiveSubpacket(buf.data(), buf.size(), &n), kGotCrcW) << c.piece;
    buf.resize(n);
    EXPECT_EQ(buf, data);
    EXPECT_EQ(line.waits > 0, c.polls) << c.piece << " waits " << line.waits;
    // After the subpacket an answer is due: a header is waited for at once.
    const int before = line.waits;
    line.Feed("**\x18" "B0100000023be50\r\n");
    EXPECT_EQ(w.ReceiveHeader(), ZRINIT);
    EXPECT_GT(line.waits, before);
  }
  SetTimeScalePercentForTests(100);
}

}  // namespace
}  // namespace vntx::transfer::zmodem
