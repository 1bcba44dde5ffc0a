// The frame around the protocols: conversions, the request and result
// file, received names, the status window and the acceptance of files.
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "transfer/convert.h"
#include "transfer/files.h"
#include "transfer/request.h"
#include "transfer/session.h"
#include "transfer/xymodem_wire.h"

namespace vntx::transfer {
namespace {

namespace fs = std::filesystem;

// Exercises the code around the protocols in-process, with no peer program: conversions, request
// and result text, received names, file access, header blocks, the status window and the
// acceptance of incoming files. The pure functions are driven by tables and literals. The window
// tests share a fixture that puts a line on a socket pair and draws on a cell screen, and the
// acceptance tests add a temporary directory to it. Tests that depend on time put a FakeClock in
// place before they build the Session, so that the session never reads the real timer.
TEST(Convert, ProperCase) {
  struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"C:\\BBS\\UPLOAD\\FILE.ZIP", "C:\\Bbs\\Upload\\File.Zip"},
      {"a1b", "A1B"},
      {"read.me", "Read.Me"},
      {"", ""},
      {"\x8E\x84X", "\x8E\x84x"},  // code-page 437 letters are letters: A-umlaut, a-umlaut, x
      {"\x84\x8E", "\x8E\x84"},
  };
  for (const auto& c : cases) EXPECT_EQ(ProperCase(c.in), c.out) << c.in;
}

TEST(Convert, DosTimeRoundTrip) {
  // 1980-01-01 00:00:00
  EXPECT_EQ(DosToUnixTime(0x00210000u), 315532800u);
  // 2020-09-13 12:26:40 = 1600000000
  std::uint32_t packed = UnixToDosTime(1600000000u);
  // The date half holds the years since 1980 from bit 9, the month from bit 5 and the day below:
  // 40, 9 and 13 give 20480 + 288 + 13 = 20781.
  EXPECT_EQ(packed >> 16, static_cast<std::uint32_t>(((2020 - 1980) << 9) | (9 << 5) | 13));
  // The time half holds hours from bit 11, minutes from bit 5 and seconds halved, so 40 seconds
  // are stored as 20.
  EXPECT_EQ(packed & 0xFFFF, static_cast<std::uint32_t>((12 << 11) | (26 << 5) | 20));
  EXPECT_EQ(DosToUnixTime(packed), 1600000000u);
  // Odd seconds round down to the two-second step; leap days count.
  EXPECT_EQ(DosToUnixTime(UnixToDosTime(951782401u)), 951782400u);  // 2000-02-29 00:00:01
  EXPECT_EQ(DosToUnixTime(UnixToDosTime(100u)), 315532800u);        // before 1980: clamped
}

TEST(Convert, Octal) {
  EXPECT_EQ(OctalText(0), "0");
  EXPECT_EQ(OctalText(8), "10");
  // The largest 32-bit value needs eleven digits: ten for the lower 30 bits and a leading 3 for
  // the top two.
  EXPECT_EQ(OctalText(0xFFFFFFFFu), "37777777777");
  EXPECT_EQ(OctalValue("17"), 15u);
  EXPECT_EQ(OctalValue("1x7"), 15u);  // other characters take no position
  // Neither 9 nor 8 is an octal digit, so nothing is left to count and the value is 0, as for
  // empty text.
  EXPECT_EQ(OctalValue("98"), 0u);
  EXPECT_EQ(OctalValue(""), 0u);
}

TEST(Request, ParsesLinesAndLimits) {
  // Only the leading digits of the speed line count, and lines may end in CR LF here or in a bare
  // LF as in the requests below.
  auto r = ParseRequest("38400 baud\r\n2\r\nD\r\nY\r\nC:\\A.ZIP\r\nC:\\B.ZIP\r\n");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->speed, 38400u);
  EXPECT_EQ(r->port, 2);
  EXPECT_FALSE(r->upload);
  EXPECT_EQ(r->letter, 'Y');
  EXPECT_EQ(r->paths, (std::vector<std::string>{"C:\\A.ZIP", "C:\\B.ZIP"}));

  std::string many = "2400\n1\nD\nX\n";
  // Eighty paths are offered and 76 kept; the surplus is dropped without refusing the whole
  // request.
  for (int i = 0; i < 80; ++i) many += "F" + std::to_string(i) + "\n";
  r = ParseRequest(many);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->paths.size(), 76u);

  r = ParseRequest("115200\n1\nU\nZ\nC:\\UP\\\n");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->speed, 65535u);  // a 16-bit speed: faster lines count as the fastest
  EXPECT_TRUE(r->upload);
  EXPECT_EQ(r->uploadPath, "C:\\UP\\");
  EXPECT_EQ(ParseRequest("2400\n1\nu\n")->upload, false);  // exactly "U" is an upload
  // Three lines are enough for a valid request; a missing protocol line leaves the letter at 0.
  EXPECT_EQ(ParseRequest("2400\n1\nU\n")->letter, 0);
}

TEST(Request, RefusesBadRequests) {
  // Refused are requests with fewer than three lines, a speed or port that does not start with a
  // digit, and numbers far too long. Compare 115200 above: a speed that is merely above 16 bits is
  // lowered to 65535, not refused.
  for (const char* bad : {"", "2400\n", "2400\n1\n", "fast\n1\nU\n", "2400\nCOM1\nU\n",
                          "99999999999999999999\n1\nU\n", "2400\n99999999999\nU\n", "\x01\x02\xFF\n\n\n"}) {
    EXPECT_FALSE(ParseRequest(bad)) << bad;
  }
}

TEST(Request, ReserveArgument) {
  // Whatever gives no usable number falls back to 1. That includes zero and a number that is too
  // large, which is not clamped to some maximum.
  EXPECT_EQ(ParseReserve(nullptr), 1);
  EXPECT_EQ(ParseReserve("0"), 1);
  EXPECT_EQ(ParseReserve("junk"), 1);
  EXPECT_EQ(ParseReserve("99999999999"), 1);
  EXPECT_EQ(ParseReserve("500000"), 500000);
}

TEST(Request, ResultText) {
  // An empty file is listed with size 0, and without a time no TIME line is written. The next case
  // is the reverse: a time alone still gives its line.
  EXPECT_EQ(ResultText({{"C:\\A.ZIP", 10}, {"C:\\B", 0}}, std::nullopt), "C:\\A.ZIP,10\r\nC:\\B,0\r\n");
  EXPECT_EQ(ResultText({}, 7u), "TIME: 7\r\n");
}

// Only the part after the last slash, backslash or drive colon may survive, without leading dots
// and control characters; if nothing remains, the name is refused. The escape sequence case loses
// just its 1Bh byte, and the rest stays as harmless text.
TEST(ReceivedNames, NeverLeaveTheUploadDirectory) {
  struct {
    const char* in;
    const char* out;  // nullptr: refused
  } cases[] = {
      {"file.zip", "file.zip"},
      {"../../etc/passwd", "passwd"},
      {"..\\..\\AUTOEXEC.BAT", "AUTOEXEC.BAT"},
      {"C:\\DOS\\COMMAND.COM", "COMMAND.COM"},
      {"C:EVIL.EXE", "EVIL.EXE"},
      {".profile", "profile"},
      {"...", nullptr},
      {"..", nullptr},
      {".", nullptr},
      {"", nullptr},
      {"dir/", nullptr},
      {"a\x1b[2Jb", "a[2Jb"},
      {"\x01\x02", nullptr},
  };
  for (const auto& c : cases) {
    auto got = SafeReceivedName(c.in);
    if (c.out == nullptr) EXPECT_FALSE(got) << c.in;
    else EXPECT_EQ(got.value_or("<refused>"), c.out) << c.in;
  }
}

TEST(ReceivedNames, UploadPaths) {
  // A DOS directory is put in ProperCase in both calls; the last argument decides only about the
  // file name.
  EXPECT_EQ(UploadPath("c:\\bbs\\upload\\", "READ.ME", true), "C:\\Bbs\\Upload\\Read.Me");
  EXPECT_EQ(UploadPath("c:\\bbs\\upload\\", "read.me", false), "C:\\Bbs\\Upload\\read.me");
  // A host directory keeps its case; only the name is put in ProperCase.
  EXPECT_EQ(UploadPath("/srv/BBS/up/", "read.me", true), "/srv/BBS/up/Read.Me");
  // A directory without its closing slash gets one, so the name cannot run into "up".
  EXPECT_EQ(UploadPath("/srv/up", "x", true), "/srv/up/X");
  EXPECT_EQ(SingleUploadPath("c:\\up\\new.zip"), "C:\\Up\\New.Zip");
  // A single target on a host path is left entirely as requested, file name included, while the
  // DOS path above is converted as a whole.
  EXPECT_EQ(SingleUploadPath("/srv/up/NEW.zip"), "/srv/up/NEW.zip");
}

TEST(ReceivedFiles, NeverWriteThroughALink) {
  std::string tmpl = (fs::temp_directory_path() / "ferrix-links-XXXXXX").string();
  // mkdtemp writes the final name into its argument, so the template must be a modifiable string.
  fs::path dir = mkdtemp(tmpl.data());
  { std::ofstream(dir / "target") << "keep"; }
  fs::create_symlink(dir / "target", dir / "link");
  ReceiveFile f;
  // Creation has to fail before the link is followed: opening it for writing with truncation would
  // already have emptied the target read back below.
  EXPECT_EQ(f.Create((dir / "link").string()), OpenResult::kFailed);
  EXPECT_EQ(f.Create("/dev/null"), OpenResult::kDevice);
  std::ifstream in(dir / "target");
  std::string text;
  in >> text;
  EXPECT_EQ(text, "keep");
  ASSERT_EQ(f.Create((dir / "new").string()), OpenResult::kOk);
  f.Close();
  // A received file must not come out executable.
  EXPECT_EQ(fs::status(dir / "new").permissions() & fs::perms::owner_exec, fs::perms::none);
  fs::remove_all(dir);
}

TEST(SentFiles, ReadAheadKeepsPositionsAcrossSeeks) {
  std::string tmpl = (fs::temp_directory_path() / "ferrix-send-XXXXXX").string();
  fs::path dir = mkdtemp(tmpl.data());
  std::string data(200000, '\0');
  // Adding i / 256 changes the pattern from one 256-byte stretch to the next, so a read displaced
  // by 256 bytes returns visibly different data.
  for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>(i * 7 + i / 256);
  { std::ofstream(dir / "f", std::ios::binary) << data; }
  SendFile f;
  ASSERT_EQ(f.Open((dir / "f").string()), OpenResult::kOk);
  std::vector<std::uint8_t> buf(1024);
  auto readAt = [&](std::uint64_t pos, std::size_t n) {
    EXPECT_TRUE(f.Seek(pos));
    buf.resize(n);
    // A negative result from Read is treated as zero bytes below, so an error shows as a short
    // string and not as an invalid range.
    long got = f.Read(buf.data(), n);
    return std::string(buf.begin(), buf.begin() + std::max(got, 0L));
  };
  // The positions jump forwards and backwards and touch the 64 KiB multiples. From 199999 only one
  // byte is left, and 200000 is the end itself, where both Read and substr give nothing.
  for (std::uint64_t pos : {0ull, 1024ull, 70000ull, 500ull, 65536ull, 199999ull, 131072ull, 200000ull}) {
    EXPECT_EQ(readAt(pos, 1024), data.substr(pos, 1024)) << pos;
  }
  // The last position tried was the end of the file, so the sequential pass has to go back first.
  EXPECT_TRUE(f.Seek(0));
  std::string all;
  for (;;) {
    // buf still has the 1024 bytes set by the last readAt, enough for steps of 1000.
    long n = f.Read(buf.data(), 1000);
    if (n <= 0) break;
    all.append(buf.begin(), buf.begin() + n);
  }
  EXPECT_TRUE(all == data);
  fs::remove_all(dir);
}

// A received file written past several background syncs, then resumed:
// every byte lands where it belongs and both syncs report success.
TEST(ReceivedFiles, SyncedWhileWrittenAndAfterResume) {
  std::string tmpl = (fs::temp_directory_path() / "ferrix-sync-XXXXXX").string();
  fs::path dir = mkdtemp(tmpl.data());
  std::string data(9 << 20, '\0');
  for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>(i * 13 + i / 4096);
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(data.data());
  // 5 MiB is exactly 160 writes of 32768 bytes, so the first loop stops right at the cut and the
  // second part starts there.
  const std::size_t cut = 5 << 20;
  ReceiveFile f;
  ASSERT_EQ(f.Create((dir / "up").string()), OpenResult::kOk);
  for (std::size_t at = 0; at < cut; at += 32768) ASSERT_TRUE(f.Write(bytes + at, 32768));
  EXPECT_TRUE(f.Sync());
  f.Close();
  ASSERT_EQ(f.OpenExisting((dir / "up").string()), OpenResult::kOk);
  // The size of the reopened file is the resume position: 5 MiB are there already, and the
  // remaining 4 MiB go in with one write.
  ASSERT_TRUE(f.Seek(f.Size()));
  ASSERT_TRUE(f.Write(bytes + cut, data.size() - cut));
  EXPECT_TRUE(f.Sync());
  f.Close();
  std::ifstream in(dir / "up", std::ios::binary);
  std::string back((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Compared as a truth value, so a failure does not print 9 MiB.
  EXPECT_TRUE(back == data);
  fs::remove_all(dir);
}

// A sync the system refuses, in the background or at the end, is reported
// at the end: the file must then not be listed.
TEST(ReceivedFiles, RefusedSyncIsReported) {
  int p[2];
  ASSERT_EQ(pipe(p), 0);  // a pipe cannot be synced
  {
    // The inner block ends this object before the next one works on the same descriptor. The
    // second request comes after a sync that may already have failed, and that failure must still
    // reach Finish.
    DataSync background(p[1]);
    background.Request();
    background.Request();
    EXPECT_FALSE(background.Finish());
  }
  DataSync atEnd(p[1]);
  // Without any earlier request, Finish has to do the sync itself and report its failure.
  EXPECT_FALSE(atEnd.Finish());
  DataSync givenUp(p[1]);
  givenUp.Request();
  givenUp.Stop();  // no final sync, nothing left running
  // The test owns the descriptors and closes them only after Finish or Stop has been called on
  // every DataSync that uses them.
  close(p[0]);
  close(p[1]);
  ReceiveFile none;
  // With no file open there is nothing to sync, and that counts as failure too.
  EXPECT_FALSE(none.Sync());
}

// ---- Header blocks ---------------------------------------------------------

std::array<std::uint8_t, 128> Block(const std::string& text) {
  // The array starts as zeros, so a short text is followed by the zero byte that ends a name or
  // field. The text must not exceed 128 bytes.
  std::array<std::uint8_t, 128> b{};
  std::copy(text.begin(), text.end(), b.begin());
  return b;
}

TEST(HeaderBlock, Fields) {
  // The length is given because a plain literal would end at its zero byte: 7 + 1 + 23 = 31. The
  // literal is split so that the digits after \0 are not read as part of an octal escape.
  auto b = Block(std::string("READ.ME\0" "1000 13727410000 100644", 31));
  HeaderInfo h = ParseHeaderBlock(b.data());
  EXPECT_EQ(h.name, "read.me");
  EXPECT_EQ(h.size, 1000);
  ASSERT_TRUE(h.dosTime);
  // The size field is decimal but the time field is octal: 13727410000 is 1600000000 seconds.
  EXPECT_EQ(DosToUnixTime(*h.dosTime), 1600000000u);

  b = Block(std::string("x\0" "12a3 0", 8));
  // The letter inside the size is passed over and the digits around it are joined: "12a3" gives
  // 123.
  EXPECT_EQ(ParseHeaderBlock(b.data()).size, 123);

  b = Block(std::string("x\0" "abc", 5));
  b[126] = 3;
  b[127] = 1;
  h = ParseHeaderBlock(b.data());
  // With no digit in the size field, the last two bytes give a count of 128-byte blocks, low byte
  // first: 3 + 256 * 1 = 259 blocks, or 33152 bytes.
  EXPECT_EQ(h.size, 128 * (256 + 3));
  EXPECT_FALSE(h.dosTime);

  b = Block(std::string("x\0", 2));
  EXPECT_EQ(ParseHeaderBlock(b.data()).size, 0);
  EXPECT_EQ(ParseHeaderBlock(Block("").data()).name, "");  // end of batch
  // At most 13 characters, bit 7 stripped.
  EXPECT_EQ(ParseHeaderBlock(Block("ABCDEFGHIJKLMNOP").data()).name, "abcdefghijklm");
}

TEST(HeaderBlock, OverlongSizeFallsBackToTheBlockCount) {
  // Thirty digits do not fit any size; they must not be added up either.
  auto b = Block(std::string("x\0" "900000000090000000009000000000 0", 34));
  b[126] = 2;
  HeaderInfo h = ParseHeaderBlock(b.data());
  EXPECT_EQ(h.size, 128 * 2);
  // A time field of 0 means that no time was sent, not a date in 1970.
  EXPECT_FALSE(h.dosTime);
}

// ---- Status window ---------------------------------------------------------

struct FakeClock {
  std::uint64_t ms = 5'000'000;
  FakeClock() {
    // The source captures this object, so it must be taken out again before the object is gone;
    // the destructor does that by installing an empty function.
    SetTimerSourceForTests([this] { return ms; });
  }
  ~FakeClock() { SetTimerSourceForTests({}); }
};

struct WindowFixture : ::testing::Test {
  int fd[2];
  std::unique_ptr<Line> line;
  CellScreen screen;
  void SetUp() override {
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, fd), 0);
    line = MakeFdLine(fd[0], fd[0], {});
  }
  void TearDown() override {
    // The line goes first, while the descriptor it was made on is still open.
    line.reset();
    close(fd[0]);
    close(fd[1]);
  }
};

// The frame as code-page 437 text.
std::string Row(const CellScreen& s, int row) { return s.Text(row, 10, 71); }

TEST_F(WindowFixture, FrameLayout) {
  Session s(*line, screen, 2400, 1);
  s.ShowFrame(true);
  // Columns 10 to 71 make 62 characters. The title takes 11 of them here and 9 for Sending, and
  // the rules on either side fill the rest: 1 + 23 + 1 + 11 + 1 + 24 + 1.
  EXPECT_EQ(Row(screen, 8), "\xD5" + std::string(23, '\xCD') + "\xB5 Receiving \xC6" + std::string(24, '\xCD') + "\xB8");
  EXPECT_EQ(Row(screen, 13), "\xB3 Protocol      :" + std::string(44, ' ') + "\xB3");
  EXPECT_EQ(Row(screen, 14), "\xB3 Transfer time :             Bytes expected :               \xB3");
  EXPECT_EQ(Row(screen, 15), "\xB3 Elapsed time  :             Bytes received :               \xB3");
  EXPECT_EQ(Row(screen, 16), "\xB3 Time left     :             Block size     :               \xB3");
  EXPECT_EQ(Row(screen, 12), "\xC3" + std::string(60, '\xC4') + "\xB4");
  EXPECT_EQ(Row(screen, 21), "\xD4" + std::string(60, '\xCD') + "\xBE");
  // At takes the column first and then the row, the other way round from Text.
  EXPECT_EQ(screen.At(10, 8).attr, 0x13);
  s.ShowFrame(false);
  EXPECT_EQ(Row(screen, 8), "\xD5" + std::string(24, '\xCD') + "\xB5 Sending \xC6" + std::string(25, '\xCD') + "\xB8");
  EXPECT_EQ(Row(screen, 15), "\xB3 Elapsed time  :             Bytes sent     :               \xB3");
  EXPECT_EQ(Row(screen, 7), std::string(62, ' '));  // nothing above is touched
}

TEST_F(WindowFixture, FileStartProgressAndTimes) {
  FakeClock clock;
  Session s(*line, screen, 2400, 1);
  s.ShowFrame(true);
  // 100000 bytes at 2400: raw 100000*10/2427 = 412 s; Ymodem 90 % -> 458 s = 7:38.
  std::uint32_t raw = s.RawSeconds(100000, 0);
  EXPECT_EQ(raw, 412u);
  s.ShowFileStart("C:\\Up\\File.Zip", 100000, raw, 0, 1024, 'Y');
  EXPECT_EQ(screen.Text(13, 28, 33), "Ymodem");
  EXPECT_EQ(screen.At(28, 13).attr, 0x1E);
  EXPECT_EQ(screen.Text(11, 12, 25), "C:\\Up\\File.Zip");
  EXPECT_EQ(screen.Text(14, 28, 33), "7:38  ");
  EXPECT_EQ(screen.Text(14, 58, 67), "    100000");
  EXPECT_EQ(screen.Text(15, 58, 67), "         0");
  EXPECT_EQ(screen.Text(16, 58, 67), "      1024");
  clock.ms += 65'000;
  s.ShowProgress(20480, 1024);
  EXPECT_EQ(screen.Text(15, 28, 33), "1:05  ");
  // 458 seconds estimated less 65 elapsed leave 393, which is 6:33.
  EXPECT_EQ(screen.Text(16, 28, 33), "6:33  ");
  EXPECT_EQ(screen.Text(15, 58, 67), "     20480");
  clock.ms += 600'000;  // past the estimate: time left stays at 0
  s.ShowProgress(90000, 128);
  EXPECT_EQ(screen.Text(16, 28, 33), "0:00  ");
  // Unknown size.
  s.ShowFileStart("X", -1, 0, 0, 128, 'X');
  EXPECT_EQ(screen.Text(14, 28, 34), "Unknown");
  EXPECT_EQ(screen.Text(16, 28, 34), "Unknown");
  EXPECT_EQ(screen.Text(14, 58, 67), "   Unknown");
  EXPECT_EQ(screen.Text(11, 12, 12), "X");
  EXPECT_EQ(screen.Text(10, 12, 25), "C:\\Up\\File.Zip");  // scrolled up
  // W is no protocol letter the window has a name for, so the protocol field says Unknown too.
  s.ShowFileStart("Y", 5, 0, 0, 128, 'W');
  EXPECT_EQ(screen.Text(13, 28, 34), "Unknown");
}

TEST_F(WindowFixture, ElapsedTimeLongerThanSixCharactersIsNotWritten) {
  FakeClock clock;
  Session s(*line, screen, 2400, 1);
  s.ShowFrame(true);
  s.ShowFileStart("A", 10, 0, 0, 128, 'X');
  clock.ms += 1000ull * 60 * 1000;  // 1000 minutes: "1000:00"
  s.ShowProgress(1, 128);
  // Seven characters do not fit the six-column field, so the 0:00 drawn at the start of the file
  // stays.
  EXPECT_EQ(screen.Text(15, 28, 33), "0:00  ");
}

TEST_F(WindowFixture, MessagesScrollWithColours) {
  Session s(*line, screen, 2400, 1);
  s.ShowFrame(true);
  s.ShowInfo("Fetching filename");
  s.ShowError("Timeout, error #", "3");
  EXPECT_EQ(screen.Text(19, 12, 28), "Fetching filename");
  EXPECT_EQ(screen.At(12, 19).attr, 0x13);
  EXPECT_EQ(screen.Text(20, 12, 29), "Timeout, error # 3");
  EXPECT_EQ(screen.At(12, 20).attr, 0x1C);
  // The detail has its own colour. The first part fills columns 12 to 27, a blank follows, and the
  // 3 stands in column 29.
  EXPECT_EQ(screen.At(29, 20).attr, 0x17);
  s.ShowInfo("a");
  s.ShowInfo("b");
  EXPECT_EQ(screen.Text(18, 12, 29), "Timeout, error # 3");
  // The newest message is on row 20 and older ones move up. The blanks after the letter prove that
  // the longer text before it was cleared.
  EXPECT_EQ(screen.Text(19, 12, 20), "a        ");
  EXPECT_EQ(screen.Text(20, 12, 20), "b        ");
}

TEST_F(WindowFixture, Efficiency) {
  FakeClock clock;
  Session s(*line, screen, 2400, 1);
  EXPECT_EQ(s.EfficiencyFinish(100000), "");  // no start noted
  s.EfficiencyStart();
  clock.ms += 10'000;
  // 20000 bytes in 10 seconds are 2000 per second; 2400 bits per second carry 240 at ten bits a
  // byte, and 2000 / 240 is 833 percent.
  EXPECT_EQ(s.EfficiencyFinish(20000), "Efficiency 833% (20000 bytes), 2000 Cps.");
  EXPECT_EQ(s.EfficiencyFinish(3072), "");
  s.EfficiencyStart();
  clock.ms += 999;
  // An interval of less than a full second gives no figure at all.
  EXPECT_EQ(s.EfficiencyFinish(100000), "");
}

TEST_F(WindowFixture, RunClockIgnoresTheWallClock) {
  FakeClock clock;
  Session s(*line, screen, 2400, 1);
  clock.ms += 3'600'000;  // an hour, whatever the date did meanwhile
  EXPECT_EQ(s.RunSeconds(), 3600u);
}

// ---- AcceptIncomingFile ----------------------------------------------------

struct AcceptFixture : WindowFixture {
  fs::path dir;
  void SetUp() override {
    // The override hides the base version, so it is called by hand: first here, last in TearDown.
    WindowFixture::SetUp();
    std::string tmpl = (fs::temp_directory_path() / "ferrix-accept-XXXXXX").string();
    dir = mkdtemp(tmpl.data());
  }
  void TearDown() override {
    fs::remove_all(dir);
    WindowFixture::TearDown();
  }
  std::string Existing(const std::string& name, std::size_t size, time_t mtime) {
    fs::path p = dir / name;
    std::ofstream(p) << std::string(size, 'x');
    timespec ts[2];
    ts[0].tv_sec = ts[1].tv_sec = mtime;
    ts[0].tv_nsec = ts[1].tv_nsec = 0;
    // The stream above was a temporary and is closed by now, so no late write can replace the time
    // set here.
    utimensat(AT_FDCWD, p.c_str(), ts, 0);
    return p.string();
  }
};

TEST_F(AcceptFixture, FreeSpace) {
  Session s(*line, screen, 2400, 1);
  AcceptResult r = s.AcceptIncomingFile((dir / "a").string(), std::nullopt, 1000, false);
  EXPECT_FALSE(r.skip);
  EXPECT_EQ(s.received().size(), 1u);
  // 2^60 bytes stand for a size no disk here can hold. The refusal gives its reason in noSpace,
  // and the file does not enter the list.
  r = s.AcceptIncomingFile((dir / "b").string(), std::nullopt, std::int64_t{1} << 60, false);
  EXPECT_TRUE(r.skip);
  EXPECT_TRUE(r.noSpace);
  EXPECT_EQ(s.received().size(), 1u);
  // The last argument is the space to keep free. With a reserve this large even an empty file is
  // refused.
  Session reserved(*line, screen, 2400, std::int64_t{1} << 60);
  EXPECT_TRUE(reserved.AcceptIncomingFile((dir / "c").string(), std::nullopt, 0, false).noSpace);
}

TEST_F(AcceptFixture, ZmodemRulesForExistingFiles) {
  // In UTC local time equals the Unix time, so a conversion through local time cannot shift one
  // side of the comparison.
  setenv("TZ", "UTC", 1);
  tzset();
  Session s(*line, screen, 2400, 1);
  const time_t t = 1600000000;
  std::string shorter = Existing("short", 10, t);
  AcceptResult r = s.AcceptIncomingFile(shorter, static_cast<std::uint32_t>(t), 100, true);
  // Same time and only 10 of 100 bytes present: this is a part of the same file, to be continued.
  EXPECT_TRUE(r.resume);
  EXPECT_FALSE(r.skip);
  std::string same = Existing("same", 100, t);
  // Same time and same size: the file is already here.
  EXPECT_TRUE(s.AcceptIncomingFile(same, static_cast<std::uint32_t>(t), 100, true).skip);
  std::string other = Existing("other", 10, t);
  // Two seconds apart is a full DOS step, so this is another file of the same name and is left
  // alone.
  EXPECT_TRUE(s.AcceptIncomingFile(other, static_cast<std::uint32_t>(t + 2), 100, true).skip);
  std::string longer = Existing("longer", 500, t);
  r = s.AcceptIncomingFile(longer, static_cast<std::uint32_t>(t), 100, true);
  // More bytes than announced cannot be a part, so the file is accepted and received from the
  // start.
  EXPECT_FALSE(r.skip);
  EXPECT_FALSE(r.resume);
  // A kept part carries a DOS stamp, which counts in two-second steps: an
  // odd announced time resumes the part stamped with it.
  std::string odd = Existing("odd", 10, t);
  EXPECT_TRUE(s.AcceptIncomingFile(odd, static_cast<std::uint32_t>(t + 1), 100, true).resume);
  // t + 3 rounds down to t + 2, which no longer matches the part's stamp t.
  EXPECT_TRUE(s.AcceptIncomingFile(odd, static_cast<std::uint32_t>(t + 3), 100, true).skip);
  // Ymodem only looks at the space.
  EXPECT_FALSE(s.AcceptIncomingFile(same, std::nullopt, 100, false).skip);
}

TEST_F(AcceptFixture, ListLimits) {
  Session s(*line, screen, 2400, 1);
  // The list takes 77 received files, and the next one is skipped however small it is.
  for (int i = 0; i < 77; ++i) {
    ASSERT_FALSE(s.AcceptIncomingFile((dir / ("f" + std::to_string(i))).string(), std::nullopt, 1, false).skip);
  }
  EXPECT_TRUE(s.AcceptIncomingFile((dir / "one-too-many").string(), std::nullopt, 1, false).skip);
  EXPECT_EQ(s.received().size(), 77u);
  Session t(*line, screen, 2400, 1);
  std::string longPath = (dir / std::string(80, 'n')).string();
  EXPECT_TRUE(t.AcceptIncomingFile(longPath, std::nullopt, 1, false).skip);
  // Completed entries stay, failed ones go.
  std::string a = (dir / "a").string(), b = (dir / "b").string();
  t.AcceptIncomingFile(a, std::nullopt, 500, false);
  t.AcceptIncomingFile(b, std::nullopt, 1, false);
  int completions = 0;
  t.SetCompletionHook([&] { ++completions; });
  // 500 bytes were announced and 300 arrived; the hook runs for this call and not for the dropped
  // file below.
  t.MarkReceivedComplete(a, 300);
  t.DropReceived(b);
  ASSERT_EQ(t.received().size(), 1u);
  EXPECT_TRUE(t.received()[0].complete);
  EXPECT_EQ(t.received()[0].size, 300);  // what arrived, not what was announced
  EXPECT_EQ(completions, 1);
}

}  // namespace
}  // namespace vntx::transfer

// ---- The window on the console's screen model --------------------------------

#include "platform/headless.h"
#include "platform/screen.h"
#include "transfer/terminal.h"

namespace vntx::transfer {
namespace {

TEST(LocalConsole, WindowOnTheScreenModelAndKeys) {
  auto* term = new HeadlessTerminal;
  // Ownership passes to the installed terminal. The raw pointer is kept only to push keys, and the
  // console must be made after this step.
  InstallTerminal(std::unique_ptr<TerminalBackend>(term));
  auto console = ConsoleOnInstalledTerminal();
  int fd[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, fd), 0);
  {
    // The inner block ends the session and the line before the console whose screen and keys they
    // use.
    auto line = MakeFdLine(fd[0], fd[0], {});
    line->SetKeyPoll(console->keys());
    Session s(*line, console->screen(), 2400, 1);
    s.ShowFrame(false);
    s.ShowError("Carrier lost", "\x1b[2J");  // a control character never reaches the terminal
    // Nine blanks lead to column 10, and every box character takes three bytes in UTF-8, so three
    // of them make 9 + 3 * 3 = 18 bytes.
    EXPECT_EQ(TheScreen().RowText(8).substr(0, 9 + 3 * 3), "         \xE2\x95\x92\xE2\x95\x90\xE2\x95\x90");
    EXPECT_NE(TheScreen().RowText(8).find("\xE2\x95\xA1 Sending \xE2\x95\x9E"), std::string::npos);
    EXPECT_EQ(TheScreen().Get(10, 8).attr, 0x13);
    EXPECT_NE(TheScreen().RowText(20).find("Carrier lost ?[2J"), std::string::npos) << TheScreen().RowText(20);
    EXPECT_EQ(TheScreen().Get(12, 20).attr, 0x1C);
    term->PushKey(key::kEsc);
    // Esc is reported once and used up, so the next check finds nothing.
    EXPECT_TRUE(line->ConsoleCheck());
    EXPECT_FALSE(line->ConsoleCheck());  // no key waiting
    term->PushKey(0x2300);               // Alt-H
    // Alt-H is not reported as a cancel; what shows afterwards is that the line has no carrier.
    EXPECT_FALSE(line->ConsoleCheck());
    EXPECT_FALSE(line->Carrier());
  }
  console.reset();
  close(fd[0]);
  close(fd[1]);
}

}  // namespace
}  // namespace vntx::transfer
