// FERRIX from start to end: requests it cannot read, protocols it does not
// know, lines it cannot open, DOS upload paths, partial batches.
#include <gtest/gtest.h>

#include "peer_harness.h"

namespace vntx::transfer::testing {
namespace {

const char* kNotForDos = "This is FRX for filetransfers used in Vantorix\nThere is no reason why to run it from dos\n";

TEST(Start, MissingOrUnreadableRequest) {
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

TEST(Start, UnknownProtocolTransfersNothing) {
  for (const char* letter : {"3", "W"}) {
    TempDir dir;
    WriteText(dir / "a.zip", "data");
    std::string out, err;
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
  EXPECT_FALSE(fs::exists(tmp / "bbs" / "up" / "Two.Bin"));
  EXPECT_NE(ReadText(log).find("E Carrier lost|"), std::string::npos) << ReadText(log);
}

// A download stops at the first path it cannot send; what went is listed.
TEST(Download, StopsAtTheFirstFailure) {
  TempDir tmp;
  fs::create_directories(tmp / "bbs");
  fs::create_directories(tmp / "peer");
  WriteText(tmp / "bbs" / "a.bin", RandomBytes(500, 3));
  WriteText(tmp / "bbs" / "c.bin", RandomBytes(500, 4));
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

}  // namespace
}  // namespace vntx::transfer::testing
