// FERRIX on a bad line and on a telnet line. A middle-man (linemm) flips,
// drops or doubles a byte now and then: every transfer either completes with
// identical data or fails with the engine's own messages, and a file that
// did not complete is never listed.
#include <gtest/gtest.h>

#include <iostream>
#include <regex>
#include <set>

#include "peer_harness.h"

namespace vntx::transfer::testing {
namespace {

// Runs FERRIX against a real peer with a helper between them that damages the stream or speaks
// telnet, then checks what both sides hold. Each test lays out a bbs and a peer directory, writes
// a request into VNTXFILE.$$$, starts both programs through RunPair and reads the same file back
// as the list of transferred files. The request therefore has to be written before the run, and
// the list is only meaningful after it. The fault cases also check the message log against a fixed
// set of texts.
std::string Ferrix() { return BinDir() + "/FERRIX"; }
std::string LineMm() { return ToolDir() + "/linemm"; }

// Every first part of a message the Xmodem/Ymodem engine may show.
const std::set<std::string> kKnownMessages = {
    "Fetching filename", "Transfer cancelled by remote", "Carrier lost", "Carrier Lost",
    "Transfer cancelled from console", "Fatal timeout", "Bad block complement", "Block number mismatch",
    "CRC error", "CRC Error", "Checksum Error", "Timeout, error #", "Debris, error #", "Disk write error",
    "Transfer completed", "Sending file data", "Unable to open", "File is a device", "Disk read error",
    "Waiting for receiver to acknowledge end of file", "End of file not acknowledged", "Ending batch session",
    "Receiver didn't request header", "Receiver didn't acknowledge header..", "NAK, error #"};

// Whole texts are looked up first; the prefix and the pattern take the messages with a number
// inside. "Timeout (3), error #" is not in the set, for example, and passes only through the
// pattern.
bool KnownMessage(const std::string& first) {
  if (kKnownMessages.count(first)) return true;
  if (first.rfind("Efficiency ", 0) == 0) return true;
  // "NAK (n) error #" and "Timeout (n), error #"
  return std::regex_match(first, std::regex(R"((NAK \(\d+\) error #)|(Timeout \(\d+\), error #))"));
}

struct Listed {
  std::string path;
  std::uint64_t size;
};

// Turns the rewritten transfer file into entries. Lines end in CR LF, an unfinished last line is
// ignored, and the "TIME: " line is passed over because it names no file.
std::vector<Listed> ParseResult(const std::string& text) {
  std::vector<Listed> out;
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t end = text.find("\r\n", pos);
    if (end == std::string::npos) break;
    std::string line = text.substr(pos, end - pos);
    pos = end + 2;
    if (line.rfind("TIME: ", 0) == 0) continue;
    // The last comma splits the line, since a path may hold commas itself: "/a,b.dat,300" gives
    // "/a,b.dat" and 300.
    std::size_t comma = line.rfind(',');
    out.push_back({line.substr(0, comma), std::stoull(line.substr(comma + 1))});
  }
  return out;
}

void CheckMessages(const fs::path& log) {
  std::string text = ReadText(log);
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t end = text.find('\n', pos);
    std::string line = text.substr(pos, end - pos);
    pos = end + 1;
    ASSERT_GE(line.size(), 2u);
    // A log line starts with two characters that are skipped here, and the text up to the bar is
    // the part that must be known. With no bar the count is huge and substr takes the rest of the
    // line.
    std::string first = line.substr(2, line.find('|') - 2);
    EXPECT_TRUE(KnownMessage(first)) << "unexpected message: " << line;
  }
}

struct FaultCase {
  const char* name;
  // Protocol letter, written into the request as it stands.
  char letter;
  bool upload;  // FERRIX receives
  // Seed and rate go to the middle-man as -s and -r.
  int seed;
  int perMillion;
};

class Faults : public ::testing::TestWithParam<FaultCase> {};

TEST_P(Faults, CompleteIdenticalOrFailCleanly) {
  const FaultCase c = GetParam();
  TempDir tmp;
  fs::path bbs = tmp / "bbs", peer = tmp / "peer", up = bbs / "up";
  fs::create_directories(up);
  fs::create_directories(peer);
  const std::vector<std::size_t> sizes = {40000, 3000, 70000};
  std::vector<std::string> names;
  fs::path srcDir = c.upload ? peer : bbs;
  for (std::size_t i = 0; i < sizes.size(); ++i) {
    names.push_back("f" + std::to_string(i) + ".dat");
    WriteText(srcDir / names.back(), RandomBytes(sizes[i], static_cast<unsigned>(100 + i)));
  }
  bool batch = c.letter == 'Y' || c.letter == 'G';
  // All three files exist on disk, but a single-file protocol is asked for the first one only.
  if (!batch) names.resize(1);
  // The peer's own command is appended after "--", so every option of the middle-man has to stand
  // before it.
  std::vector<std::string> mm = {LineMm(), "-s", std::to_string(c.seed), "-r", std::to_string(c.perMillion),
                                 "-n", "3", "-k", "600", "--"};
  Program other{mm, peer.string(), {}};
  // Speed, port, direction and letter, one per line; the paths follow below. The leading
  // std::string makes the letter append as a character.
  std::string req = std::string("19200\n1\n") + (c.upload ? "U\n" : "D\n") + c.letter + "\n";
  if (c.upload) {
    // A batch names a directory, with its closing slash, because the sender supplies the file
    // names. Xmodem carries no name, so the request gives the full target.
    req += batch ? up.string() + "/\n" : (up / "Got.Dat").string() + "\n";
    if (batch) other.argv.insert(other.argv.end(), {"sb", "-q"});
    else other.argv.insert(other.argv.end(), {"sx", "-q", "-k"});
    for (const auto& n : names) other.argv.push_back(n);
  } else {
    for (const auto& n : names) req += (bbs / n).string() + "\n";
    if (c.letter == 'G') other.argv.insert(other.argv.end(), {ToolDir() + "/grecv", "-y"});
    else if (batch) other.argv.insert(other.argv.end(), {"rb", "-q", "-t", "30"});
    else other.argv.insert(other.argv.end(), {"rx", "-q", "-c", "-t", "30", "got.dat"});
  }
  WriteText(bbs / "VNTXFILE.$$$", req);
  fs::path log = tmp / "messages.log";
  Program ferrix{{Ferrix()}, bbs.string(), {"FERRIX_TIME_PERCENT=20", "FERRIX_MESSAGES=" + log.string()}};
  PairResult r = RunPair(ferrix, other, 180);
  ASSERT_FALSE(r.timedOut) << r.ferrixErr;
  // FERRIX has to end with status 0 even when a transfer failed; failure shows in the list and the
  // messages. The peer's status is only printed, as a damaged line may well make it fail.
  EXPECT_EQ(r.ferrixStatus, 0) << r.ferrixErr;
  CheckMessages(log);
  std::cout << "[ faults   ] " << c.name << ": " << ParseResult(ReadText(bbs / "VNTXFILE.$$$")).size() << " of "
            << names.size() << " listed; peer exit " << r.peerStatus << "; messages:\n" << ReadText(log);

  std::vector<Listed> listed = ParseResult(ReadText(bbs / "VNTXFILE.$$$"));
  if (c.upload) {
    // Every listed file is complete and identical; nothing else was left.
    std::set<std::string> seen;
    for (const auto& l : listed) {
      fs::path got = l.path;
      ASSERT_TRUE(fs::exists(got)) << l.path;
      std::string name = got.filename().string();
      std::string data = ReadText(got);
      if (batch) {
        // Received names come back in ProperCase, so F0.Dat is lowered to find its source f0.dat.
        // This works because the source names are all lower case.
        std::string lower = name;
        for (auto& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        EXPECT_EQ(data, ReadText(peer / lower)) << name;
        EXPECT_EQ(l.size, data.size());
      } else {
        std::string want = ReadText(peer / names[0]);
        // Xmodem pads the last block, so only the first want.size() bytes are compared. A file cut
        // short still fails, because its substring is shorter. The listed size is that of the
        // padded file.
        EXPECT_EQ(data.substr(0, want.size()), want);
        EXPECT_EQ(l.size, data.size());
      }
      seen.insert(name);
    }
    // Looks from the other side: whatever lies in the directory must be on the list, so the
    // remains of a failed transfer count as an error.
    for (const auto& e : fs::directory_iterator(up)) {
      EXPECT_TRUE(seen.count(e.path().filename().string())) << "unlisted file left: " << e.path();
    }
  } else {
    // Listed files were sent; a receiver that completed holds identical data.
    for (const auto& l : listed) EXPECT_EQ(l.size, fs::file_size(l.path));
    // Letters X and 1 are left out: their receiver writes got.dat, with padding, so neither the
    // name nor the length matches the source.
    if (r.peerStatus == 0 && c.letter != 'X' && c.letter != '1') {
      for (const auto& n : names) EXPECT_EQ(ReadText(peer / n), ReadText(bbs / n)) << n;
    }
  }
}

// The macro's own name lambda shadows a parameter of ours.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wshadow"
INSTANTIATE_TEST_SUITE_P(Seeds, Faults,
                         ::testing::Values(FaultCase{"YmodemUp", 'Y', true, 7, 150},
                                           FaultCase{"YmodemDown", 'Y', false, 2, 40},
                                           FaultCase{"OneKUp", '1', true, 3, 60},
                                           FaultCase{"XmodemDown", 'X', false, 4, 60},
                                           FaultCase{"YmodemGUp", 'G', true, 5, 40}),
                         [](const ::testing::TestParamInfo<FaultCase>& p) { return std::string(p.param.name); });
#pragma GCC diagnostic pop

// Through a telnet middle-man: FFh doubled on the wire, option commands mixed in.
TEST(Telnet, YmodemBothWaysThroughTelnet) {
  for (bool upload : {true, false}) {
    TempDir tmp;
    fs::path bbs = tmp / "bbs", peer = tmp / "peer";
    fs::create_directories(bbs / "up");
    fs::create_directories(peer);
    // Plenty of FFh bytes.
    std::string data = RandomBytes(300000, 9);
    // Sets 42858 of the 300000 bytes to FFh, the byte telnet uses to introduce a command, so
    // doubling is tested throughout the file.
    for (std::size_t i = 0; i < data.size(); i += 7) data[i] = '\xFF';
    fs::path src = (upload ? peer : bbs) / "tel.bin";
    WriteText(src, data);
    // No seed or rate is given here, so unlike the fault cases the peer has to succeed and the
    // data has to match.
    std::vector<std::string> mm = {LineMm(), "-t", "--"};
    Program other{mm, peer.string(), {}};
    if (upload) {
      WriteText(bbs / "VNTXFILE.$$$", "38400\n1\nU\nY\n" + (bbs / "up").string() + "/\n");
      other.argv.insert(other.argv.end(), {"sb", "-q", "tel.bin"});
    } else {
      WriteText(bbs / "VNTXFILE.$$$", "38400\n1\nD\nY\n" + src.string() + "\n");
      other.argv.insert(other.argv.end(), {"rb", "-q"});
    }
    // The request names port 1, and this setting puts that port on standard input and output with
    // telnet handling.
    Program ferrix{{Ferrix()}, bbs.string(), {"VNTX_PORT_1=stdio,telnet", "FERRIX_TIME_PERCENT=30"}};
    PairResult r = RunPair(ferrix, other);
    ASSERT_FALSE(r.timedOut);
    EXPECT_EQ(r.peerStatus, 0) << r.peerErr;
    fs::path got = upload ? bbs / "up" / "Tel.Bin" : peer / "tel.bin";
    // Comparing inside EXPECT_TRUE keeps 300000 bytes of binary data out of the failure text.
    EXPECT_TRUE(ReadText(got) == data) << "telnet transfer " << (upload ? "up" : "down") << " differs";
  }
}

}  // namespace
}  // namespace vntx::transfer::testing
