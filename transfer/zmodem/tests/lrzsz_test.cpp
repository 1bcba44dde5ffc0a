// Our engines against the lrzsz programs sz and rz.
#include <gtest/gtest.h>

#include <future>

#include "harness.h"
#include "transfer/protocols.h"
#include "transfer/zmodem/engine.h"

namespace vntx::transfer::zmodem {
namespace {

using namespace testing;

// Runs the Zmodem engines inside the test process against the real sz and rz, started as children.
// FromSz and ToRz each set up two socket pairs with a relay between, run one whole session and
// return a record of results, messages, shown protocol and byte count. The tests then compare
// those records and the files in src and dst. The relay is also where a test cuts the line or adds
// faults. Stored names tell who received: our side capitalises them, rz keeps them as sent.
class LrzszTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The setting outlives the fixture, so TearDown puts 100 back for later tests. TearDown also
    // runs after a skip, which is why the order of these two lines does no harm.
    SetTimeScalePercentForTests(30);
    if (system("command -v sz >/dev/null && command -v rz >/dev/null") != 0) GTEST_SKIP() << "lrzsz missing";
  }
  void TearDown() override { SetTimeScalePercentForTests(100); }

  // Makes a file in src with a fixed time stamp; returns its name.
  std::string Make(const std::string& name, std::size_t size, unsigned seed) {
    WriteFile(src / name, RandomBytes(size, seed));
    // Even seconds: DOS time stamps have two-second steps.
    SetMtime(src / name, 1650000000 + 2 * static_cast<std::time_t>(seed));
    // The bare name suits both directions: sz runs with src as its directory, and ToRz puts src in
    // front itself.
    return name;
  }

  struct Received {
    bool ok = false;
    int peerExit = 0;
    std::string messages;
    std::string protocolShown;
    std::vector<ReceivedEntry> list;
    std::uint64_t wireBytes = 0;  // sender to us
  };

  // sz (with extra options) sends `names` from src; we receive into dst.
  // cut: the line drops after that many bytes from sz.
  Received FromSz(const std::vector<std::string>& opts, const std::vector<std::string>& names,
                  std::uint64_t cut = UINT64_MAX, Transform toUs = {}) {
    SocketPair ours, theirs;
    std::vector<std::string> argv = {"sz", "-q"};
    argv.insert(argv.end(), opts.begin(), opts.end());
    argv.insert(argv.end(), names.begin(), names.end());
    Received r;
    {
      // We are side a and sz is side b, so the cut and the change both belong to the b to a
      // direction.
      Relay relay(ours.fd[1], theirs.fd[0], Relay::Options{UINT64_MAX, cut, {}, toUs, {}});
      Child child(argv, theirs.fd[1], src.path(), getenv("SZLOG") ? getenv("SZLOG") : "/dev/null");
      // Leaves the child with the only copy of this end, so that its exit shows up in the relay as
      // end of stream.
      close(theirs.fd[1]);
      theirs.fd[1] = -1;
      Side side(ours.fd[0]);
      r.ok = ZmodemReceive(side.session, dst.path() + "/");
      r.messages = side.Messages();
      r.protocolShown = side.screen.Text(13, 28, 39);
      r.list = side.session.received();
      // Our engine is done. The relay sees this end close and shuts both sockets, so an sz still
      // waiting for us gets an end of file and can exit.
      shutdown(ours.fd[0], SHUT_RDWR);
      // After a cut sz could wait out its own timeouts, so its exit status is given up.
      if (cut != UINT64_MAX) child.Kill();
      r.peerExit = child.Wait(60);
      // Ends the relay thread before its count is read.
      relay.Stop();
      r.wireBytes = relay.bToA();
    }
    return r;
  }

  struct Sent {
    // One entry for each file tried, so shorter than `names` when a file before the last failed.
    std::vector<ZmodemSendResult> results;
    int peerExit = 0;
    std::string messages;
    std::string protocolShown;
    std::uint64_t wireBytes = 0;  // us to the receiver
  };

  // We send `names` from src; rz (with options) receives into dst.
  Sent ToRz(const std::vector<std::string>& opts, const std::vector<std::string>& names,
            std::uint64_t cut = UINT64_MAX, KeyPoll keys = {}, Transform toThem = {}) {
    SocketPair ours, theirs;
    std::vector<std::string> argv = {"rz", "-q"};
    argv.insert(argv.end(), opts.begin(), opts.end());
    Sent s;
    {
      Relay relay(ours.fd[1], theirs.fd[0], Relay::Options{cut, UINT64_MAX, toThem, {}, {}});
      Child child(argv, theirs.fd[1], dst.path(), getenv("RZLOG") ? getenv("RZLOG") : "/dev/null");
      close(theirs.fd[1]);
      theirs.fd[1] = -1;
      Side side(ours.fd[0]);
      // Lets a test play the keyboard; the default is an empty poll.
      side.line->SetKeyPoll(keys);
      bool first = true;
      for (const auto& n : names) {
        // All files share one session, and `first` is true only for the file that opens it. A
        // skipped file counts as ok, so only a real failure stops the batch.
        s.results.push_back(ZmodemSend(side.session, src / n, first));
        first = false;
        if (!s.results.back().ok) break;
      }
      // Called after a failure too, so rz is told about the end by the engine before the socket is
      // shut.
      ZmodemEndSession(side.session);
      s.messages = side.Messages();
      s.protocolShown = side.screen.Text(13, 28, 39);
      shutdown(ours.fd[0], SHUT_RDWR);
      if (cut != UINT64_MAX) child.Kill();
      s.peerExit = child.Wait(60);
      relay.Stop();
      s.wireBytes = relay.aToB();
    }
    return s;
  }

  bool Same(const std::string& srcName, const std::string& dstName) {
    // A missing file reads as empty, so the exists check keeps a lost empty.dat from passing. Two
    // names are taken because the receiver may change the capitals.
    return ReadFile(src / srcName) == ReadFile(dst / dstName) && fs::exists(dst / dstName);
  }

  TempDir src, dst;
};

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// ---- sz sends, we receive ------------------------------------------------------

TEST_F(LrzszTest, SzBatchWithEmptyAndWholeKilobyteFiles) {
  struct Case {
    std::vector<std::string> opts;
    std::string shown;
  };
  // The blanks in "Zmodem   " matter: plain "Zmodem" would also be found in "Zmodem/32" and the -o
  // case could not fail.
  const Case cases[] = {
      {{}, "Zmodem/32"},
      {{"-o"}, "Zmodem   "},  // 16-bit CRCs only
      {{"-8"}, "Zmodem/32"},  // 8 KB subpackets
      {{"-e"}, "Zmodem/32"},  // every control character escaped, ZSINIT
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.opts.empty() ? "plain" : c.opts[0]);
    std::error_code ec;
    // Empties dst, or the files of the round before would be skipped as identical.
    for (const auto& e : fs::directory_iterator(dst.path())) fs::remove(e.path(), ec);
    // The sizes cover no data at all, whole numbers of kilobytes, and an end that fills no block:
    // 300001 is 292 kilobytes and 993 bytes.
    const std::vector<std::string> names = {Make("empty.dat", 0, 1), Make("k64.bin", 65536, 2),
                                            Make("odd.bin", 300001, 3), Make("k1.bin", 1024, 4)};
    const Received r = FromSz(c.opts, names);
    EXPECT_TRUE(r.ok) << r.messages;
    EXPECT_EQ(r.peerExit, 0);
    EXPECT_TRUE(Has(r.protocolShown, c.shown)) << r.protocolShown;
    // Must stop the test on a mismatch, as the loop below indexes four entries.
    ASSERT_EQ(r.list.size(), 4u) << r.messages;
    const char* stored[] = {"Empty.Dat", "K64.Bin", "Odd.Bin", "K1.Bin"};
    for (int i = 0; i < 4; ++i) {
      EXPECT_TRUE(Same(names[i], stored[i])) << stored[i];
      EXPECT_EQ(Mtime(dst / stored[i]), Mtime(src / names[i]));
      EXPECT_TRUE(r.list[i].complete);
      EXPECT_EQ(r.list[i].path, dst.path() + "/" + stored[i]);
    }
    EXPECT_TRUE(Has(r.messages, "Session completed"));
  }
}

TEST_F(LrzszTest, SzFileWeHaveIsSkipped) {
  Make("have.bin", 5000, 5);
  fs::copy_file(src / "have.bin", dst / "Have.Bin");
  // The copy has a fresh time stamp after copy_file; with the source's stamp it agrees in size,
  // time and contents.
  SetMtime(dst / "Have.Bin", Mtime(src / "have.bin"));
  Make("new.bin", 7000, 6);
  const Received r = FromSz({}, {"have.bin", "new.bin"});
  // Skipping is a success for the session as a whole, but the skipped file is left out of the
  // received list.
  EXPECT_TRUE(r.ok) << r.messages;
  EXPECT_TRUE(Has(r.messages, "Identical file, skipped  (Have.Bin)")) << r.messages;
  ASSERT_EQ(r.list.size(), 1u);
  EXPECT_EQ(r.list[0].path, dst / "New.Bin");
  EXPECT_TRUE(Same("new.bin", "New.Bin"));
}

TEST_F(LrzszTest, SzCutHalfWayThenResumed) {
  const std::size_t size = 3 << 20;
  Make("big.bin", size, 7);
  // The cut comes after 1572864 of the 3145728 bytes. The part that arrived stays in dst but is
  // not listed, and the next call picks it up there.
  const Received first = FromSz({}, {"big.bin"}, size / 2);
  EXPECT_FALSE(first.ok);
  EXPECT_TRUE(first.list.empty());
  const auto part = fs::file_size(dst / "Big.Bin");
  EXPECT_GT(part, 0u);
  EXPECT_LT(part, size);
  const Received second = FromSz({}, {"big.bin"});
  EXPECT_TRUE(second.ok) << second.messages;
  EXPECT_TRUE(Has(second.messages, "Resumed file transfer.")) << second.messages;
  EXPECT_TRUE(Same("big.bin", "Big.Bin"));
  // Only the rest came over the line (plus framing).
  EXPECT_LT(second.wireBytes, size - part + size / 20);
  ASSERT_EQ(second.list.size(), 1u);
  // The entry gives the size of the whole file, not just of the part that came in this session.
  EXPECT_EQ(second.list[0].size, static_cast<std::int32_t>(size));
}

// ---- we send, rz receives ------------------------------------------------------

TEST_F(LrzszTest, RzBatchPlainAndEscaped) {
  for (const std::string opt : {"", "-e"}) {
    SCOPED_TRACE(opt);
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(dst.path())) fs::remove(e.path(), ec);
    const std::vector<std::string> names = {Make("empty.dat", 0, 11), Make("k8.bin", 8192, 12),
                                            Make("odd.bin", 250003, 13)};
    std::vector<std::string> opts;
    // An empty option is left out, since rz would otherwise get an empty argument.
    if (!opt.empty()) opts.push_back(opt);
    const Sent s = ToRz(opts, names);
    ASSERT_EQ(s.results.size(), 3u) << s.messages;
    for (const auto& r : s.results) EXPECT_TRUE(r.ok && !r.skipped) << s.messages;
    EXPECT_EQ(s.peerExit, 0);
    EXPECT_TRUE(Has(s.protocolShown, "Zmodem/32"));
    for (const auto& n : names) {
      EXPECT_TRUE(Same(n, n)) << n;
      EXPECT_EQ(Mtime(dst / n), Mtime(src / n));
    }
  }
}

TEST_F(LrzszTest, RzSkipsAFileItHas) {
  Make("have.bin", 4000, 21);
  Make("new.bin", 4000, 22);
  WriteFile(dst / "have.bin", "theirs");
  const Sent s = ToRz({}, {"have.bin", "new.bin"});
  ASSERT_EQ(s.results.size(), 2u);
  EXPECT_TRUE(s.results[0].ok && s.results[0].skipped);
  EXPECT_TRUE(s.results[1].ok && !s.results[1].skipped) << s.messages;
  EXPECT_TRUE(Has(s.messages, "Receiver requested to skip  have.bin")) << s.messages;
  EXPECT_EQ(ReadFile(dst / "have.bin"), "theirs");
  EXPECT_TRUE(Same("new.bin", "new.bin"));
}

TEST_F(LrzszTest, RzWithCrcErrorsMakesUsResend) {
  Make("noisy.bin", 400000, 31);
  const Sent s = ToRz({"--errors", "50000"}, {"noisy.bin"});
  ASSERT_EQ(s.results.size(), 1u);
  EXPECT_TRUE(s.results[0].ok) << s.messages;
  // The requests to go back come while streaming ("Resending from") or,
  // when the whole file is already on its way, after the end of file.
  const std::string eof = "Waiting for receiver to acknowledge end of file.";
  // Looks for the message a second time, one character past the first hit. If there is no first
  // hit, npos + 1 wraps to 0 and the search still finds nothing.
  const bool eofAgain = s.messages.find(eof, s.messages.find(eof) + 1) != std::string::npos;
  EXPECT_TRUE(Has(s.messages, "Resending from") || eofAgain) << s.messages;
  EXPECT_TRUE(Same("noisy.bin", "noisy.bin"));
}

TEST_F(LrzszTest, NoisyLineBothWays) {
  Make("noisy.bin", 600000, 61);
  // Four faults at most: bytes 97003 and 194006 are changed, 250007 is lost and 291009 changed.
  // After that the line is clear, so the transfer can finish.
  const Sent s = ToRz({}, {"noisy.bin"}, UINT64_MAX, {}, LineFaults(97003, 250007));
  ASSERT_EQ(s.results.size(), 1u);
  EXPECT_TRUE(s.results[0].ok) << s.messages;
  EXPECT_TRUE(Same("noisy.bin", "noisy.bin"));
  std::error_code ec;
  fs::remove(dst / "noisy.bin", ec);
  // A new LineFaults has counters of its own, so this direction meets all its faults again.
  const Received r = FromSz({}, {"noisy.bin"}, UINT64_MAX, LineFaults(97003, 250007));
  EXPECT_TRUE(r.ok) << r.messages;
  EXPECT_TRUE(Same("noisy.bin", "Noisy.Bin"));
}

TEST_F(LrzszTest, RzCutHalfWayThenResumed) {
  const std::size_t size = 3 << 20;
  Make("big.bin", size, 41);
  // With -r rz keeps the part it has and asks to go on from there in the second call.
  const Sent first = ToRz({"-r"}, {"big.bin"}, size / 2);
  ASSERT_EQ(first.results.size(), 1u);
  EXPECT_FALSE(first.results[0].ok) << first.messages;
  const auto part = fs::file_size(dst / "big.bin");
  ASSERT_GT(part, 0u);
  const Sent second = ToRz({"-r"}, {"big.bin"});
  ASSERT_EQ(second.results.size(), 1u);
  EXPECT_TRUE(second.results[0].ok) << second.messages;
  EXPECT_TRUE(Has(second.messages, "Resuming from")) << second.messages;
  EXPECT_TRUE(Same("big.bin", "big.bin")) << part << " " << fs::file_size(dst / "big.bin") << second.messages;
  // Only the rest went over the line (plus framing).
  EXPECT_LT(second.wireBytes, size - part + size / 20);
}

TEST_F(LrzszTest, ConsoleCancelWhileSending) {
  Make("big.bin", 20 << 20, 51);
  const std::string part = dst / "big.bin";
  bool pressed = false;
  // ESC once a megabyte has arrived.
  auto keys = [&]() -> std::optional<std::uint16_t> {
    std::error_code ec;
    // For a file not yet there file_size gives the largest number and sets ec, so it is the ec
    // test that holds the key back. `pressed` makes sure ESC comes once.
    if (pressed || fs::file_size(part, ec) < (1u << 20) || ec) return std::nullopt;
    pressed = true;
    return 27;
  };
  const Sent s = ToRz({}, {"big.bin"}, UINT64_MAX, keys);
  ASSERT_EQ(s.results.size(), 1u);
  EXPECT_FALSE(s.results[0].ok);
  EXPECT_TRUE(Has(s.messages, "Transfer cancelled from console")) << s.messages;
  // rz must learn of the cancel and not take the short file for a complete one.
  EXPECT_NE(s.peerExit, 0);
}

}  // namespace
}  // namespace vntx::transfer::zmodem
