// Layouts of CONFIG.BBS and VCONFIG.BBS against hand-made byte fixtures,
// and loading a one-record file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/doserror.h"
#include "records/config.h"
#include "support/tempdir.h"

namespace vntx {
namespace {

// Builds the expected bytes without the record's own setters, so that a wrong offset shared by a
// getter and its setter cannot hide itself.
template <class Rec>
struct Fixture {
  Rec rec;  // raw bytes set by hand below, never through the setters
  void Byte(std::size_t o, std::uint8_t v) { rec.raw.at(o) = v; }
  // Takes the bytes in file order, low byte first: Word(1338, 0x00, 0x7D) stores 0x7D00, or 32000.
  void Word(std::size_t o, std::uint8_t lo, std::uint8_t hi) { Byte(o, lo), Byte(o + 1, hi); }
  void Text(std::size_t o, const std::string& s) {
    Byte(o, static_cast<std::uint8_t>(s.size()));
    for (std::size_t i = 0; i < s.size(); ++i) Byte(o + 1 + i, static_cast<std::uint8_t>(s[i]));
  }
};

TEST(MainConfigLayout, NamedFields) {
  Fixture<MainConfig> f;
  f.Word(0, 2, 0);
  f.Text(355, "C:\\BBS\\MENUS\\");
  f.Text(422, "C:\\BBS\\TEXT");
  f.Word(626, 0x0A, 0x00);
  f.Word(628, 0xF6, 0xFF);  // -10
  // Flag n of a set is bit n - 1: 0x81 gives flags 1 and 8 of set 0, and 0x18 gives flags 4 and 5
  // of set 3.
  f.Byte(630, 0x81), f.Byte(633, 0x18);
  f.Text(766, "Sysop Name");
  f.Byte(1090, 3), f.Byte(1289, 9);  // address index of areas 1 and 200
  f.Text(1291, "The BBS");
  f.Word(1338, 0x00, 0x7D);
  const MainConfig& c = f.rec;
  EXPECT_EQ(c.CommPort(), 2);
  EXPECT_EQ(c.MenuPath(), "C:\\BBS\\MENUS\\");
  EXPECT_EQ(c.TextPath(), "C:\\BBS\\TEXT");
  EXPECT_EQ(c.NewUserSecurity(), 10);
  EXPECT_EQ(c.NewUserCredit(), -10);
  EXPECT_TRUE(c.NewUserFlags().Get(0, 1));
  EXPECT_TRUE(c.NewUserFlags().Get(0, 8));
  EXPECT_TRUE(c.NewUserFlags().Get(3, 4));
  EXPECT_TRUE(c.NewUserFlags().Get(3, 5));
  EXPECT_EQ(c.SysopName(), "Sysop Name");
  EXPECT_EQ(c.AreaAddressIndex(1), 3);
  EXPECT_EQ(c.AreaAddressIndex(200), 9);
  EXPECT_EQ(c.BbsName(), "The BBS");
  EXPECT_EQ(c.HighSecurityLevel(), 32000);
}

TEST(MainConfigLayout, EventsAndMessageAreas) {
  Fixture<MainConfig> f;
  // Events count from 0, unlike areas, and take 19 bytes each. Event 29 starts at 1892 and ends
  // just before the area table at 1911.
  std::size_t ev = 1341 + 29 * 19;  // the last event
  f.Byte(ev, 1);
  f.Text(ev + 1, "04:30");
  f.Byte(ev + 7, 0xE7);
  f.Text(ev + 10, "06-30-96");
  std::size_t a = 1911 + 199 * 39;  // area 200, ending the record
  // Guards the arithmetic of the fixture itself: 9672 + 39 must be the record's full size before
  // the offsets below mean anything.
  ASSERT_EQ(a + 39, 9711u);
  f.Text(a, "Last Area");
  f.Byte(a + 17, 3);
  f.Byte(a + 18, 7);
  f.Byte(a + 19, 1);
  f.Byte(a + 20, 2);
  // The three access groups start at 21, 27 and 33 within the entry, each a level word followed by
  // four flag bytes, and so end exactly at byte 38.
  f.Word(a + 21, 0x0A, 0x00), f.Byte(a + 23, 0x01), f.Byte(a + 26, 0x80);
  f.Word(a + 27, 0x14, 0x00);
  f.Word(a + 33, 0x00, 0x7D), f.Byte(a + 38, 0xFF);
  MainConfig c = f.rec;
  EventEntry e = c.Event(29);
  EXPECT_EQ(e.Status(), 1);
  EXPECT_EQ(e.StartTime(), "04:30");
  EXPECT_EQ(e.raw[7], 0xE7);
  EXPECT_EQ(e.LastRunDate(), "06-30-96");
  MsgAreaEntry m = c.MsgArea(200);
  EXPECT_TRUE(m.InUse());
  EXPECT_EQ(m.AreaName(), "Last Area");
  EXPECT_EQ(m.Kind(), 3);
  EXPECT_EQ(m.MsgKind(), 7);
  EXPECT_EQ(m.OptionA(), 1);
  EXPECT_EQ(m.OptionB(), 2);
  EXPECT_EQ(m.ReadAccess().Security(), 10);
  EXPECT_TRUE(m.ReadAccess().Flags().Get(0, 1));
  EXPECT_TRUE(m.ReadAccess().Flags().Get(3, 8));
  EXPECT_EQ(m.WriteAccess().Security(), 20);
  EXPECT_EQ(m.SysopAccess().Security(), 32000);
  EXPECT_EQ(m.SysopAccess().Flags().sets[3], 0xFF);
  EXPECT_FALSE(c.MsgArea(199).InUse());
  // Written back unchanged, the record is the same bytes.
  c.SetMsgArea(200, m);
  c.SetEvent(29, e);
  EXPECT_EQ(c.raw, f.rec.raw);
}

TEST(MainConfigLayout, ChangingAnAreaKeepsEveryOtherByte) {
  MainConfig c;
  // Neighbouring bytes all differ in this pattern, and it repeats only after 256 bytes, so data
  // shifted by a few places would not pass as unchanged.
  for (std::size_t i = 0; i < c.raw.size(); ++i) c.raw[i] = static_cast<std::uint8_t>(i * 31 + 7);
  MainConfig before = c;
  MsgAreaEntry m = c.MsgArea(5);
  m.SetAreaName("New");
  c.SetMsgArea(5, m);
  std::size_t start = 1911 + 4 * 39;
  // Area 5 starts at 1911 + 4 * 39 = 2067. Only the length byte and the three letters of "New" may
  // change, at 2067 to 2070; the old bytes in the rest of the name field must survive as well.
  for (std::size_t i = 0; i < c.raw.size(); ++i)
    if (i < start || i > start + 3) {
      EXPECT_EQ(c.raw[i], before.raw[i]) << i;
    }
}

TEST(ExtConfigLayout, NamedFields) {
  Fixture<ExtConfig> f;
  f.Text(67, "C:\\BBS\\MSG\\");
  f.Text(201, "COM2");
  f.Byte(302, 1), f.Byte(501, 5);
  f.Byte(1744, 1);
  // Ten different values make a colour read from the wrong index show up.
  for (int i = 0; i < 10; ++i) f.Byte(1792 + i, static_cast<std::uint8_t>(i + 1));
  f.Byte(1847, 4);
  f.Text(1848, "C:\\BBS\\NODES");
  f.Text(2038, "MYBBS");
  f.Byte(2294, 2);
  f.Text(2547, "C:\\NODELIST\\");
  f.Text(2629, "C:\\BBS\\INFO\\");
  f.Byte(2698, 1);
  f.Text(2699, "pass");
  const ExtConfig& x = f.rec;
  EXPECT_EQ(x.MsgBasePath(), "C:\\BBS\\MSG\\");
  EXPECT_EQ(x.PortName(), "COM2");
  EXPECT_EQ(x.AreaOptionFlags(1), 1);
  EXPECT_EQ(x.AreaOptionFlags(200), 5);
  EXPECT_EQ(x.AgeLineOff(), 1);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(x.UserColour(i), i + 1);
  EXPECT_EQ(x.NodeCount(), 4);
  EXPECT_EQ(x.NodePath(), "C:\\BBS\\NODES");
  EXPECT_EQ(x.QwkId(), "MYBBS");
  EXPECT_EQ(x.AreaDefaultMode(), 2);
  EXPECT_EQ(x.NodelistPath(), "C:\\NODELIST\\");
  EXPECT_EQ(x.UserInfoPath(), "C:\\BBS\\INFO\\");
  EXPECT_EQ(x.BoardsInCurrentDir(), 1);
  EXPECT_EQ(x.EditorPassword(), "pass");
}

TEST(ExtConfigLayout, UserInfoPathIsStr66) {
  Fixture<ExtConfig> f;
  f.Byte(2629, 90);  // length byte above 66
  // One character more than the field holds is filled in, so a reader that went past the 66th
  // would find an 'x' there and return a longer text.
  for (std::size_t i = 1; i <= 67; ++i) f.Byte(2629 + i, 'x');
  EXPECT_EQ(f.rec.UserInfoPath().size(), 66u);
}

TEST(LoadSingleRecord, MissingShortAndWhole) {
  testing::TempDir dir;
  ExtConfig x;
  EXPECT_EQ(LoadSingleRecord(dir / "VCONFIG.BBS", x), LoadResult::kMissing);
  // A directory is no missing file: it is named as what it is.
  EXPECT_THROW(LoadSingleRecord(dir.path(), x), DosError);
  // One byte short of the 5788 of a whole record. A short file, like the empty one below, counts
  // as unreadable and not as missing, so a caller can tell a damaged file from an absent one.
  testing::WriteBytes(dir / "VCONFIG.BBS", testing::Bytes(5787, 1));
  EXPECT_EQ(LoadSingleRecord(dir / "VCONFIG.BBS", x), LoadResult::kUnreadable);
  testing::WriteBytes(dir / "VCONFIG.BBS", testing::Bytes());
  EXPECT_EQ(LoadSingleRecord(dir / "VCONFIG.BBS", x), LoadResult::kUnreadable);
  // Bytes after the first record are accepted and left out. The 3 at 2629 stands out among the 2s
  // to prove the position, and offset 5787 is the last byte of the record.
  testing::Bytes whole(5788 + 10, 2);
  whole[2629] = 3;
  testing::WriteBytes(dir / "VCONFIG.BBS", whole);
  EXPECT_EQ(LoadSingleRecord(dir / "VCONFIG.BBS", x), LoadResult::kOk);
  EXPECT_EQ(x.raw[2629], 3);
  EXPECT_EQ(x.raw[5787], 2);
  MainConfig c;
  EXPECT_EQ(LoadSingleRecord(dir / "VCONFIG.BBS", c), LoadResult::kUnreadable);  // 5798 < 9711
}

}  // namespace
}  // namespace vntx
