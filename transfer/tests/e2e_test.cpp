// FERRIX from start to end: requests it cannot read, protocols it does not
// know, lines it cannot open, DOS upload paths, partial batches.
#include <termios.h>

#include <gtest/gtest.h>

#include "peer_harness.h"

namespace vntx::transfer::testing {
namespace {

const char* kNotForDos = "This is FRX for filetransfers used in Vantorix\nThere is no reason why to run it from dos\n";

TEST(Start, MissingOrUnreadableRequest) {
  // The cast gives the list one element type; a bare nullptr beside string literals would not
  // deduce. Null stands for no request file; the others are an empty file, a bad speed, a request
  // that ends early, a bad port and a speed too long for an integer.
  for (const char* request : {static_cast<const char*>(nullptr), "", "garbage\n", "2400\n", "2400\nx\nU\n",
                              "123456789012345678901234567890\n1\nD\n"}) {
    TempDir dir;
    if (request != nullptr) WriteText(dir / "VNTXFILE.$$$", request);
    std::string out, err;
    EXPECT_EQ(RunFerrixAlone(dir.path(), {}, &out, &err), 0);
    EXPECT_EQ(out, kNotForDos);
    EXPECT_EQ(err, "");
    if (request != nullptr) EXPECT_EQ(ReadText(dir / "VNTXFILE.$$$"), request);  // left as it was
    else EXPECT_FALSE(fs::exists(dir / "VNTXFILE.$$$"));
  }
}

// Letter 3 has a row in the session's protocol table, yet it is expected to transfer nothing, just
// like W, which has none.
TEST(Start, UnknownProtocolTransfersNothing) {
  for (const char* letter : {"3", "W"}) {
    TempDir dir;
    WriteText(dir / "a.zip", "data");
    std::string out, err;
    // The file exists, so the empty result comes from the protocol letter and not from a missing
    // path. The request lines are speed, port, direction, protocol letter, then paths.
    WriteText(dir / "VNTXFILE.$$$", std::string("2400\n1\nD\n") + letter + "\n" + (dir / "a.zip").string() + "\n");
    EXPECT_EQ(RunFerrixAlone(dir.path(), {"VNTX_PORT_1=stdio"}, &out, &err), 0);
    EXPECT_EQ(ReadText(dir / "VNTXFILE.$$$"), "");
    WriteText(dir / "VNTXFILE.$$$", std::string("2400\n1\nU\n") + letter + "\n" + dir.path().string() + "/\n");
    EXPECT_EQ(RunFerrixAlone(dir.path(), {"VNTX_PORT_1=stdio"}, &out, &err), 0);
    EXPECT_EQ(ReadText(dir / "VNTXFILE.$$$"), "TIME: 0\r\n");
  }
}

TEST(Start, LineThatCannotBeOpened) {
  TempDir dir;
  // Two kinds of bad port setting: a device that cannot be opened is reported by port number, an
  // unusable value by the name of its variable. Both runs still exit with 0 and put a result in
  // place of the request.
  WriteText(dir / "VNTXFILE.$$$", "2400\n3\nU\nY\n" + dir.path().string() + "/\n");
  std::string out, err;
  EXPECT_EQ(RunFerrixAlone(dir.path(), {"VNTX_PORT_3=/nonexistent/ttyX"}, &out, &err), 0);
  EXPECT_NE(err.find("port 3"), std::string::npos) << err;
  EXPECT_EQ(ReadText(dir / "VNTXFILE.$$$"), "TIME: 0\r\n");
  WriteText(dir / "VNTXFILE.$$$", "2400\n3\nD\nY\nx\n");
  EXPECT_EQ(RunFerrixAlone(dir.path(), {"VNTX_PORT_3=carrier-pigeon"}, &out, &err), 0);
  EXPECT_NE(err.find("VNTX_PORT_3"), std::string::npos) << err;
  EXPECT_EQ(ReadText(dir / "VNTXFILE.$$$"), "");
}

// A DOS upload directory on a mapped drive: the directory in ProperCase, the
// received name as Ymodem delivers it, the file where the listed path leads.
TEST(Upload, DosDirectoryOnMappedDrive) {
  TempDir tmp;
  fs::create_directories(tmp / "drive" / "BBS" / "UPLOAD");
  fs::create_directories(tmp / "node");
  fs::create_directories(tmp / "peer");
  WriteText(tmp / "peer" / "READ.ME", "hello");
  // The request is in lower case and the directories on disk in upper case, so the drive mapping
  // has to find them regardless of case.
  WriteText(tmp / "node" / "VNTXFILE.$$$", "2400\n1\nU\nY\nc:\\bbs\\upload\\\n");
  std::string drive = "VNTX_DRIVE_C=" + (tmp / "drive").string();
  PairResult r = RunPair(Program{{BinDir() + "/FERRIX"}, (tmp / "node").string(), {drive, "FERRIX_TIME_PERCENT=30"}},
                         Program{{"sb", "-q", "READ.ME"}, (tmp / "peer").string(), {}});
  ASSERT_FALSE(r.timedOut);
  std::string result = ReadText(tmp / "node" / "VNTXFILE.$$$");
  EXPECT_EQ(result.substr(0, result.find("TIME:")), "C:\\Bbs\\Upload\\read.me,5\r\n");
  EXPECT_EQ(ReadText(tmp / "drive" / "BBS" / "UPLOAD" / "read.me"), "hello");
}

// The line goes dead in the middle of the second file: only the first is
// listed, and nothing of the second stays on disk.
TEST(Upload, BatchCutInTheSecondFile) {
  TempDir tmp;
  fs::create_directories(tmp / "bbs" / "up");
  fs::create_directories(tmp / "peer");
  WriteText(tmp / "peer" / "one.bin", RandomBytes(1000, 1));
  // The 60000 given to linemm lies above the 1000 bytes of one.bin and below the 200000 of this
  // file. Keep it between them, or the cut no longer falls in the second file.
  WriteText(tmp / "peer" / "two.bin", RandomBytes(200000, 2));
  WriteText(tmp / "bbs" / "VNTXFILE.$$$", "2400\n1\nU\nY\n" + (tmp / "bbs" / "up").string() + "/\n");
  fs::path log = tmp / "log";
  PairResult r = RunPair(
      Program{{BinDir() + "/FERRIX"}, (tmp / "bbs").string(), {"FERRIX_TIME_PERCENT=30", "FERRIX_MESSAGES=" + log.string()}},
      Program{{ToolDir() + "/linemm", "-c", "60000", "--", "sb", "-q", "one.bin", "two.bin"}, (tmp / "peer").string(), {}});
  ASSERT_FALSE(r.timedOut);
  std::string result = ReadText(tmp / "bbs" / "VNTXFILE.$$$");
  EXPECT_EQ(result.substr(0, result.find("TIME:")), (tmp / "bbs" / "up").string() + "/One.Bin,1000\r\n");
  EXPECT_TRUE(fs::exists(tmp / "bbs" / "up" / "One.Bin"));
  // The session offers a resume only for Zmodem, so a partial Ymodem file left here could not be
  // continued.
  EXPECT_FALSE(fs::exists(tmp / "bbs" / "up" / "Two.Bin"));
  EXPECT_NE(ReadText(log).find("E Carrier lost|"), std::string::npos) << ReadText(log);
}

// More files than the received list holds: the 78th is refused by
// cancelling the batch; the 77 that came are listed.
TEST(Upload, MoreFilesThanTheListHolds) {
  TempDir tmp;
  fs::create_directories(tmp / "bbs" / "up");
  fs::create_directories(tmp / "peer");
  Program sb{{"sb", "-q"}, (tmp / "peer").string(), {}};
  // One more than kMaxReceived. The listed path must also stay within kMaxListedPath:
  // /bbs/up/F77.Txt takes 15 of the 72 characters, so a temporary directory longer than 57 would
  // get files refused for the wrong reason.
  for (int i = 1; i <= 78; ++i) {
    std::string name = "f" + std::to_string(i) + ".txt";
    WriteText(tmp / "peer" / name, "file " + std::to_string(i));
    sb.argv.push_back(name);
  }
  WriteText(tmp / "bbs" / "VNTXFILE.$$$", "38400\n1\nU\nY\n" + (tmp / "bbs" / "up").string() + "/\n");
  fs::path log = tmp / "log";
  PairResult r = RunPair(
      Program{{BinDir() + "/FERRIX"}, (tmp / "bbs").string(), {"FERRIX_TIME_PERCENT=30", "FERRIX_MESSAGES=" + log.string()}},
      sb);
  ASSERT_FALSE(r.timedOut);
  std::string result = ReadText(tmp / "bbs" / "VNTXFILE.$$$");
  std::string want;
  // The size is the five characters of "file " plus the digits: 6 bytes for f7.txt, 7 for f77.txt.
  for (int i = 1; i <= 77; ++i) want += (tmp / "bbs" / "up").string() + "/F" + std::to_string(i) + ".Txt," +
                                        std::to_string(5 + std::to_string(i).size()) + "\r\n";
  EXPECT_EQ(result.substr(0, result.find("TIME:")), want);
  EXPECT_FALSE(fs::exists(tmp / "bbs" / "up" / "F78.Txt"));
  EXPECT_NE(ReadText(log).find("E Refused file name|f78.txt"), std::string::npos);
}

// A download stops at the first path it cannot send; what went is listed.
TEST(Download, StopsAtTheFirstFailure) {
  TempDir tmp;
  fs::create_directories(tmp / "bbs");
  fs::create_directories(tmp / "peer");
  WriteText(tmp / "bbs" / "a.bin", RandomBytes(500, 3));
  WriteText(tmp / "bbs" / "c.bin", RandomBytes(500, 4));
  // The middle path is not created, while c.bin is: its absence at the peer shows that the batch
  // stopped there and did not just pass over the bad path.
  std::string a = (tmp / "bbs" / "a.bin").string(), b = (tmp / "bbs" / "missing.bin").string(),
              c = (tmp / "bbs" / "c.bin").string(), longPath = "/" + std::string(80, 'x');
  fs::path log = tmp / "log";
  WriteText(tmp / "bbs" / "VNTXFILE.$$$", "2400\n1\nD\nY\n" + a + "\n" + b + "\n" + c + "\n");
  PairResult r = RunPair(
      Program{{BinDir() + "/FERRIX"}, (tmp / "bbs").string(), {"FERRIX_TIME_PERCENT=30", "FERRIX_MESSAGES=" + log.string()}},
      Program{{"rb", "-q"}, (tmp / "peer").string(), {}});
  ASSERT_FALSE(r.timedOut);
  EXPECT_EQ(ReadText(tmp / "bbs" / "VNTXFILE.$$$"), a + ",500\r\n");
  EXPECT_EQ(ReadText(tmp / "peer" / "a.bin"), ReadText(a));
  EXPECT_FALSE(fs::exists(tmp / "peer" / "c.bin"));
  EXPECT_NE(ReadText(log).find("E Unable to open|"), std::string::npos) << ReadText(log);
  // An overlong path is refused the same way, never cut.
  WriteText(tmp / "bbs" / "VNTXFILE.$$$", "2400\n1\nD\nX\n" + longPath + "\n");
  std::string out, err;
  EXPECT_EQ(RunFerrixAlone(tmp / "bbs", {"VNTX_PORT_1=stdio"}, &out, &err), 0);
  EXPECT_EQ(ReadText(tmp / "bbs" / "VNTXFILE.$$$"), "");
}

// A serial device: here the slave side of a pseudo-terminal, with the peer
// on the master side.
TEST(SerialLine, YmodemOverAPty) {
  TempDir tmp;
  fs::create_directories(tmp / "bbs");
  fs::create_directories(tmp / "peer");
  std::string data = RandomBytes(70000, 8);
  WriteText(tmp / "bbs" / "pty.bin", data);
  // O_NOCTTY keeps the pseudo-terminal from becoming the test process's own controlling terminal.
  int master = posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  ASSERT_EQ(grantpt(master), 0);
  ASSERT_EQ(unlockpt(master), 0);
  std::string slave = ptsname(master);
  termios t {};
  tcgetattr(master, &t);
  // Without raw mode the terminal layer would echo bytes and translate or act on control
  // characters, which ruins binary blocks. On Linux, settings made through the master govern the
  // slave, so this is done before either program starts.
  cfmakeraw(&t);
  tcsetattr(master, TCSANOW, &t);
  WriteText(tmp / "bbs" / "VNTXFILE.$$$", "38400\n2\nD\nY\n" + (tmp / "bbs" / "pty.bin").string() + "\n");
  Program ferrix{{BinDir() + "/FERRIX"}, (tmp / "bbs").string(),
                 {"VNTX_PORT_2=" + slave + ",local", "FERRIX_TIME_PERCENT=30"}};
  int null = open("/dev/null", O_RDWR);
  pid_t fp = Spawn(ferrix, null, (tmp / "ferrix.err").string());
  close(null);
  pid_t pp = Spawn(Program{{"rb", "-q"}, (tmp / "peer").string(), {}}, master, (tmp / "peer.err").string());
  // The slave sees a hang-up only when the last master descriptor is closed, so the test must not
  // keep its own copy open while it waits.
  close(master);
  int st = 0;
  waitpid(pp, &st, 0);
  EXPECT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0) << ReadText(tmp / "peer.err");
  waitpid(fp, &st, 0);
  EXPECT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0) << ReadText(tmp / "ferrix.err");
  // Compared as a plain truth value, so a mismatch does not print 70000 binary bytes.
  EXPECT_TRUE(ReadText(tmp / "peer" / "pty.bin") == data);
  EXPECT_EQ(ReadText(tmp / "bbs" / "VNTXFILE.$$$"), (tmp / "bbs" / "pty.bin").string() + ",70000\r\n");
}

// The caller's line is FERRIX's controlling terminal and the caller hangs
// up in the second file: FERRIX still lists the first.
TEST(SerialLine, HangUpOnTheControllingTerminal) {
  TempDir tmp;
  fs::create_directories(tmp / "bbs" / "up");
  fs::create_directories(tmp / "peer");
  WriteText(tmp / "peer" / "one.bin", RandomBytes(1000, 1));
  WriteText(tmp / "peer" / "two.bin", RandomBytes(300000, 2));
  WriteText(tmp / "bbs" / "VNTXFILE.$$$", "38400\n1\nU\nY\n" + (tmp / "bbs" / "up").string() + "/\n");
  int master = posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  ASSERT_EQ(grantpt(master), 0);
  ASSERT_EQ(unlockpt(master), 0);
  std::string slave = ptsname(master);
  termios t {};
  tcgetattr(master, &t);
  cfmakeraw(&t);
  tcsetattr(master, TCSANOW, &t);
  std::string bbs = (tmp / "bbs").string(), bin = BinDir() + "/FERRIX";
  // Forked by hand because the child has to start its own session before it opens the line.
  pid_t fp = fork();
  if (fp == 0) {
    // A session leader without a controlling terminal acquires the one it opens next without
    // O_NOCTTY, so this has to come before the open.
    setsid();
    int s = open(slave.c_str(), O_RDWR);  // becomes the controlling terminal
    dup2(s, 0);
    dup2(s, 1);
    int devnull = open("/dev/null", O_WRONLY);
    dup2(devnull, 2);
    // This includes the inherited master: if FERRIX held a copy itself, closing the others would
    // not hang up the slave.
    for (int f = 3; f < 256; ++f) close(f);
    if (chdir(bbs.c_str()) != 0) _exit(126);
    setenv("VNTX_PORT_1", "stdio", 1);
    setenv("FERRIX_TIME_PERCENT", "30", 1);
    execl(bin.c_str(), bin.c_str(), static_cast<char*>(nullptr));
    // _exit leaves without running the test program's exit handlers or flushing its buffers a
    // second time from the child.
    _exit(127);
  }
  pid_t pp = Spawn(Program{{ToolDir() + "/linemm", "-c", "60000", "--", "sb", "-q", "one.bin", "two.bin"},
                           (tmp / "peer").string(), {}},
                   master, (tmp / "peer.err").string());
  // From here the peer's side holds the master, and its end hangs up the line.
  close(master);
  int st = 0;
  waitpid(pp, &st, 0);
  waitpid(fp, &st, 0);
  // Losing the controlling terminal raises SIGHUP, whose default action kills the process. A
  // normal exit shows that FERRIX treated it as a cancel and went on to write the result.
  EXPECT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0) << "FERRIX ended by signal " << (WIFSIGNALED(st) ? WTERMSIG(st) : 0);
  std::string result = ReadText(tmp / "bbs" / "VNTXFILE.$$$");
  EXPECT_EQ(result.substr(0, result.find("TIME:")), (tmp / "bbs" / "up").string() + "/One.Bin,1000\r\n");
  EXPECT_FALSE(fs::exists(tmp / "bbs" / "up" / "Two.Bin"));
}

}  // namespace
}  // namespace vntx::transfer::testing
