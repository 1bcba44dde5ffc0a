/*
 * Checks the nodelist indexer from its smallest parts up to whole runs of the tool. The first
 * tests feed single lines and version lists to the parsing functions. The scanner tests then write
 * a text to a scratch file, scan it and compare kinds, numbers and offsets, with special care for
 * lines at the edges of the read buffer and against a plain line-by-line reader. The NlMake tests
 * run the program in a scratch directory that stands in for drive C: and decode the files it
 * leaves behind.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <random>

#include "nlindex/nlmake.h"
#include "nlindex/scanner.h"
#include "records/config.h"
#include "testkit.h"

namespace vntx::nl {
// Found by googletest through argument-dependent lookup, so it must stand in KindLine's own
// namespace, outside the unnamed one.
void PrintTo(const KindLine& l, std::ostream* os) {
  *os << "{" << int(l.kind) << "," << l.number << "," << l.offset << "}";
}
namespace {

using testkit::ReadFile;
using testkit::RunTool;
using testkit::ScratchDir;
using testkit::WriteFile;
namespace fs = std::filesystem;

// Only the first characters count: REGIONAL is taken as a Region line, while Regio and Zon are too
// short to match.
TEST(NodelistLines, Kinds) {
  struct Case {
    std::string line;
    std::optional<LineKind> kind;
  } cases[] = {
      {"Zone,2,Europe", LineKind::kZone},  {"ZONE,2", LineKind::kZone},     {"zone,2", LineKind::kZone},
      {"Region,24,x", LineKind::kRegion},  {"REGIONAL,1", LineKind::kRegion}, {"Host,240,x", LineKind::kHost},
      {"host,1", LineKind::kHost},         {"Hub,100,x", std::nullopt},     {",1,node", std::nullopt},
      {";S Zone,1", std::nullopt},         {"Zon", std::nullopt},           {"", std::nullopt},
      {"Pvt,3,x", std::nullopt},           {"Regio,1", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(ClassifyLine(c.line), c.kind) << c.line;
}

// 32767 is the largest number accepted; 32768 gives 0, as does text that is no number. Without a
// second comma the field runs to the end of the line.
TEST(NodelistLines, NumberBetweenFirstAndSecondComma) {
  struct Case {
    std::string line;
    std::int16_t number;
  } cases[] = {
      {"Zone,2,Europe", 2},  {"Host,2433,Net", 2433}, {"Host,32767,x", 32767}, {"Host,32768,x", 0},
      {"Host,-5,x", -5},     {"Host,abc,x", 0},       {"Host,,x", 0},          {"Host", 0},
      {"Host,12", 12},       {"Host, 12 ,x", 12},     {"Host,1x2,y", 0},       {"Region,0024,x", 24},
  };
  for (const auto& c : cases) EXPECT_EQ(SecondFieldNumber(c.line), c.number) << c.line;
}

// The first two rows hold the same files in a different order and must agree. "10" beats "9"
// because numbers are compared, not texts, and Z03 loses in spite of its later year.
TEST(NewestVersion, LaterYearWinsThenHighestNumber) {
  struct Case {
    std::vector<VersionCandidate> files;
    std::string want;
  } cases[] = {
      {{{"014", 1994}, {"021", 1994}, {"007", 1995}}, "007"},
      {{{"007", 1995}, {"014", 1994}, {"021", 1994}}, "007"},
      {{{"014", 1994}, {"021", 1994}, {"007", 1994}}, "021"},
      {{{"365", 2025}, {"Z03", 2026}, {"ZIP", 2027}}, "365"},
      {{{"9", 2000}, {"10", 2000}}, "10"},
      {{}, "0"},
      {{{"A21", 2000}}, "0"},
  };
  for (const auto& c : cases) EXPECT_EQ(NewestExtension(c.files), c.want);
}

std::vector<KindLine> Scan(const std::string& text) {
  ScratchDir d;
  WriteFile(d / "list", text);
  int fd = ::open((d / "list").c_str(), O_RDONLY);
  std::vector<KindLine> lines;
  // The callback returns true throughout, so the scan goes on to the end of the text or a Ctrl-Z.
  ScanNodelist(fd, "list", [&](const KindLine& l) {
    lines.push_back(l);
    return true;
  });
  ::close(fd);
  return lines;
}


TEST(ScanNodelist, OffsetsAreLineStartsWhateverTheLineEnds) {
  using K = LineKind;
  struct Case {
    std::string name, text;
    std::vector<KindLine> want;
  } cases[] = {
      {"crlf", ";x\r\nZone,2,E\r\n,1,n\r\nHost,24,y\r\n\x1A", {{K::kZone, 2, 4}, {K::kHost, 24, 20}}},
      {"lf only", ";x\nZone,2,E\n,1,n\nHost,24,y\n", {{K::kZone, 2, 3}, {K::kHost, 24, 17}}},
      {"no last line end", "Zone,1\r\nRegion,10", {{K::kZone, 1, 0}, {K::kRegion, 10, 8}}},
      {"ctrl-z ends the text", "Zone,1\r\n\x1AHost,5\r\n", {{K::kZone, 1, 0}}},
      {"ctrl-z inside a kind line", "Zone,1,a\x1A\r\nHost,5\r\n", {{K::kZone, 1, 0}}},
      {"ctrl-z inside another line", ";abc\x1AHost,2\r\nZone,3\r\n", {}},
      {"ctrl-z after many lines", std::string(100, '\n') + "Host,4\n" + std::string(50, ';') + "\x1A\nZone,3\n",
       {{K::kHost, 4, 100}}},
      {"long line", ";" + std::string(400, 'x') + "\r\nHost,7,x\r\n", {{K::kHost, 7, 403}}},
      {"long kind line", "Host,9," + std::string(400, 'x') + ",2\r\nZone,3\r\n", {{K::kHost, 9, 0}, {K::kZone, 3, 411}}},
      {"empty", "", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(Scan(c.text), c.want) << c.name;
}

TEST(ScanNodelist, LinesAcrossTheReadBuffer) {
  // Lines that straddle the read buffer, one of them longer than the
  // part of a line that is looked at.
  constexpr std::size_t kBlock = kReadBufferSize;
  // kBlock - 5 filler bytes and CR LF leave three bytes in the first buffer: "Hos" is read with it
  // and "t,77" with the next one.
  std::string text(kBlock - 5, ';');
  text += "\r\nHost,77,straddles\r\n";  // "Host" starts at kBlock - 3
  std::size_t second = 2 * kBlock - 100;
  // Fills up with one long line whose CR LF ends just before second, so that Region starts 100
  // bytes before the end of the second buffer.
  text += std::string(second - text.size() - 2, 'y') + "\r\n";
  text += "Region,8," + std::string(300, 'r') + "\r\nZone,4\r\n";
  auto lines = Scan(text);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], (KindLine{LineKind::kHost, 77, kBlock - 3}));
  EXPECT_EQ(lines[1], (KindLine{LineKind::kRegion, 8, second}));
  // The Region line is 9 + 300 characters plus CR LF, 311 bytes. The scanner looks at no more than
  // 255 of them but must count them all.
  EXPECT_EQ(lines[2], (KindLine{LineKind::kZone, 4, second + 311}));
}

// A plain line-by-line reading as the reference for the block search.
std::vector<KindLine> ReadLineByLine(const std::string& text) {
  std::vector<KindLine> out;
  std::size_t pos = 0;
  std::string_view all(text);
  // Without a Ctrl-Z, find gives npos and substr keeps the whole text.
  all = all.substr(0, all.find('\x1A'));
  while (pos < all.size()) {
    std::size_t nl = all.find('\n', pos);
    std::string_view line = all.substr(pos, nl == std::string_view::npos ? std::string_view::npos : nl - pos);
    // Cut first, then the CR removed, in the same order as the scanner's HandleLine.
    line = line.substr(0, 255);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (auto kind = ClassifyLine(line)) out.push_back({*kind, SecondFieldNumber(line), pos});
    if (nl == std::string_view::npos) break;
    pos = nl + 1;
  }
  return out;
}

TEST(ScanNodelist, MatchesALineByLineReading) {
  // Mixes real kind words with near misses: "Z" and "R" followed by digits pass the scanner's
  // first-letter test but are no kind lines.
  static const char* const kStarts[] = {"Zone,", "Region,", "Host,", "hOsT,", ",", "Hub,", "Pvt,", ";S ", "", "Z", "R"};
  for (unsigned seed = 1; seed <= 6; ++seed) {
    // mt19937 gives the same sequence for a seed on all platforms, so a failing seed can be run
    // again.
    std::mt19937 gen(seed);
    std::string text;
    // More than three full buffers, so that several buffer edges fall at unplanned places in the
    // text.
    while (text.size() < 3 * kReadBufferSize + 777) {
      text += kStarts[gen() % 11];
      // Numbers go up to 39999, past the 32767 limit, so some kind lines must report 0.
      text += std::to_string(gen() % 40000);
      // About one line in seven may have up to 399 further characters and so pass the 255 that are
      // looked at.
      std::size_t len = gen() % 7 == 0 ? gen() % 400 : gen() % 60;
      // The filler can hold Z, R, H and a lone CR but no LF, so those letters also turn up away
      // from line starts.
      for (std::size_t i = 0; i < len; ++i) text += "abcZRH,\r "[gen() % 9];
      text += gen() % 3 ? "\r\n" : "\n";
    }
    // Odd seeds leave the last line without a line end; seed 6 has a Ctrl-Z in the middle, after
    // which nothing may be reported.
    if (seed % 2) text += "Zone,9,after the last line end";
    if (seed == 6) text.insert(text.size() / 2, "\x1A");
    EXPECT_EQ(Scan(text), ReadLineByLine(text)) << "seed " << seed;
  }
}

TEST(ScanNodelist, LineStartingRightAtTheBufferEdge) {
  constexpr std::size_t kBlock = kReadBufferSize;
  // The Host line starts on the last byte of the first buffer, or on the
  // first byte of the second.
  for (std::size_t lineEnd : {kBlock - 2, kBlock - 1}) {
    // The Zone line takes 8 bytes and the filler lineEnd - 9, which puts the CR at lineEnd - 1 and
    // the LF at lineEnd. The Host line then starts at kBlock - 1 or at kBlock.
    std::string text = "Zone,1\r\n" + std::string(lineEnd - 8 - 1, 'n') + "\r\n";
    text += "Host,55,x\r\n" + std::string(kBlock, 'q') + "\r\nRegion,6\r\n";
    auto lines = Scan(text);
    ASSERT_EQ(lines.size(), 3u) << lineEnd;
    EXPECT_EQ(lines[1], (KindLine{LineKind::kHost, 55, lineEnd + 1}));
    // The Host line is 11 bytes with its CR LF, so the filler starts at lineEnd + 12 and Region
    // follows after kBlock + 2 more bytes.
    EXPECT_EQ(lines[2], (KindLine{LineKind::kRegion, 6, lineEnd + 12 + kBlock + 2}));
  }
}

// NLMAKE end to end on a nodelist series in C:\NODELIST.
struct IndexRec {
  int kind, number, reserved, file;
  long offset;
  bool operator==(const IndexRec&) const = default;
};
void PrintTo(const IndexRec& r, std::ostream* os) {
  *os << "{" << r.kind << "," << r.number << "," << r.reserved << "," << r.file << "," << r.offset << "}";
}

// Decodes the 10-byte records by hand, low byte first, without using NodeIndexRecord, so a changed
// field position there shows up as a failure here. The casts bring back the signs of number and
// offset.
std::vector<IndexRec> ReadIndex(const fs::path& p) {
  std::string data = ReadFile(p);
  std::vector<IndexRec> out;
  auto u8 = [&](std::size_t i) { return static_cast<unsigned>(static_cast<unsigned char>(data[i])); };
  for (std::size_t o = 0; o + 10 <= data.size(); o += 10) {
    int number = static_cast<std::int16_t>(u8(o + 1) | (u8(o + 2) << 8));
    long offset = static_cast<std::int32_t>(u8(o + 6) | (u8(o + 7) << 8) | (u8(o + 8) << 16) | (u8(o + 9) << 24));
    out.push_back({static_cast<int>(u8(o)), number, static_cast<int>(u8(o + 3) | (u8(o + 4) << 8)),
                   static_cast<int>(u8(o + 5)), offset});
  }
  return out;
}

std::vector<std::string> ReadIncludes(const fs::path& p) {
  std::string data = ReadFile(p);
  std::vector<std::string> names;
  // Each 17-byte record is a length byte followed by room for 16 characters.
  for (std::size_t o = 0; o + 17 <= data.size(); o += 17)
    names.push_back(data.substr(o + 1, static_cast<unsigned char>(data[o])));
  return names;
}

// What the index of one file must hold: every CR LF line that starts with
// Zone, Region or Host, found by plain text search.
std::vector<IndexRec> Expected(const std::string& text, int file) {
  std::vector<IndexRec> out;
  std::size_t pos = 0;
  while (pos < text.size() && text[pos] != '\x1A') {
    std::size_t end = text.find("\r\n", pos);
    std::string line = text.substr(pos, end - pos);
    // rfind with position 0 tests for a prefix. Unlike the scanner this wants the exact letter
    // case and the comma, so the fixture lists have to be written that way.
    int kind = line.rfind("Zone,", 0) == 0 ? 0 : line.rfind("Region,", 0) == 0 ? 1 : line.rfind("Host,", 0) == 0 ? 2 : -1;
    if (kind >= 0) out.push_back({kind, std::stoi(line.substr(line.find(',') + 1)), 0, file, static_cast<long>(pos)});
    if (end == std::string::npos) break;
    pos = end + 2;
  }
  return out;
}

// Noon in the middle of June is far enough from New Year that no time zone can move the file into
// another year.
void SetYear(const fs::path& p, int year) {
  std::tm tm{};
  tm.tm_year = year - 1900;
  tm.tm_mon = 5;
  tm.tm_mday = 15;
  tm.tm_hour = 12;
  timespec t{timegm(&tm), 0};
  timespec times[2] = {t, t};
  ASSERT_EQ(::utimensat(AT_FDCWD, p.c_str(), times, 0), 0);
}

class NlMake : public ::testing::Test {
 protected:
  ScratchDir dir;
  // Built from dir, so dir must be declared before it.
  fs::path lists = dir / "c" / "NODELIST";
  void SetUp() override {
    fs::create_directories(lists);
    ExtConfig ext;
    // Spelled in small letters while the directory is NODELIST, so these tests also need the path
    // lookup to ignore letter case.
    ext.SetNodelistPath("C:\\nodelist");
    WriteFile(dir / "VCONFIG.BBS", std::string(reinterpret_cast<const char*>(ext.raw.data()), ext.raw.size()));
  }
  std::string Fixture(const std::string& name) {
    return ReadFile(fs::path(VNTX_SOURCE_DIR) / "nlindex" / "tests" / "data" / name);
  }
  void Copy(const std::string& name, int year) {
    WriteFile(lists / name, Fixture(name));
    // Must follow the write, which sets the file's time to the present.
    SetYear(lists / name, year);
  }
  testkit::RunResult Nlmake(std::vector<std::string> args) {
    // The drive variable maps C: to the scratch directory. TZ fixes the year the tool sees, and
    // the UTF-8 locale fixes the bytes of the square in the heading.
    return RunTool("NLMAKE", args, dir.path(), {{"VNTX_DRIVE_C", (dir / "c").string()}, {"TZ", "UTC"}, {"LC_ALL", "C.UTF-8"}});
  }
};

// 007 must win over 014 and 021 by its year, and the still newer Z08 is no version. Of the
// parameters, two have a dot and are taken as they stand; the others get their newest version
// looked up.
TEST_F(NlMake, IndexesTheNewestNodelistAndTheNamedLists) {
  Copy("NODELIST.014", 1994);
  Copy("NODELIST.021", 1994);
  Copy("NODELIST.007", 1995);
  Copy("POINTS24.LST", 1995);
  Copy("REGION24.100", 1996);
  Copy("REGION24.107", 1996);
  WriteFile(lists / "NODELIST.Z08", "PK archive, newer");
  SetYear(lists / "NODELIST.Z08", 1997);
  // Old files in two different spellings; both must be gone, or their bytes would stand before the
  // new records.
  WriteFile(lists / "NodeIdx.VTX", "stale index");
  WriteFile(lists / "NODEINC.VTX", "stale list");

  auto r = Nlmake({"MISSING.LST", "POINTS24.LST", "region24", "NOSUCH"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  // The printed list also names files that don't exist, here MISSING.LST and NOSUCH.0; they are
  // left out of the include file further down.
  EXPECT_NE(r.out.find("\xE2\x96\xA0 Including :\n" + lists.string() + "/NODELIST.007\n" + lists.string() +
                       "/MISSING.LST\n" + lists.string() + "/POINTS24.LST\n" + lists.string() + "/REGION24.107\n" +
                       lists.string() + "/NOSUCH.0\n"),
            std::string::npos)
      << r.out;
  // The last position shown: the regional list sets region 24 and net 240, while zone 3 is still
  // that of the main nodelist.
  EXPECT_NE(r.out.find("    Zone : 3   Region : 24   Net : 240          \r"), std::string::npos) << r.out;
  EXPECT_FALSE(fs::exists(lists / "NODEINC.VTX"));

  EXPECT_EQ(ReadIncludes(lists / "NodeInc.VTX"),
            (std::vector<std::string>{"NODELIST.007", "POINTS24.LST", "REGION24.107"}));
  std::vector<IndexRec> want = Expected(Fixture("NODELIST.007"), 1);
  // File number 3 although it is the fourth path in the list, because MISSING.LST takes no number.
  auto region = Expected(Fixture("REGION24.107"), 3);  // the point list has no kind lines
  want.insert(want.end(), region.begin(), region.end());
  // Guards against an empty comparison, should the fixture or Expected find no kind lines.
  EXPECT_EQ(want.size(), 14u);  // 3 zones, 4 regions, 5 nets; a region and a net
  EXPECT_EQ(ReadIndex(lists / "NodeIdx.VTX"), want);
}

TEST_F(NlMake, ZoneLineAtByte4711) {
  // One semicolon, 4708 filler characters and CR LF make 4711 bytes before the Zone line.
  std::string text = ";" + std::string(4708, 'x') + "\r\n" + "Zone,2,Europe,x\r\n\x1A";
  ASSERT_EQ(text.find("Zone"), 4711u);
  WriteFile(lists / "NODELIST.100", text);
  Nlmake({});
  EXPECT_EQ(ReadIndex(lists / "NodeIdx.VTX"), (std::vector<IndexRec>{{0, 2, 0, 1, 4711}}));
  // 4711 is 0x1267, stored low byte first as 67 12 00 00 after kind 0, number 2, the reserved word
  // and file 1. The length 10 is given because the text holds zero bytes.
  EXPECT_EQ(ReadFile(lists / "NodeIdx.VTX").substr(0, 10), std::string("\x00\x02\x00\x00\x00\x01\x67\x12\x00\x00", 10));
}

TEST_F(NlMake, ListWithoutKindLinesOnlyNamesItself) {
  WriteFile(lists / "NODELIST.001", ";A nothing here\r\n,1,node\r\n");
  Nlmake({});
  EXPECT_EQ(ReadIncludes(lists / "NodeInc.VTX"), (std::vector<std::string>{"NODELIST.001"}));
  EXPECT_TRUE(fs::exists(lists / "NodeIdx.VTX"));
  // The index file is opened before the scan starts, so it exists but stays empty.
  EXPECT_EQ(ReadFile(lists / "NodeIdx.VTX"), "");
}

// The fallback name NODELIST.0 is printed but can't be opened, and so neither output file is
// created.
TEST_F(NlMake, NoNodelistAtAll) {
  auto r = Nlmake({});
  EXPECT_NE(r.out.find(lists.string() + "/NODELIST.0\n"), std::string::npos) << r.out;
  EXPECT_FALSE(fs::exists(lists / "NodeInc.VTX"));
  EXPECT_FALSE(fs::exists(lists / "NodeIdx.VTX"));
}

TEST_F(NlMake, MissingConfigOrDirectory) {
  fs::remove(dir / "VCONFIG.BBS");
  auto r = Nlmake({});
  EXPECT_NE(r.out.find("\nVCONFIG.BBS not found!\n"), std::string::npos) << r.out;
  EXPECT_EQ(r.exitCode, 0);

  ExtConfig ext;
  // The closing backslash must not show up in the message, which names the directory without a
  // separator at the end.
  ext.SetNodelistPath("C:\\NOWHERE\\");
  WriteFile(dir / "VCONFIG.BBS", std::string(reinterpret_cast<const char*>(ext.raw.data()), ext.raw.size()));
  r = Nlmake({});
  EXPECT_NE(r.out.find("Nodelist directory " + (dir / "c").string() + "/NOWHERE not found!"), std::string::npos)
      << r.out;
  EXPECT_EQ(r.exitCode, 0);

  // 100 bytes are less than one configuration record, which is reported differently from a missing
  // file.
  WriteFile(dir / "VCONFIG.BBS", std::string(100, '\0'));
  r = Nlmake({});
  EXPECT_NE(r.out.find("Can't read VCONFIG.BBS"), std::string::npos) << r.out;
}

}  // namespace
}  // namespace vntx::nl
