// FERRIX against real peers: the lrzsz programs (sx, rx, sb, rb), our own
// streaming receiver (grecv) and FERRIX itself, over a socket pair, in both
// directions, comparing the files, their times and the rewritten transfer
// file.
#include <gtest/gtest.h>

#include <regex>

#include "peer_harness.h"

namespace vntx::transfer::testing {
namespace {

// Runs FERRIX as a process against lrzsz, the project's own streaming tools or a second FERRIX,
// and compares what arrives. Each test creates source files on one side, writes a request for
// FERRIX, runs the pair and then checks exit statuses, file contents and the rewritten transfer
// file. Request and result share one file name, so the request must be written first and the
// result read only after the run. Batch files must arrive exactly, while single files arrive
// padded to whole blocks and are checked for that.
const std::vector<std::size_t> kSizes = {0, 1, 127, 128, 129, 1000, 1023, 1024, 1025, 1 << 20};
// An even second: DOS time stamps count in two-second steps.
constexpr time_t kStamp = 1600000000;

std::string Ferrix() { return BinDir() + "/FERRIX"; }

// Writes source files into dir (DOS-sized names, set times); returns the names.
std::vector<std::string> MakeFiles(const fs::path& dir, const std::vector<std::size_t>& sizes) {
  std::vector<std::string> names;
  for (std::size_t i = 0; i < sizes.size(); ++i) {
    // The name is built from the size alone, so a list must not hold the same size twice or one
    // file would overwrite the other.
    std::string name = "s" + std::to_string(sizes[i]) + ".bin";
    WriteText(dir / name, RandomBytes(sizes[i], static_cast<unsigned>(i + 11)));
    // The stamps lie 1000 seconds apart and stay even, so a time given to the wrong file is
    // noticed and DOS rounding changes nothing.
    SetMtime(dir / name, kStamp + static_cast<time_t>(i) * 1000);
    names.push_back(name);
  }
  return names;
}

// FERRIX works in the directory that holds its VNTXFILE.$$$, so the choice of directory selects
// the request it serves.
Program FerrixIn(const fs::path& dir, std::vector<std::string> env = {}) {
  return Program{{Ferrix()}, dir.string(), std::move(env)};
}

// The result lines without the trailing "TIME: n" line, which is checked apart.
std::string WithoutTime(const std::string& result, bool* hadTime) {
  // The time line is expected at the very end. Its value changes from run to run, so only its
  // presence is passed on, through hadTime.
  std::regex time("TIME: [0-9]+\r\n$");
  *hadTime = std::regex_search(result, time);
  return std::regex_replace(result, time, "");
}

// An Xmodem-received file: the data, then padding up to whole blocks.
void ExpectPadded(const std::string& got, const std::string& want, std::size_t maxPad, char pad) {
  ASSERT_GE(got.size(), want.size());
  // 128 is the unit even for the 1K protocols, whose files may end in short blocks.
  EXPECT_EQ(got.size() % 128, 0u);
  // Padding is normally less than one block: 1025 bytes sent with X become 1152, which is 127
  // extra. An empty file may arrive as one whole block of padding, so its limit is one higher.
  EXPECT_LT(got.size() - want.size(), maxPad + (want.empty() ? 1 : 0));
  EXPECT_TRUE(got.compare(0, want.size(), want) == 0) << "data differs";
  for (std::size_t i = want.size(); i < got.size(); ++i) ASSERT_EQ(got[i], pad) << "padding at " << i;
}

::testing::AssertionResult SameFile(const fs::path& got, const fs::path& want) {
  if (!fs::exists(got)) return ::testing::AssertionFailure() << got << " missing";
  std::string a = ReadText(got), b = ReadText(want);
  if (a == b) return ::testing::AssertionSuccess();
  std::size_t i = 0;
  while (i < a.size() && i < b.size() && a[i] == b[i]) ++i;
  // If one file is the beginning of the other, the position reported is the length of the shorter
  // one.
  return ::testing::AssertionFailure() << got << ": " << a.size() << " bytes, want " << b.size()
                                       << ", first difference at " << i;
}

// ---- Ymodem batches ----------------------------------------------------------

struct BatchCase {
  char letter;
  std::vector<std::string> peerArgs;  // before the file names (upload) / alone (download)
  bool ferrixPeer;                    // the other side is FERRIX too
  const char* percent;                // FERRIX timing scale
};

// FERRIX receives a batch. The caller gives the sender's command without file names; they are
// added here in the order the result must list them.
void UploadBatch(char letter, const std::vector<std::string>& sender, const char* percent) {
  Dirs s;
  // The sizes sit on and beside the 128 and 1024 byte block limits, with an empty file and one of
  // 1 MiB at the ends.
  auto names = MakeFiles(s.peer, kSizes);
  fs::create_directories(s.bbs / "up");
  std::string dir = (s.bbs / "up").string() + "/";
  s.Request(std::string("57600\n1\nU\n") + letter + "\n" + dir + "\n");
  Program peer{sender, s.peer.string(), {}};
  for (const auto& n : names) peer.argv.push_back(n);
  PairResult r = RunPair(FerrixIn(s.bbs, {std::string("FERRIX_TIME_PERCENT=") + percent}), peer);
  ASSERT_FALSE(r.timedOut) << r.ferrixErr << r.peerErr;
  EXPECT_EQ(r.ferrixStatus, 0) << r.ferrixErr;
  EXPECT_EQ(r.peerStatus, 0) << r.peerErr;
  std::string want;
  for (std::size_t i = 0; i < names.size(); ++i) {
    // A host upload directory keeps its case; the received name is put in ProperCase.
    std::string proper = "S" + std::to_string(kSizes[i]) + ".Bin";
    // The announced size is expected here, not a padded one, because the batch header tells FERRIX
    // where the data ends.
    want += dir + proper + "," + std::to_string(kSizes[i]) + "\r\n";
    EXPECT_TRUE(SameFile(s.bbs / "up" / proper, s.peer / names[i])) << proper;
    // The time travels in the batch header as well, so the received file must carry the stamp of
    // its source.
    EXPECT_EQ(Mtime(s.bbs / "up" / proper), Mtime(s.peer / names[i])) << proper;
  }
  bool hadTime = false;
  EXPECT_EQ(WithoutTime(s.Result(), &hadTime), want);
  EXPECT_TRUE(hadTime) << s.Result();
}

TEST(Interop, YmodemUploadBatchFromSb) { UploadBatch('Y', {"sb", "-k", "-q"}, "100"); }
TEST(Interop, YmodemGUploadBatchFromSb) { UploadBatch('G', {"sb", "-k", "-q"}, "100"); }

// FERRIX sends a batch. The receiver gets no names on its command line and has to take them from
// the headers.
void DownloadBatch(char letter, const std::vector<std::string>& receiver, const std::vector<std::size_t>& sizes,
                   const char* percent) {
  Dirs s;
  auto names = MakeFiles(s.bbs, sizes);
  std::string req = std::string("57600\n1\nD\n") + letter + "\n";
  std::string want;
  for (const auto& n : names) {
    req += (s.bbs / n).string() + "\n";
    want += (s.bbs / n).string() + "," + std::to_string(fs::file_size(s.bbs / n)) + "\r\n";
  }
  s.Request(req);
  PairResult r = RunPair(FerrixIn(s.bbs, {std::string("FERRIX_TIME_PERCENT=") + percent}),
                         Program{receiver, s.peer.string(), {}});
  ASSERT_FALSE(r.timedOut) << r.ferrixErr << r.peerErr;
  EXPECT_EQ(r.ferrixStatus, 0) << r.ferrixErr;
  EXPECT_EQ(r.peerStatus, 0) << r.peerErr;
  for (const auto& n : names) {
    EXPECT_TRUE(SameFile(s.peer / n, s.bbs / n)) << n;
    EXPECT_EQ(Mtime(s.peer / n), Mtime(s.bbs / n)) << n;
  }
  // Compared whole, without removing anything: the result of a download has no TIME line.
  EXPECT_EQ(s.Result(), want);
}

TEST(Interop, YmodemDownloadBatchToRb) { DownloadBatch('Y', {"rb", "-q"}, kSizes, "30"); }
// One small file at the full time scale, so that the real delays are exercised without making the
// whole batch slow.
TEST(Interop, YmodemDownloadRealTiming) { DownloadBatch('Y', {"rb", "-q"}, {1025}, "100"); }
TEST(Interop, YmodemGDownloadBatchToOwnReceiver) {
  DownloadBatch('G', {ToolDir() + "/grecv", "-y"}, kSizes, "30");
}



// ---- Single files: Xmodem, Xmodem/1K, Xmodem/1K-G --------------------------

struct SingleCase {
  char letter;
  bool upload;  // FERRIX receives
  std::size_t size;
};

// Test names may hold only letters, digits and underscores and must differ, so they are made from
// all three fields: letter 1, upload, 128 bytes gives OneKUp128.
std::string CaseName(const ::testing::TestParamInfo<SingleCase>& info) {
  std::string l = info.param.letter == '1' ? "OneK" : info.param.letter == 'Q' ? "OneKG" : "X";
  return l + (info.param.upload ? "Up" : "Down") + std::to_string(info.param.size);
}

class SingleFile : public ::testing::TestWithParam<SingleCase> {};

TEST_P(SingleFile, TransfersAndLists) {
  const SingleCase c = GetParam();
  Dirs s;
  std::string data = RandomBytes(c.size, static_cast<unsigned>(c.size + 3));
  // The largest block the protocol uses limits the padding that can follow the data.
  std::size_t maxPad = c.letter == 'X' ? 128 : 1024;
  if (c.upload) {
    WriteText(s.peer / "src.bin", data);
    // Xmodem sends no file name, so the request names the target itself.
    std::string target = (s.bbs / "Got.Bin").string();
    s.Request(std::string("2400\n1\nU\n") + c.letter + "\n" + target + "\n");
    Program peer;
    peer.cwd = s.peer.string();
    if (c.letter == 'Q') {
      peer.argv = {ToolDir() + "/gsend", "src.bin"};  // lrzsz does not stream Xmodem
    } else {
      peer.argv = {"sx", "-q"};
      if (c.letter == '1') peer.argv.push_back("-k");
      peer.argv.push_back("src.bin");
    }
    PairResult r = RunPair(FerrixIn(s.bbs, {"FERRIX_TIME_PERCENT=20"}), peer);
    ASSERT_FALSE(r.timedOut) << r.ferrixErr << r.peerErr;
    EXPECT_EQ(r.ferrixStatus, 0) << r.ferrixErr;
    EXPECT_EQ(r.peerStatus, 0) << r.peerErr;
    std::string got = ReadText(target);
    ExpectPadded(got, data, maxPad, 0x1A);
    bool hadTime = false;
    // An upload is listed with the size on disk, padding included, because the protocol never
    // tells the true length.
    EXPECT_EQ(WithoutTime(s.Result(), &hadTime), target + "," + std::to_string(got.size()) + "\r\n");
    EXPECT_TRUE(hadTime);
  } else {
    WriteText(s.bbs / "src.bin", data);
    std::string path = (s.bbs / "src.bin").string();
    s.Request(std::string("2400\n1\nD\n") + c.letter + "\n" + path + "\n");
    Program peer;
    peer.cwd = s.peer.string();
    if (c.letter == 'Q') peer.argv = {ToolDir() + "/grecv", "-q", "got.bin"};
    else peer.argv = {"rx", "-q", "-c", "got.bin"};
    PairResult r = RunPair(FerrixIn(s.bbs, {"FERRIX_TIME_PERCENT=20"}), peer);
    ASSERT_FALSE(r.timedOut) << r.ferrixErr << r.peerErr;
    EXPECT_EQ(r.ferrixStatus, 0) << r.ferrixErr;
    EXPECT_EQ(r.peerStatus, 0) << r.peerErr;
    ExpectPadded(ReadText(s.peer / "got.bin"), data, maxPad, 0x1A);
    // For a download the true size of the source is listed, although the receiver ends up with a
    // padded copy.
    EXPECT_EQ(s.Result(), path + "," + std::to_string(c.size) + "\r\n");
  }
}

// Two letters, two directions and ten sizes give 40 cases; the streaming letter Q adds five sizes
// in both directions, so 50 in all.
std::vector<SingleCase> SingleCases() {
  std::vector<SingleCase> v;
  for (char letter : {'X', '1'})
    for (bool up : {true, false})
      for (std::size_t size : kSizes) v.push_back({letter, up, size});
  for (std::size_t size : {std::size_t{0}, std::size_t{1}, std::size_t{1000}, std::size_t{1025}, std::size_t{1} << 20})
    for (bool up : {true, false}) v.push_back({'Q', up, size});
  return v;
}

INSTANTIATE_TEST_SUITE_P(Sizes, SingleFile, ::testing::ValuesIn(SingleCases()), CaseName);

// A receiver that asks with NAK gets checksum blocks.
TEST(Interop, XmodemDownloadChecksumReceiver) {
  Dirs s;
  std::string data = RandomBytes(1025, 5);
  WriteText(s.bbs / "src.bin", data);
  s.Request("2400\n1\nD\nX\n" + (s.bbs / "src.bin").string() + "\n");
  PairResult r = RunPair(FerrixIn(s.bbs, {"FERRIX_TIME_PERCENT=30"}), Program{{"rx", "-q", "got.bin"}, s.peer.string(), {}});
  ASSERT_FALSE(r.timedOut);
  EXPECT_EQ(r.peerStatus, 0) << r.peerErr;
  // The limit and the padding byte are the same as with CRC blocks; only the check bytes on the
  // line differ.
  ExpectPadded(ReadText(s.peer / "got.bin"), data, 128, 0x1A);
}

// ---- FERRIX to FERRIX ---------------------------------------------------------

// One FERRIX sends, another receives, for every protocol: the receiver
// waits out the sender's pause before the end of file (the streaming
// protocols used to cancel there about half the time), and each side
// lists exactly what the other took. The fault was a race at each end of
// file: the batches meet it three times, the single files in two rounds.
class FerrixToFerrix : public ::testing::TestWithParam<char> {};

TEST_P(FerrixToFerrix, EveryProtocolBothSidesList) {
  const char letter = GetParam();
  const bool batch = letter == 'Y' || letter == 'G' || letter == 'Z';
  // The batch has an empty file in the middle, so one end of file follows another with no data
  // between them.
  const std::vector<std::size_t> sizes = batch ? std::vector<std::size_t>{1000, 0, 70000} : std::vector<std::size_t>{5000};
  for (int round = 0; round < (batch ? 1 : 2); ++round) {
    Dirs s;
    auto names = MakeFiles(s.bbs, sizes);
    std::string req = std::string("38400\n1\nD\n") + letter + "\n", sent;
    for (const auto& n : names) {
      req += (s.bbs / n).string() + "\n";
      // The sender lists its own paths and the true sizes, whatever the protocol does to the data
      // on the way.
      sent += (s.bbs / n).string() + "," + std::to_string(fs::file_size(s.bbs / n)) + "\r\n";
    }
    s.Request(req);
    fs::create_directories(s.peer / "up");
    std::string target = batch ? (s.peer / "up").string() + "/" : (s.peer / "Got.Bin").string();
    // The receiver has its own request in the peer directory, apart from the sender's, so neither
    // side overwrites the other's result.
    WriteText(s.peer / "VNTXFILE.$$$", std::string("38400\n1\nU\n") + letter + "\n" + target + "\n");
    fs::path slog = s.tmp / "send.log", rlog = s.tmp / "recv.log";
    // Each side logs to a file of its own, and both logs are shown when the sender's list is
    // wrong.
    PairResult r = RunPair(FerrixIn(s.bbs, {"FERRIX_TIME_PERCENT=30", "FERRIX_MESSAGES=" + slog.string()}),
                           FerrixIn(s.peer, {"FERRIX_TIME_PERCENT=30", "VNTX_PORT_1=stdio", "FERRIX_MESSAGES=" + rlog.string()}),
                           60);
    ASSERT_FALSE(r.timedOut);
    EXPECT_EQ(s.Result(), sent) << "round " << round << "\nsender:\n" << ReadText(slog) << "receiver:\n" << ReadText(rlog);
    bool hadTime = false;
    std::string received = WithoutTime(ReadText(s.peer / "VNTXFILE.$$$"), &hadTime);
    EXPECT_TRUE(hadTime);
    if (batch) {
      std::string want;
      for (std::size_t i = 0; i < names.size(); ++i) {
        std::string proper = "S" + std::to_string(sizes[i]) + ".Bin";
        // A batch receiver lists its target directory, the name in ProperCase and the exact size,
        // in sending order.
        want += target + proper + "," + std::to_string(sizes[i]) + "\r\n";
        EXPECT_TRUE(SameFile(s.peer / "up" / proper, s.bbs / names[i])) << proper;
      }
      EXPECT_EQ(received, want) << "round " << round;
    } else {
      std::string got = ReadText(target);
      ExpectPadded(got, ReadText(s.bbs / names[0]), letter == 'X' ? 128 : 1024, 0x1A);
      // Here the two lists differ on purpose: the sender gives 5000 bytes, the receiver the padded
      // size it finds on disk.
      EXPECT_EQ(received, target + "," + std::to_string(got.size()) + "\r\n") << "round " << round;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Letters, FerrixToFerrix, ::testing::Values('X', '1', 'Q', 'Y', 'G', 'Z'),
                         [](const ::testing::TestParamInfo<char>& i) {
                           return std::string(i.param == '1' ? "OneK" : std::string(1, i.param));
                         });

// A sender whose header announces more than it sends: the file is not
// listed (and not kept), and the reason is shown.
TEST(Interop, YmodemFileShortOfItsAnnouncedSize) {
  Dirs s;
  WriteText(s.peer / "lie.bin", RandomBytes(1000, 4));
  fs::create_directories(s.bbs / "up");
  std::string dir = (s.bbs / "up").string() + "/";
  s.Request("57600\n1\nU\nG\n" + dir + "\n");
  fs::path log = s.tmp / "log";
  PairResult r = RunPair(FerrixIn(s.bbs, {"FERRIX_TIME_PERCENT=30", "FERRIX_MESSAGES=" + log.string()}),
                         Program{{ToolDir() + "/gsend", "-y", "-a", "500000", "lie.bin"}, s.peer.string(), {}}, 60);
  ASSERT_FALSE(r.timedOut);
  bool hadTime = false;
  // Nothing may be listed, yet the TIME line is still written, so the run itself ended in order.
  EXPECT_EQ(WithoutTime(s.Result(), &hadTime), "");
  EXPECT_TRUE(hadTime);
  EXPECT_FALSE(fs::exists(s.bbs / "up" / "Lie.Bin"));
  // The log shows received against announced bytes. The 1000 bytes arrive padded to whole blocks,
  // hence 1024.
  EXPECT_NE(ReadText(log).find("E File ended short of its announced size|1024/500000"), std::string::npos)
      << ReadText(log);
  // The refusal has to reach the other side too, which shows as a failing exit status.
  EXPECT_NE(r.peerStatus, 0) << "the sender was not told";
}

// The same sender telling the truth is listed with what arrived.
TEST(Interop, YmodemGUploadFromOwnSender) {
  Dirs s;
  WriteText(s.peer / "true.bin", RandomBytes(1000, 4));
  fs::create_directories(s.bbs / "up");
  std::string dir = (s.bbs / "up").string() + "/";
  s.Request("57600\n1\nU\nG\n" + dir + "\n");
  PairResult r = RunPair(FerrixIn(s.bbs, {"FERRIX_TIME_PERCENT=30"}),
                         Program{{ToolDir() + "/gsend", "-y", "true.bin"}, s.peer.string(), {}}, 60);
  ASSERT_FALSE(r.timedOut);
  EXPECT_EQ(r.peerStatus, 0);
  bool hadTime = false;
  // With a correct header the padding is cut off again: 1000 is listed, not 1024, and the file
  // equals its source.
  EXPECT_EQ(WithoutTime(s.Result(), &hadTime), dir + "True.Bin,1000\r\n");
  EXPECT_TRUE(SameFile(s.bbs / "up" / "True.Bin", s.peer / "true.bin"));
}

}  // namespace
}  // namespace vntx::transfer::testing
