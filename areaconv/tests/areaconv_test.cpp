/*
 * Checks the area conversion at two levels. The first tests call the two record functions directly
 * on small hand-made records; the later ones run the real programs in a scratch directory and
 * compare the files they leave. Random records with fixed seeds fill the fields with varied bytes
 * and can be rebuilt for comparison. The last test drives AREAGET in a tmux terminal, since the
 * other runs feed the key through standard input.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <random>

#include "areaconv/areaconv.h"
#include "testkit.h"

namespace vntx::areaconv {
namespace {

using testkit::ReadFile;
using testkit::RunTool;
using testkit::ScratchDir;
using testkit::WriteFile;

// The same seed gives the same bytes on each call, so a test can rebuild a record instead of
// keeping it.
template <class Rec>
Rec RandomRecord(unsigned seed) {
  std::mt19937 gen(seed);
  Rec r;
  for (auto& b : r.raw) b = static_cast<std::uint8_t>(gen());
  return r;
}

std::string Bytes(const auto& rec) { return std::string(reinterpret_cast<const char*>(rec.raw.data()), rec.raw.size()); }

// Bytes 21 to 38, the access groups, each hold their own offset, so a shifted or swapped copy
// shows up.
MsgAreaEntry Area(std::string name, std::uint8_t kind, std::uint8_t optionA = 0) {
  MsgAreaEntry a;
  a.SetAreaName(name);
  a.SetKind(kind);
  a.SetMsgKind(5);
  a.SetOptionA(optionA);
  a.SetOptionB(2);
  for (int i = 21; i < 39; ++i) a.raw[i] = static_cast<std::uint8_t>(i);
  return a;
}

// Kinds 2 and 9 stand for the values without a letter; the kind byte itself must still pass
// through unchanged.
TEST(BoardFromArea, KindLetterAndFixedBytes) {
  struct Case {
    std::uint8_t kind;
    std::uint8_t letter;
  } cases[] = {{0, 'L'}, {1, 'N'}, {2, 0}, {3, 'E'}, {9, 0}};
  for (auto c : cases) {
    BoardRecord b = BoardFromArea(Area("Some Area Name Here", c.kind), 0, 0);
    EXPECT_EQ(b.KindLetter(), c.letter) << int(c.kind);
    EXPECT_EQ(b.Kind(), c.kind);
    EXPECT_EQ(b.MsgKind(), 5);
    EXPECT_EQ(b.OptionB(), 2);
    EXPECT_EQ(b.AreaName(), "Some Area Name H");  // the CONFIG.BBS name holds 16
    EXPECT_EQ(b.QwkName(), "Some Area Na");
    // The three access fields are 18 bytes in a row in both layouts: area byte 21 + i lands in
    // board byte 47 + i.
    for (int i = 0; i < 18; ++i) EXPECT_EQ(b.raw[47 + i], 21 + i);
    EXPECT_EQ(b.raw[66], 0);
    EXPECT_EQ(b.raw[67], 0);
    EXPECT_EQ(b.AddressIndex(), 0);
  }
}

// Each row adds to the fixed 0x14: option A adds 1, the option flag 2, the default mode 8. In the
// row {0, 7, 9, 1} all three apply, giving 0x1F, and shows that any non-zero byte counts as on.
// Mode 3 adds nothing.
TEST(BoardFromArea, FlagBits) {
  struct Case {
    std::uint8_t kind, optionA, optionFlag, mode, flags;
  } cases[] = {
      {0, 0, 0, 0, 0x14}, {0, 1, 0, 0, 0x15}, {0, 0, 1, 0, 0x16}, {3, 0, 0, 1, 0x1C},
      {0, 0, 0, 2, 0x1C}, {3, 0, 0, 2, 0x14}, {1, 0, 0, 2, 0x14}, {0, 7, 9, 1, 0x1F}, {0, 0, 0, 3, 0x14},
  };
  for (auto c : cases)
    EXPECT_EQ(BoardFromArea(Area("A", c.kind, c.optionA), c.optionFlag, c.mode).BoardFlags(), c.flags)
        << int(c.kind) << " " << int(c.optionA) << " " << int(c.optionFlag) << " " << int(c.mode);
}

// Bytes 47 to 64 become 147 to 164, values that differ from those Area() puts in its access
// groups, so old and new bytes cannot be confused.
BoardRecord Board(std::string longName, std::string qwk, std::uint8_t flags, std::uint8_t addr) {
  BoardRecord b;
  b.SetAreaName(longName);
  b.SetQwkName(qwk);
  b.SetKind(3);
  b.SetMsgKind(6);
  b.SetOptionB(1);
  for (int i = 47; i < 65; ++i) b.raw[i] = static_cast<std::uint8_t>(100 + i);
  b.SetBoardFlags(flags);
  b.SetAddressIndex(addr);
  return b;
}

// Covers both preferences, the fallback in each direction and two empty names. "General Discussion
// Area" is cut to 16 characters, "General Discussi".
TEST(PutBoardIntoConfig, NameChoice) {
  struct Case {
    NameSource src;
    std::string longName, qwk, want;
  } cases[] = {
      {NameSource::kQwkNames, "General Discussion Area", "", "General Discussi"},
      {NameSource::kQwkNames, "General Discussion Area", "GENERAL", "GENERAL"},
      {NameSource::kLongNames, "General Discussion Area", "GENERAL", "General Discussi"},
      {NameSource::kLongNames, "", "GENERAL", "GENERAL"},
      {NameSource::kLongNames, "", "", ""},
  };
  for (const auto& c : cases) {
    MainConfig cfg;
    PutBoardIntoConfig(Board(c.longName, c.qwk, 0, 0), 7, c.src, cfg);
    EXPECT_EQ(cfg.MsgArea(7).AreaName(), c.want) << c.longName << "/" << c.qwk;
  }
}

// Area 200 is the last one, so this also covers the upper end of both tables in the config.
TEST(PutBoardIntoConfig, BytesAndOptionA) {
  MainConfig cfg;
  MsgAreaEntry before = Area("Old", 0, 1);
  cfg.SetMsgArea(200, before);
  PutBoardIntoConfig(Board("New", "", 0x14, 3), 200, NameSource::kLongNames, cfg);
  MsgAreaEntry a = cfg.MsgArea(200);
  EXPECT_EQ(a.OptionA(), 1);  // kept although bit 0 is clear
  EXPECT_EQ(a.Kind(), 3);
  EXPECT_EQ(a.MsgKind(), 6);
  EXPECT_EQ(a.OptionB(), 1);
  // Board byte 47 + i was filled with 100 + 47 + i, hence 147 + i.
  for (int i = 0; i < 18; ++i) EXPECT_EQ(a.raw[21 + i], 147 + i);
  EXPECT_EQ(cfg.AreaAddressIndex(200), 3);

  // The opposite case: option A starts at 0 and bit 0 of 0x15 turns it on.
  cfg.SetMsgArea(5, Area("Old", 0, 0));
  PutBoardIntoConfig(Board("New", "", 0x15, 0), 5, NameSource::kLongNames, cfg);
  EXPECT_EQ(cfg.MsgArea(5).OptionA(), 1);
}

// End to end, on real files with the real programs.
class AreaConvFiles : public ::testing::Test {
 protected:
  ScratchDir dir;
  MainConfig cfg = RandomRecord<MainConfig>(1);
  ExtConfig ext = RandomRecord<ExtConfig>(2);
  // Writes the members as they are at the time of the call, so a test must change cfg or ext
  // first.
  void WriteConfigs() {
    WriteFile(dir / "CONFIG.BBS", Bytes(cfg));
    WriteFile(dir / "VCONFIG.BBS", Bytes(ext));
  }
};

TEST_F(AreaConvFiles, AreaGetBuildsEveryRecordFromItsArea) {
  // Mode 2 makes flag bit 8 depend on the kind of each area, so the random kinds exercise both
  // outcomes.
  ext.SetAreaDefaultMode(2);
  WriteConfigs();
  auto r = RunTool("AREAGET", {}, dir.path(), {}, "x");
  EXPECT_EQ(r.exitCode, 0);
  // The line break after "begin " is printed by the program; the key itself is not part of the
  // output.
  EXPECT_NE(r.out.find("Press 'A' to abort conversion or any other key to begin \nConverting...\nDone!\n"),
            std::string::npos)
      << r.out;
  std::string boards = ReadFile(dir / "BOARDS.BBS");
  ASSERT_EQ(boards.size(), 14000u);
  for (int n = 1; n <= 200; ++n) {
    BoardRecord want = BoardFromArea(cfg.MsgArea(n), ext.AreaOptionFlags(n), 2);
    EXPECT_EQ(boards.substr((n - 1) * 70, 70), Bytes(want)) << n;
  }
  // Area 1 checked byte by byte against the tables.
  MsgAreaEntry a1 = cfg.MsgArea(1);
  const auto* b = reinterpret_cast<const std::uint8_t*>(boards.data());
  // Byte 0 is the length of the name. It is random here and may exceed the 16 characters that fit:
  // 200 counts as 16.
  std::size_t len = std::min<std::size_t>(a1.raw[0], 16);
  EXPECT_EQ(b[0], len);
  EXPECT_EQ(std::string(boards.data() + 1, len), a1.AreaName());
  EXPECT_EQ(b[31], std::min<std::size_t>(len, 12));
  EXPECT_EQ(b[44], a1.raw[17]);
  EXPECT_EQ(b[45], a1.raw[18]);
  EXPECT_EQ(b[46], a1.raw[20]);
  EXPECT_EQ(std::string(boards.data() + 47, 18), std::string(reinterpret_cast<char*>(&a1.raw[21]), 18));
  // Only the fixed bits and bit 0 are checked here; the record comparison above covers the others.
  EXPECT_EQ(b[68] & 0x14, 0x14);
  EXPECT_EQ(b[68] & 1, a1.raw[19] ? 1 : 0);
  EXPECT_EQ(b[69], 0);
}

TEST_F(AreaConvFiles, AreaGetAbortsOnA) {
  WriteConfigs();
  // The empty string gives the program no byte to read, which must stop it just as the letter
  // does.
  for (std::string key : {"A", "a", ""}) {
    auto r = RunTool("AREAGET", {}, dir.path(), {}, key);
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out.find("Converting"), std::string::npos) << key;
    EXPECT_FALSE(std::filesystem::exists(dir / "BOARDS.BBS")) << key;
  }
}

// The old BOARDS.BBS holds "old", so any write to it would show. 9710 is one byte less than the
// 9711-byte config record.
TEST_F(AreaConvFiles, AreaGetMissingOrShortInputsWriteNothing) {
  struct Case {
    bool config, vconfig;
    std::size_t cut;
    const char* message;
  } cases[] = {
      {false, true, 0, "Can't find CONFIG.BBS"},
      {true, false, 0, "Can't find VCONFIG.BBS"},
      {true, true, 9710, "Can't read CONFIG.BBS"},
  };
  for (const auto& c : cases) {
    ScratchDir d;
    std::string cfgBytes = Bytes(cfg);
    if (c.cut) cfgBytes.resize(c.cut);
    if (c.config) WriteFile(d / "CONFIG.BBS", cfgBytes);
    if (c.vconfig) WriteFile(d / "VCONFIG.BBS", Bytes(ext));
    WriteFile(d / "BOARDS.BBS", "old");
    auto r = RunTool("AREAGET", {}, d.path(), {}, "y");
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_NE(r.out.find(c.message), std::string::npos) << r.out;
    EXPECT_EQ(ReadFile(d / "BOARDS.BBS"), "old");
  }
}

// A directory, FIFO or device in place of a data file: named for what it
// is, never waited on, and no work file left beside it.
TEST_F(AreaConvFiles, DataFilesThatAreNotRegularFiles) {
  WriteConfigs();
  // The directory stands where the finished file should go. This failure ends with a non-zero exit
  // code, unlike a missing or short input.
  std::filesystem::create_directory(dir / "BOARDS.BBS");
  auto r = RunTool("AREAGET", {}, dir.path(), {}, "y");
  EXPECT_NE((r.out + r.err).find("BOARDS.BBS is not a regular file"), std::string::npos) << r.out << r.err;
  // The message must name the data file, not the temporary one.
  EXPECT_EQ((r.out + r.err).find("$$$"), std::string::npos) << r.out << r.err;
  EXPECT_FALSE(std::filesystem::exists(dir / "BOARDS.BBS.$$$"));
  EXPECT_NE(r.exitCode, 0);
  std::filesystem::remove(dir / "BOARDS.BBS");
  // A plain blocking open of a FIFO for reading waits for a writer, and there is none here, so a
  // program that did not check first would hang.
  ASSERT_EQ(::mkfifo((dir / "BOARDS.BBS").c_str(), 0666), 0);
  r = RunTool("AREAPUT", {"1"}, dir.path(), {{"VNTX", ""}});
  EXPECT_NE((r.out + r.err).find("BOARDS.BBS is not a regular file"), std::string::npos) << r.out << r.err;
  std::filesystem::remove(dir / "CONFIG.BBS");
  ASSERT_EQ(::mkfifo((dir / "CONFIG.BBS").c_str(), 0666), 0);
  r = RunTool("AREAGET", {}, dir.path(), {}, "y");
  EXPECT_NE((r.out + r.err).find("CONFIG.BBS is not a regular file"), std::string::npos) << r.out << r.err;
}

TEST_F(AreaConvFiles, AreaPutChangesOnlyTheAreaTableAndAddressIndex) {
  std::string original = Bytes(cfg) + "TAIL";  // bytes past the record stay too
  WriteFile(dir / "CONFIG.BBS", original);
  std::string boards;
  // Seeds 1001 to 1200, one for each area; the check below rebuilds the same records from them.
  for (int n = 1; n <= 200; ++n) boards += Bytes(RandomRecord<BoardRecord>(1000 + n));
  WriteFile(dir / "BOARDS.BBS", boards);

  auto r = RunTool("AREAPUT", {"1"}, dir.path());
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_NE(r.out.find("Done!"), std::string::npos) << r.out;
  std::string after = ReadFile(dir / "CONFIG.BBS");
  ASSERT_EQ(after.size(), original.size());
  for (std::size_t i = 0; i < after.size(); ++i) {
    // The address index is 200 single bytes, 1090 to 1289. The area table is 200 entries of 39
    // bytes, 7800 in all, from 1911 to 9710.
    bool inAreas = (i >= 1090 && i < 1290) || (i >= 1911 && i < 9711);
    if (!inAreas) {
      ASSERT_EQ(after[i], original[i]) << "byte " << i;
    }
  }
  // The expected image starts from the config as it was written and takes the same records in the
  // same order.
  MainConfig want = cfg;
  for (int n = 1; n <= 200; ++n) {
    BoardRecord b = RandomRecord<BoardRecord>(1000 + n);
    PutBoardIntoConfig(b, n, NameSource::kLongNames, want);
    EXPECT_EQ(static_cast<std::uint8_t>(after[1090 + n - 1]), b.AddressIndex());
  }
  // Compares the 9711 bytes of the record; "TAIL" after it was checked in the loop above.
  EXPECT_EQ(after.substr(0, 9711), Bytes(want));
}

// The usage rows have a full-size BOARDS.BBS, so only the arguments can stop the run. "01" is
// refused because the argument is compared as text, not as a number. 13999 is one byte short of
// the table.
TEST_F(AreaConvFiles, AreaPutUsageAndFailuresLeaveConfigAlone) {
  std::string original = Bytes(cfg);
  struct Case {
    std::vector<std::string> args;
    std::size_t boardsSize;  // 0: no BOARDS.BBS
    const char* message;
  } cases[] = {
      {{}, 14000, "AREAPUT 0 to take message area names from short QWK names"},
      {{"2"}, 14000, "AREAPUT 1 to take message area names from normal names"},
      {{"0", "1"}, 14000, "Usage :"},
      {{"01"}, 14000, "Usage :"},
      {{"0"}, 0, "Can't find BOARDS.BBS"},
      {{"1"}, 13999, "Can't read BOARDS.BBS"},
  };
  for (const auto& c : cases) {
    ScratchDir d;
    WriteFile(d / "CONFIG.BBS", original);
    if (c.boardsSize) WriteFile(d / "BOARDS.BBS", std::string(c.boardsSize, '\x07'));
    // An empty VNTX keeps the search in the scratch directory, whatever the environment of the
    // test run holds.
    auto r = RunTool("AREAPUT", c.args, d.path(), {{"VNTX", ""}});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_NE(r.out.find(c.message), std::string::npos) << r.out;
    EXPECT_EQ(ReadFile(d / "CONFIG.BBS"), original) << c.message;
  }
}

// BOARDS.BBS has its full size, so only the config can stop the run. A config one byte short must
// stay as it was.
TEST_F(AreaConvFiles, AreaPutWithoutAWholeConfig) {
  struct Case {
    std::size_t configSize;  // 0: no CONFIG.BBS
    const char* message;
  } cases[] = {{0, "Can't find CONFIG.BBS"}, {9710, "Can't read CONFIG.BBS"}};
  for (const auto& c : cases) {
    ScratchDir d;
    std::string config = Bytes(cfg).substr(0, c.configSize);
    if (c.configSize) WriteFile(d / "CONFIG.BBS", config);
    WriteFile(d / "BOARDS.BBS", std::string(14000, '\x01'));
    auto r = RunTool("AREAPUT", {"1"}, d.path());
    EXPECT_NE(r.out.find(c.message), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("Done!"), std::string::npos);
    if (c.configSize) {
      EXPECT_EQ(ReadFile(d / "CONFIG.BBS"), config);
    }
  }
}

TEST_F(AreaConvFiles, AreaPutFindsBoardsInTheSystemDirectory) {
  WriteFile(dir / "CONFIG.BBS", Bytes(cfg));
  BoardRecord b = Board("From System Dir", "SYSDIR", 0, 4);
  // One real record and 199 zero ones make up the 14000 bytes that AREAPUT requires.
  std::string boards = Bytes(b) + std::string(199 * 70, '\0');
  WriteFile(dir / "sys" / "boards.bbs", boards);  // letter case does not matter
  auto r = RunTool("AREAPUT", {"0"}, dir.path(), {{"VNTX", (dir / "sys").string()}});
  EXPECT_NE(r.out.find("Done!"), std::string::npos) << r.out;
  MainConfig after;
  std::string bytes = ReadFile(dir / "CONFIG.BBS");
  std::copy(bytes.begin(), bytes.end(), after.raw.begin());
  EXPECT_EQ(after.MsgArea(1).AreaName(), "SYSDIR");
  EXPECT_EQ(after.AreaAddressIndex(1), 4);
  // Record 2 is all zero, so both of its names are empty and the random name in the config must
  // give way to an empty one.
  EXPECT_EQ(after.MsgArea(2).AreaName(), "");
}

// AREAGET leaves the address index of each record at 0, and AREAPUT copies that 0 over the random
// bytes in the config. The line feed given to AREAGET counts as "any other key".
TEST_F(AreaConvFiles, AreaGetThenAreaPutClearsAddressIndex) {
  WriteConfigs();
  ASSERT_EQ(RunTool("AREAGET", {}, dir.path(), {}, "\n").exitCode, 0);
  ASSERT_EQ(RunTool("AREAPUT", {"1"}, dir.path()).exitCode, 0);
  std::string after = ReadFile(dir / "CONFIG.BBS");
  EXPECT_EQ(after.substr(1090, 200), std::string(200, '\0'));
}

}  // namespace
}  // namespace vntx::areaconv

namespace vntx::areaconv {
namespace {

// In a real terminal one key answers the question, without Enter.
TEST(AreaGetTerminal, OneKeyStartsTheConversion) {
  // Without tmux the test is skipped, not failed.
  if (!vntx::testing::HaveTmux()) GTEST_SKIP() << "tmux is not installed";
  ScratchDir d;
  MainConfig cfg;
  MsgAreaEntry a;
  a.SetAreaName("Local Chat");
  cfg.SetMsgArea(1, a);
  WriteFile(d / "CONFIG.BBS", Bytes(cfg));
  WriteFile(d / "VCONFIG.BBS", Bytes(ExtConfig{}));
  vntx::testing::TmuxSession pane(testkit::PaneCommand(std::string(VNTX_BIN_DIR) + "/AREAGET"), 80, 25,
                                  d.path().string());
  ASSERT_TRUE(pane.WaitFor("any other key to begin", 30000)) << pane.Screen();
  // Sends the one character with no Enter after it; a line-buffered read would leave the wait
  // below to time out.
  pane.Literal("x");
  ASSERT_TRUE(pane.WaitFor("[exit 0]", 30000)) << pane.Screen();
  EXPECT_NE(pane.Screen().find("Converting...\nDone!"), std::string::npos) << pane.Screen();
  std::string boards = ReadFile(d / "BOARDS.BBS");
  ASSERT_EQ(boards.size(), 14000u);
  // Byte 0 is the length of the name, so its 10 characters start at byte 1.
  EXPECT_EQ(boards.substr(1, 10), "Local Chat");
}

}  // namespace
}  // namespace vntx::areaconv
