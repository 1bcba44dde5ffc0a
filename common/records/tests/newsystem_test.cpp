// The defaults of a new CONFIG.BBS / VCONFIG.BBS, checked byte by byte
// against the values written out here by hand, and the empty files of a
// new system.
#include "records/newsystem.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "support/tempdir.h"

namespace vntx {
namespace {

using ByteMap = std::map<std::size_t, std::uint8_t>;

// Writes a length byte at o and the characters after it, and no entry for the unused tail. Since
// the maps are compared whole, a record must hold zeros there. For offset 986, "CONNECT 4800"
// gives 12 at 986 and its characters at 987 to 998.
void Text(ByteMap& m, std::size_t o, const std::string& s) {
  m[o] = static_cast<std::uint8_t>(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) m[o + 1 + i] = static_cast<std::uint8_t>(s[i]);
}

// Every nonzero byte a new record holds.
ByteMap ExpectedMain() {
  ByteMap m;
  m[804] = 1;
  for (std::size_t o = 829; o <= 834; ++o) m[o] = 1;
  m[984] = 16, m[985] = 1, m[1336] = 1, m[1337] = 4;
  Text(m, 986, "CONNECT 4800");
  return m;
}

ByteMap ExpectedExt() {
  ByteMap m;
  // Words are stored low byte first: 0x00, 0x02 reads as 0x0200. The zero half is written here to
  // show the whole value and is dropped again at the end.
  m[838] = 0x00, m[839] = 0x02;  // 512
  m[1005] = 2, m[1006] = 1, m[1739] = 1, m[1742] = 200, m[1745] = 1;
  const std::uint8_t colours[] = {14, 11, 10, 13, 7, 10, 11, 12, 9, 7};
  for (std::size_t i = 0; i < 10; ++i) m[1792 + i] = colours[i];
  m[1847] = 1;
  m[1928] = 16, m[1929] = 1, m[1930] = 0x60, m[1931] = 0x09;  // 2400
  m[1933] = 13, m[1934] = 3, m[1935] = 14;
  m[2021] = 1, m[2023] = 1, m[2024] = 0xD0, m[2034] = 1;
  Text(m, 2038, "MYBBS");
  m[2046] = 0xD0, m[2047] = 0x07;  // 2000
  Text(m, 2250, "Somewhere");
  m[2410] = 1;
  m[2542] = 1, m[2543] = 14, m[2544] = 11, m[2545] = 1, m[2546] = 1;
  m[2624] = 1, m[2697] = 0x0F;
  Text(m, 2715, "CONNECT 7200");
  Text(m, 2756, "CONNECT 12000");
  Text(m, 2797, "CONNECT 14400");
  m[2923] = 1, m[2924] = 16, m[2930] = 2, m[2934] = 1, m[2936] = 1;
  m[3078] = 100;
  // NonZero never emits a zero byte, so zero entries such as m[838] must go or the maps could not
  // be equal. erase returns the next iterator, which keeps the loop off the erased one.
  for (auto it = m.begin(); it != m.end();) it = it->second == 0 ? m.erase(it) : std::next(it);
  return m;
}

template <class Rec>
ByteMap NonZero(const Rec& r) {
  ByteMap m;
  for (std::size_t i = 0; i < Rec::kSize; ++i)
    if (r.raw[i]) m[i] = r.raw[i];
  return m;
}

// Both records start fresh, so comparing the full maps catches a missing default as well as a byte
// that should have stayed zero.
TEST(NewSystemDefaults, ExactlyTheConstantBytes) {
  MainConfig main;
  ExtConfig ext;
  ApplyNewSystemDefaults(main, ext);
  EXPECT_EQ(NonZero(main), ExpectedMain());
  EXPECT_EQ(NonZero(ext), ExpectedExt());
  EXPECT_EQ(ext.QwkId(), "MYBBS");
  EXPECT_EQ(ext.NodeCount(), 1);
  EXPECT_EQ(ext.UserColour(9), 7);
}

TEST(NewSystemDefaults, NamedFieldsAndOtherBytesLeftAlone) {
  MainConfig main;
  ExtConfig ext;
  // The fill has to come before the two setters, which it would otherwise overwrite. Afterwards a
  // byte still at 0xAA was not touched by the defaults.
  main.raw.fill(0xAA);
  ext.raw.fill(0xAA);
  main.SetBbsName("Kept BBS");
  ext.SetMsgBasePath("C:\\MSG");
  ApplyNewSystemDefaults(main, ext);
  EXPECT_EQ(main.BbsName(), "Kept BBS");
  EXPECT_EQ(ext.MsgBasePath(), "C:\\MSG");
  EXPECT_EQ(main.raw[1290], 0xAA);  // reserved
  EXPECT_EQ(ext.raw[5787], 0xAA);
  // Only a nonzero start can show this: on a fresh record a written zero and an untouched byte
  // look the same.
  EXPECT_EQ(ext.raw[2020], 0);      // listed zeros are set
  EXPECT_EQ(main.raw[1340], 0);
  // Text settings keep the bytes past their length as they were.
  EXPECT_EQ(ext.raw[2038 + 6], 0xAA);
}

TEST(NewSystemFiles, SizesAndContents) {
  testing::TempDir sys("vntx-newsys"), msg("vntx-newmsg"), nodes("vntx-newnodes");
  auto written = WriteMissingSystemFiles({sys.path(), msg.path(), nodes.path()}, 3);
  // Eleven because MSGINFO.BBS is written to both the system and the message directory when these
  // differ.
  EXPECT_EQ(written.size(), 11u);
  struct Want {
    const testing::TempDir* dir;
    const char* name;
    std::size_t size;
  } want[] = {
      {&sys, "USERS.BBS", 0},    {&sys, "VUSERS.BBS", 0},      {&sys, "NAMEIDX.BBS", 0},
      {&sys, "LASTREAD.BBS", 0}, {&sys, "SYSINFO.BBS", 168},   {&sys, "MSGINFO.BBS", 406},
      {&msg, "MSGINFO.BBS", 406}, {&sys, "BOARDS.BBS", 14000}, {&sys, "FLSEARCH.BBS", 0},
      {&sys, "LIMITS.BBS", 0},   {&nodes, "VUSERON.BBS", 3 * 76},
  };
  for (const auto& w : want) {
    SCOPED_TRACE(w.name);
    std::string bytes = w.dir->Read(w.name);
    EXPECT_EQ(bytes, std::string(w.size, '\0'));
    // Six of the files are zero bytes long, so their presence is asserted separately from their
    // contents.
    EXPECT_TRUE(testing::Exists(w.dir->Join(w.name)));
  }
}

TEST(NewSystemFiles, ExistingFilesKeptAndSharedDirectoryListedOnce) {
  testing::TempDir sys("vntx-newsys");
  sys.Write("USERS.BBS", "someone");
  sys.Write("VUSERON.BBS", "node");
  // Three spellings of one directory: the plain path, one with a trailing slash and one ending in
  // "/.". They must be seen as the same place, or MSGINFO.BBS would be listed twice and the count
  // would be 11.
  auto files = NewSystemFiles({sys.path(), sys.path() + "/", sys.path() + "/."}, 1);
  EXPECT_EQ(files.size(), 10u);  // one MSGINFO.BBS
  auto written = WriteMissingSystemFiles({sys.path(), sys.path(), sys.path()}, 1);
  // Ten files less the two that were already there.
  EXPECT_EQ(written.size(), 8u);
  EXPECT_EQ(sys.Read("USERS.BBS"), "someone");
  EXPECT_EQ(sys.Read("VUSERON.BBS"), "node");
  // The first call left nothing missing, so a repeated call has nothing to write.
  EXPECT_TRUE(WriteMissingSystemFiles({sys.path(), sys.path(), sys.path()}, 1).empty());
}

TEST(NewSystemFiles, FileInOtherLetterCaseCountsAsThere) {
  testing::TempDir sys("vntx-newsys");
  sys.Write("users.bbs", "someone");
  auto written = WriteMissingSystemFiles({sys.path(), sys.path(), sys.path()}, 1);
  // Ten files less users.bbs, which stands in for USERS.BBS.
  EXPECT_EQ(written.size(), 9u);
  // Means something only on a case-sensitive filesystem; elsewhere this lookup would find
  // users.bbs itself.
  EXPECT_FALSE(testing::Exists(sys.Join("USERS.BBS")));
  EXPECT_EQ(sys.Read("users.bbs"), "someone");
}

}  // namespace
}  // namespace vntx
