// The FERRIX program doing Zmodem end to end against lrzsz and our CRC-16
// test receiver, through plain, telnet-style and faulty middle-men. Every
// case checks the transfer file FERRIX rewrites.
#include <pty.h>

#include <gtest/gtest.h>

#include <iostream>
#include <set>

#include "harness.h"

namespace vntx::transfer::zmodem {
namespace {

using namespace testing;

// Drives the FERRIX program as a child process and judges it from outside, by its exit status, the
// transfer file it rewrites, its message log and the files that arrive. Every case but the console
// one goes through Run, which writes the request, joins FERRIX and a peer with a relay, waits for
// both and gathers an Outcome. The relay counts bytes and can cut the line, which is how the
// resume cases are made. The console case needs a real terminal, so it starts FERRIX on a
// pseudo-terminal and does without the relay.
const std::string kFerrix = std::string(VNTX_BIN_DIR) + "/FERRIX";
const std::string kZm16 = std::string(VNTX_BIN_DIR) + "/zm16recv";
// The frame's middle-man: telnet (-t) and line faults (-r, -n, -s, -k).
const std::string kLineMm = std::string(VNTX_BIN_DIR) + "/../tools/linemm";

// Every first part of a message the Zmodem engine may show.
const std::set<std::string> kZmodemMessages = {
    "Synchronizing with sender", "Receiving file", "Session completed", "Identical file, skipped ",
    "Resumed file transfer.", "Received ", "Synchronizing with receiver", "Resuming from ", "Sending file",
    "Waiting for receiver to acknowledge end of file.", "Sent ", "Receiver requested to skip ",
    "Receiver requested to abort session", "Transfer cancelled from console", "Header CRC error",
    "Header data timeout", "Data CRC error", "Long data packet", "Not enough disk space. Session aborted.",
    "Unable to open ", "Unable to position file pointer.", "Unable to create ", "File is a device, skipped ",
    "Unable to write to disk.", "Bad pos: ", "Timeout", "Transfer cancelled",
    "Nonsense end of file received, ignored.", "File seek error", "Resending from ",
    "Transfer aborted due to too many errors.", "File too large, skipped ", "Refused file name"};

// Checks each logged message ("I first|second" or "E first|second").
void ExpectKnownMessages(const std::string& log) {
  // Walks the log line by line. A line must hold at least its two-character prefix, as substr(2)
  // throws on anything shorter.
  std::size_t pos = 0;
  while (pos < log.size()) {
    const std::size_t end = log.find('\n', pos);
    const std::string line = log.substr(pos, end - pos);
    // A last line without a newline ends the loop here, as find then gives npos and pos jumps to
    // the end.
    pos = end == std::string::npos ? log.size() : end + 1;
    // For "I Sent |x" the bar is at 7, so five characters from 2 on give "Sent ", blank included;
    // the set's entries keep their trailing blanks for this reason.
    const std::string first = line.substr(2, line.find('|') - 2);
    // "Efficiency " is accepted as a prefix, whatever follows it; the other messages must match
    // their whole first part.
    EXPECT_TRUE(kZmodemMessages.count(first) || first.rfind("Efficiency ", 0) == 0) << line;
  }
}

// What sits between FERRIX (a) and the peer (b); `telnet` makes FERRIX
// speak telnet on its line.
struct Middle {
  Relay::Options options;
  bool telnet = false;
};

class FerrixZmodem : public ::testing::Test {
 protected:
  void SetUp() override {
    // GTEST_SKIP returns from SetUp and keeps the test body from running, so a machine without sz
    // and rz reports a skip and no failure.
    if (system("command -v sz >/dev/null && command -v rz >/dev/null") != 0) GTEST_SKIP() << "lrzsz missing";
    fs::create_directories(work.path());
  }

  // Gives the full path, which a download request and its result line both carry. The seed fixes
  // the time stamp as well as the contents: seed 3 gives 1650000006, and the step of 2 keeps
  // stamps even for DOS times.
  std::string Make(const std::string& name, std::size_t size, unsigned seed) {
    WriteFile(src / name, RandomBytes(size, seed));
    SetMtime(src / name, 1650000000 + 2 * static_cast<std::time_t>(seed));
    return src / name;
  }

  struct Outcome {
    int ferrixExit = -1;
    int peerExit = -1;
    std::string result;    // the rewritten transfer file
    std::string messages;  // what the status window showed
    // Counted by the relay as bytes on the line, so framing, escapes and repeats are included.
    std::uint64_t toPeer = 0, fromPeer = 0;
  };

  // Runs FERRIX with `request` against `peer` (run in `peerDir`).
  Outcome Run(const std::string& request, const std::vector<std::string>& peer, const std::string& peerDir,
              Middle middle = Middle()) {
    // The request goes in under the name the result is read from later, so a FERRIX that never
    // rewrote the file would hand the request back as its result.
    WriteFile(work / "VNTXFILE.$$$", request);
    std::error_code ec;
    // A case may call Run more than once; without this the messages of an earlier run could be
    // taken for those of the next.
    fs::remove(work / "messages.log", ec);
    SocketPair ferrixSide, peerSide;
    Outcome o;
    {
      // Declared before the children so that it is destroyed after them. FERRIX is side a, so
      // cutAtoB limits what it sends and cutBtoA what it receives.
      Relay relay(ferrixSide.fd[1], peerSide.fd[0], middle.options);
      const std::string port = middle.telnet ? "VNTX_PORT_1=stdio,telnet" : "VNTX_PORT_1=stdio";
      Child ferrix({kFerrix}, ferrixSide.fd[0], work.path(), "/dev/null",
                   {port, "VNTX_DRIVE_C=" + drive.path(), "FERRIX_TIME_PERCENT=50",
                    "FERRIX_MESSAGES=" + (work / "messages.log")});
      // Set ZM_PEER_LOG to a file name to keep what the peer writes to stderr.
      Child other(peer, peerSide.fd[1], peerDir, getenv("ZM_PEER_LOG") ? getenv("ZM_PEER_LOG") : "/dev/null");
      // The child has its own copy by now. While ours stayed open the relay would see no end of
      // stream when the child exits. The -1 keeps the SocketPair destructor from closing the
      // number again.
      close(ferrixSide.fd[0]);
      ferrixSide.fd[0] = -1;
      close(peerSide.fd[1]);
      peerSide.fd[1] = -1;
      o.ferrixExit = ferrix.Wait(120);
      // After a cut the peer may sit in its own timeouts, so it is killed first. Its exit status
      // then says nothing, and the cut cases don't check it.
      if (middle.options.cutAtoB != UINT64_MAX || middle.options.cutBtoA != UINT64_MAX) other.Kill();
      o.peerExit = other.Wait(60);
      // Joins the relay thread, so the two counts read next are final.
      relay.Stop();
      o.toPeer = relay.aToB();
      o.fromPeer = relay.bToA();
    }
    o.result = ReadFile(work / "VNTXFILE.$$$");
    o.messages = ReadFile(work / "messages.log");
    ExpectKnownMessages(o.messages);
    return o;
  }

  // Builds a request: four fixed lines, D marking the download, then one path a line. Upload
  // differs in the U and in naming a single target directory.
  static std::string Download(const std::vector<std::string>& paths) {
    std::string r = "38400\r\n1\r\nD\r\nZ\r\n";
    for (const auto& p : paths) r += p + "\r\n";
    return r;
  }
  static std::string Upload(const std::string& dir) { return "38400\r\n1\r\nU\r\nZ\r\n" + dir + "\r\n"; }

  // "C:\UPLOAD\" of the requests is the directory UPLOAD on drive C.
  std::string UploadDir() {
    // VNTX_DRIVE_C points FERRIX at the drive directory, so this has to exist there before Run.
    fs::create_directories(drive / "UPLOAD");
    return drive / "UPLOAD";
  }

  static bool SameFiles(const std::string& a, const std::string& b) {
    // ReadFile gives an empty string for a missing file, so without the exists check a lost file
    // would pass as equal to an empty one.
    return fs::exists(b) && ReadFile(a) == ReadFile(b);
  }

  // Checks the result of an upload: the lines, then "TIME: " and a number.
  static void ExpectUploadResult(const std::string& result, const std::string& lines) {
    // An empty `lines` matches here at once; the next check then demands that "TIME: " comes
    // first, which proves no file was reported. A failed ASSERT leaves only this helper, and the
    // calling test goes on.
    ASSERT_EQ(result.substr(0, lines.size()), lines) << result;
    const std::string rest = result.substr(lines.size());
    ASSERT_EQ(rest.rfind("TIME: ", 0), 0u) << result;
    EXPECT_EQ(rest.substr(rest.size() - 2), "\r\n");
    // Position 6 is just past "TIME: ". In "TIME: 12\r\n" the first non-digit is at 8, which is
    // the length 10 less the CR LF, so nothing but digits may stand between.
    EXPECT_EQ(rest.find_first_not_of("0123456789", 6), rest.size() - 2) << result;
  }

  // The request, result and log live in work, files to send in src, what rz and the test receiver
  // store in dst, and FERRIX's drive C in drive.
  TempDir work, src, dst, drive;
};

TEST_F(FerrixZmodem, DownloadBatchToRz) {
  // An empty file, one of exactly two kilobytes and one of odd length, to cover the ways a file
  // can end.
  const std::string a = Make("empty.dat", 0, 1), b = Make("k2.bin", 2048, 2), c = Make("odd.bin", 123457, 3);
  const Outcome o = Run(Download({a, b, c}), {"rz", "-q"}, dst.path());
  EXPECT_EQ(o.ferrixExit, 0);
  EXPECT_EQ(o.peerExit, 0);
  EXPECT_EQ(o.result, a + ",0\r\n" + b + ",2048\r\n" + c + ",123457\r\n");
  for (const char* n : {"empty.dat", "k2.bin", "odd.bin"}) {
    EXPECT_TRUE(SameFiles(src / n, dst / n)) << n;
    EXPECT_EQ(Mtime(dst / n), Mtime(src / n));
  }
}

TEST_F(FerrixZmodem, DownloadWhereTheReceiverSkipsTheSecondOfThree) {
  const std::string a = Make("one.bin", 3000, 4), b = Make("two.bin", 3000, 5), c = Make("three.bin", 3000, 6);
  // rz without options leaves an existing file alone and asks for the next one. The skipped file
  // gets no line in the result, while the third must still go through.
  WriteFile(dst / "two.bin", "already here");
  const Outcome o = Run(Download({a, b, c}), {"rz", "-q"}, dst.path());
  EXPECT_EQ(o.result, a + ",3000\r\n" + c + ",3000\r\n");
  EXPECT_EQ(ReadFile(dst / "two.bin"), "already here");
  EXPECT_TRUE(SameFiles(c, dst / "three.bin"));
}

TEST_F(FerrixZmodem, DownloadToAReceiverWithoutCrc32) {
  const std::string a = Make("k4.bin", 4096, 7), b = Make("odd.bin", 70001, 8);
  const Outcome o = Run(Download({a, b}), {kZm16, dst.path()}, dst.path());
  EXPECT_EQ(o.peerExit, 0) << "3: a 32-bit CRC was sent";
  EXPECT_EQ(o.result, a + ",4096\r\n" + b + ",70001\r\n");
  // The test receiver stores names with capitals, so the lookup has to use them on a
  // case-sensitive file system.
  EXPECT_TRUE(SameFiles(a, dst / "K4.Bin"));
  EXPECT_TRUE(SameFiles(b, dst / "Odd.Bin"));
}

TEST_F(FerrixZmodem, UploadBatchFromSzIntoADosDirectory) {
  const std::string up = UploadDir();
  Make("read.me", 1024 * 3, 9);
  Make("empty", 0, 10);
  Make("data.bin", 99999, 11);
  // The directory is asked for in lower case, exists as UPLOAD and is reported as "Upload": it
  // must be found whatever its case, and names come back capitalised.
  const Outcome o = Run(Upload("c:\\upload\\"), {"sz", "-q", "read.me", "empty", "data.bin"}, src.path());
  EXPECT_EQ(o.peerExit, 0);
  ExpectUploadResult(o.result, "C:\\Upload\\Read.Me,3072\r\nC:\\Upload\\Empty,0\r\nC:\\Upload\\Data.Bin,99999\r\n");
  EXPECT_TRUE(SameFiles(src / "read.me", up + "/Read.Me"));
  EXPECT_TRUE(SameFiles(src / "empty", up + "/Empty"));
  EXPECT_TRUE(SameFiles(src / "data.bin", up + "/Data.Bin"));
  EXPECT_EQ(Mtime(up + "/Data.Bin"), Mtime(src / "data.bin"));
}

TEST_F(FerrixZmodem, PeerOptionsBothWays) {
  // sz: 16-bit CRCs only, 8 KB subpackets, everything escaped with a ZSINIT;
  // rz: everything escaped.
  const std::string up = UploadDir();
  Make("opt.bin", 50000, 21);
  for (const char* opt : {"-o", "-8", "-e"}) {
    SCOPED_TRACE(opt);
    std::error_code ec;
    // Takes away the copy of the round before; otherwise the same file would be skipped as
    // identical and no line reported.
    fs::remove(up + "/Opt.Bin", ec);
    const Outcome o = Run(Upload("C:\\UPLOAD\\"), {"sz", "-q", opt, "opt.bin"}, src.path());
    ExpectUploadResult(o.result, "C:\\Upload\\Opt.Bin,50000\r\n");
    EXPECT_TRUE(SameFiles(src / "opt.bin", up + "/Opt.Bin"));
  }
  const Outcome o = Run(Download({src / "opt.bin"}), {"rz", "-q", "-e"}, dst.path());
  EXPECT_EQ(o.result, src / "opt.bin" + ",50000\r\n");
  EXPECT_TRUE(SameFiles(src / "opt.bin", dst / "opt.bin"));
}

TEST_F(FerrixZmodem, UploadSkipsAFileWeHave) {
  const std::string up = UploadDir();
  Make("have.bin", 5000, 12);
  Make("new.bin", 6000, 13);
  fs::copy_file(src / "have.bin", up + "/Have.Bin");
  // copy_file leaves a new time stamp on the copy, so the source's is put on it to make the two
  // agree in time as well as size.
  SetMtime(up + "/Have.Bin", Mtime(src / "have.bin"));
  const Outcome o = Run(Upload("C:\\UPLOAD\\"), {"sz", "-q", "have.bin", "new.bin"}, src.path());
  ExpectUploadResult(o.result, "C:\\Upload\\New.Bin,6000\r\n");
  EXPECT_TRUE(SameFiles(src / "new.bin", up + "/New.Bin"));
}

TEST_F(FerrixZmodem, UploadCutHalfWayThenResumed) {
  const std::string up = UploadDir();
  const std::size_t size = 2 << 20;
  Make("big.bin", size, 14);
  Middle cut;
  // The line drops once 1048576 of the 2097152 bytes have come from sz. Framing takes its share,
  // so a bit less of the file has arrived.
  cut.options.cutBtoA = size / 2;
  const Outcome first = Run(Upload("C:\\UPLOAD\\"), {"sz", "-q", "big.bin"}, src.path(), cut);
  // A file that did not complete gets no line, only the time, yet its part stays on the disk for
  // the second run.
  ExpectUploadResult(first.result, "");
  const auto part = fs::file_size(up + "/Big.Bin");
  ASSERT_GT(part, 0u);
  ASSERT_LT(part, size);
  const Outcome second = Run(Upload("C:\\UPLOAD\\"), {"sz", "-q", "big.bin"}, src.path());
  ExpectUploadResult(second.result, "C:\\Upload\\Big.Bin," + std::to_string(size) + "\r\n");
  EXPECT_TRUE(SameFiles(src / "big.bin", up + "/Big.Bin"));
  // Shows that the second run sent only the rest, with a twentieth of the size allowed for framing
  // and escapes. With 1000000 bytes kept the limit is 1202009, well below a full resend.
  EXPECT_LT(second.fromPeer, size - part + size / 20);
}

TEST_F(FerrixZmodem, DownloadCutHalfWayThenResumedByRz) {
  const std::size_t size = 2 << 20;
  const std::string a = Make("big.bin", size, 15);
  Middle cut;
  cut.options.cutAtoB = size / 2;
  // Here rz holds the partial file, and its -r makes it offer to resume in the second run.
  const Outcome first = Run(Download({a}), {"rz", "-q", "-r"}, dst.path(), cut);
  EXPECT_EQ(first.result, "");
  const auto part = fs::file_size(dst / "big.bin");
  ASSERT_GT(part, 0u);
  const Outcome second = Run(Download({a}), {"rz", "-q", "-r"}, dst.path());
  EXPECT_EQ(second.result, a + "," + std::to_string(size) + "\r\n");
  EXPECT_TRUE(SameFiles(a, dst / "big.bin"));
  EXPECT_LT(second.toPeer, size - part + size / 20);
}

TEST_F(FerrixZmodem, TelnetMiddleManBothWays) {
  // Plenty of FFh, which telnet doubles.
  std::string data = RandomBytes(200000, 16);
  // Sets 40000 of the 200000 bytes, on top of those that are FFh by chance.
  for (std::size_t i = 0; i < data.size(); i += 5) data[i] = '\xFF';
  WriteFile(src / "t1.bin", data);
  Middle telnet;
  telnet.telnet = true;
  // Both ends must speak telnet: linemm translates for the program after "--", and the flag in
  // `telnet` switches FERRIX's port over.
  Outcome o = Run(Download({src / "t1.bin"}), {kLineMm, "-t", "--", "rz", "-q"}, dst.path(), telnet);
  EXPECT_EQ(o.result, src / "t1.bin" + ",200000\r\n");
  EXPECT_TRUE(SameFiles(src / "t1.bin", dst / "t1.bin"));

  const std::string up = UploadDir();
  o = Run(Upload("C:\\UPLOAD\\"), {kLineMm, "-t", "--", "sz", "-q", "t1.bin"}, src.path(), telnet);
  ExpectUploadResult(o.result, "C:\\Upload\\T1.Bin,200000\r\n");
  EXPECT_TRUE(SameFiles(src / "t1.bin", up + "/T1.Bin"));
}

// FERRIX with a terminal of its own (where the sysop sits) and the line on
// descriptor 3; the terminal's output is read and thrown away.
class PtyFerrix {
 public:
  PtyFerrix(const std::string& dir, int lineFd, std::vector<std::string> env) {
    env.push_back("VNTX_PORT_1=fd:3");
    env.push_back("TERM=xterm");
    // All text and pointer arrays are built before the fork, so the child needs no heap between
    // fork and exec. envp points into the strings of envText, which must not change from here on.
    std::vector<std::string> envText;
    for (char** e = environ; *e; ++e) envText.emplace_back(*e);
    envText.insert(envText.end(), env.begin(), env.end());
    std::vector<char*> envp;
    for (auto& e : envText) envp.push_back(e.data());
    envp.push_back(nullptr);
    char* argv[] = {const_cast<char*>(kFerrix.c_str()), nullptr};
    pid_ = forkpty(&master_, nullptr, nullptr, nullptr);
    if (pid_ == 0) {
      // dup2 onto itself would keep close-on-exec.
      if (lineFd == 3) fcntl(3, F_SETFD, 0);
      else if (dup2(lineFd, 3) < 0) _exit(120);
      // Status 120 means that the line or directory could not be set up and 121 that the program
      // did not start; Wait hands either on to the test.
      if (chdir(dir.c_str()) != 0) _exit(120);
      execve(argv[0], argv, envp.data());
      _exit(121);
    }
    // Without a reader the terminal's buffer would fill and FERRIX would block while drawing. The
    // read fails once the child has gone and the terminal is closed, which ends the thread.
    reader_ = std::thread([this] {
      char buf[4096];
      while (read(master_, buf, sizeof buf) > 0) {
      }
    });
  }
  ~PtyFerrix() {
    // Waits before closing, as the reader thread still uses master_ until FERRIX exits.
    Wait();
    close(master_);
  }
  void Press(const std::string& keys) { (void)!write(master_, keys.data(), keys.size()); }
  // May be called again, as the destructor does: the pid is cleared after the first wait and the
  // kept status returned. There is no time limit. Death by a signal gives plain 128.
  int Wait() {
    if (pid_ > 0) {
      int st = 0;
      waitpid(pid_, &st, 0);
      status_ = WIFEXITED(st) ? WEXITSTATUS(st) : 128;
      pid_ = -1;
    }
    if (reader_.joinable()) reader_.join();
    return status_;
  }

 private:
  pid_t pid_ = -1;
  int master_ = -1;
  int status_ = -1;
  std::thread reader_;
};

TEST_F(FerrixZmodem, EscapeAtTheConsoleCancelsEitherWay) {
  // Forty megabytes, so that plenty is left to send when the key arrives after the first.
  const std::size_t size = 40 << 20;
  const std::string big = Make("big.bin", size, 20);
  const std::string up = UploadDir();
  for (bool upload : {false, true}) {
    SCOPED_TRACE(upload ? "upload" : "download");
    WriteFile(work / "VNTXFILE.$$$", upload ? Upload("C:\\UPLOAD\\") : Download({big}));
    std::error_code ec;
    fs::remove(work / "messages.log", ec);
    // The file on the receiving side: FERRIX stores it capitalised, rz under the name sent.
    const std::string growing = upload ? up + "/Big.Bin" : dst / "big.bin";
    SocketPair sp;
    int peerExit;
    {
      PtyFerrix ferrix(work.path(), sp.fd[0],
                       {"VNTX_DRIVE_C=" + drive.path(), "FERRIX_TIME_PERCENT=20",
                        "FERRIX_MESSAGES=" + (work / "messages.log")});
      close(sp.fd[0]);
      sp.fd[0] = -1;
      Child peer(upload ? std::vector<std::string>{"sz", "-q", "big.bin"} : std::vector<std::string>{"rz", "-q"},
                 sp.fd[1], upload ? src.path() : dst.path());
      // ESC once a megabyte has arrived.
      const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
      // The exists test must come first, since file_size reports a missing file as the largest
      // possible number. The time limit ends the wait if the transfer never gets going.
      while ((!fs::exists(growing) || fs::file_size(growing, ec) < (1u << 20)) &&
             std::chrono::steady_clock::now() < limit)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
      ferrix.Press("\x1b");
      // A cancel is a normal end for FERRIX, while the peer has to notice the abort and fail.
      EXPECT_EQ(ferrix.Wait(), 0);
      peerExit = peer.Wait(60);
    }
    const std::string messages = ReadFile(work / "messages.log");
    EXPECT_NE(messages.find("I Transfer cancelled from console|"), std::string::npos) << messages;
    EXPECT_NE(peerExit, 0);
    const std::string result = ReadFile(work / "VNTXFILE.$$$");
    if (upload) {
      // What came stays for a later resume.
      ASSERT_TRUE(fs::exists(growing));
      EXPECT_LT(fs::file_size(growing), size);
      ExpectUploadResult(result, "");
    } else {
      EXPECT_EQ(result, "");
    }
  }
}

// A few faults (flipped, dropped or doubled bytes) in both directions: the
// transfers recover and complete.
class FerrixZmodemFaults : public FerrixZmodem, public ::testing::WithParamInterface<int> {};

TEST_P(FerrixZmodemFaults, RecoverAndComplete) {
  const int seed = GetParam();
  // The seed is handed to linemm so that the three instances meet different faults; whatever
  // follows "--" is the program it runs.
  const std::vector<std::string> mm = {kLineMm, "-s", std::to_string(seed), "-r", "20", "-n", "3", "-k", "600", "--"};
  const std::string a = Make("noisy.bin", 400000, 18), b = Make("k3.bin", 3072, 19);
  std::vector<std::string> peer = mm;
  peer.insert(peer.end(), {"rz", "-q"});
  Outcome o = Run(Download({a, b}), peer, dst.path());
  EXPECT_EQ(o.result, a + ",400000\r\n" + b + ",3072\r\n") << o.messages;
  EXPECT_TRUE(SameFiles(a, dst / "noisy.bin"));
  EXPECT_TRUE(SameFiles(b, dst / "k3.bin"));
  std::cout << "[ faults   ] seed " << seed << ", download:\n" << o.messages;

  const std::string up = UploadDir();
  // Starts again from the bare prefix, as `peer` still ends with the rz command.
  peer = mm;
  peer.insert(peer.end(), {"sz", "-q", "noisy.bin", "k3.bin"});
  o = Run(Upload("C:\\UPLOAD\\"), peer, src.path());
  ExpectUploadResult(o.result, "C:\\Upload\\Noisy.Bin,400000\r\nC:\\Upload\\K3.Bin,3072\r\n");
  EXPECT_TRUE(SameFiles(src / "noisy.bin", up + "/Noisy.Bin")) << o.messages;
  std::cout << "[ faults   ] seed " << seed << ", upload:\n" << o.messages;
}

INSTANTIATE_TEST_SUITE_P(Seeds, FerrixZmodemFaults, ::testing::Values(1, 2, 3));

}  // namespace
}  // namespace vntx::transfer::zmodem
