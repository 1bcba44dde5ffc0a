// Record layouts checked against byte images written out by hand from the
// format tables: every field is found at its offset, little-endian, and
// writing fields gives exactly the hand-made image.
#include <gtest/gtest.h>

#include <initializer_list>

#include "records/areas.h"
#include "records/nodes.h"
#include "records/sysfiles.h"

namespace vntx {
namespace {

// A record image: zero bytes with hand-placed values.
template <class Rec>
struct Image {
  Rec rec;
  // The offset moves on by one for each listed byte, so At(44, {3, 7, 2}) fills 44, 45 and 46.
  // raw.at() throws for an offset past the record, so a misplaced fixture byte cannot land outside
  // it. Returning the image lets calls be chained.
  Image& At(std::size_t off, std::initializer_list<int> bytes) {
    for (int b : bytes) rec.raw.at(off++) = static_cast<std::uint8_t>(b);
    return *this;
  }
  // Lays out a string field as the records store it: a length byte at off, then the characters.
  // The rest of the field is not touched, and the length must fit in one byte.
  Image& Text(std::size_t off, std::string_view s) {
    rec.raw.at(off) = static_cast<std::uint8_t>(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) rec.raw.at(off + 1 + i) = static_cast<std::uint8_t>(s[i]);
    return *this;
  }
};

TEST(BoardRecordLayout, FieldsAtTheirOffsets) {
  Image<BoardRecord> img;
  img.Text(0, "General Discussion Area")
      .Text(31, "GENERAL")
      .At(44, {3, 7, 2})
      .At(47, {0x2C, 0x01, 0x01, 0x02, 0x04, 0x80})  // read: level 300, A1 B2 C3 D8
      .At(53, {0x34, 0x12, 0, 0, 0, 0})              // write: level 0x1234
      .At(59, {0xFF, 0xFF, 0, 0, 0, 0x01})           // sysop: level 65535, D1
      .At(65, {'E', 0xAA, 0, 0x15, 9});
  // The byte 0xAA at 66 belongs to no field checked here; it would show up if KindLetter or
  // BoardFlags were read from the wrong place.
  const BoardRecord& b = img.rec;
  EXPECT_EQ(b.AreaName(), "General Discussion Area");
  EXPECT_EQ(b.QwkName(), "GENERAL");
  EXPECT_EQ(b.Kind(), 3);
  EXPECT_EQ(b.MsgKind(), 7);
  EXPECT_EQ(b.OptionB(), 2);
  // Each access group is six bytes, a level with its low byte first and then four flag sets: 0x2C,
  // 0x01 is 0x012C, or 300. Sets count from 0 and flags from 1, so Get(3, 8) tests bit 7 of the
  // fourth set, the 0x80 at offset 58.
  EXPECT_EQ(b.ReadAccess().Security(), 300);
  EXPECT_TRUE(b.ReadAccess().Flags().Get(0, 1));
  EXPECT_TRUE(b.ReadAccess().Flags().Get(1, 2));
  EXPECT_TRUE(b.ReadAccess().Flags().Get(2, 3));
  EXPECT_TRUE(b.ReadAccess().Flags().Get(3, 8));
  EXPECT_EQ(b.WriteAccess().Security(), 0x1234);
  EXPECT_EQ(b.SysopAccess().Security(), 65535);
  EXPECT_TRUE(b.SysopAccess().Flags().Get(3, 1));
  EXPECT_EQ(b.KindLetter(), 'E');
  EXPECT_EQ(b.BoardFlags(), 0x15);
  EXPECT_EQ(b.AddressIndex(), 9);
  EXPECT_TRUE(b.InUse());
}

TEST(BoardRecordLayout, WritingGivesTheHandImage) {
  Image<BoardRecord> want;
  want.Text(0, "Sysop").Text(31, "SYSOP").At(44, {1, 0, 3}).At(53, {0x0A, 0, 0, 0x10, 0, 0}).At(65, {'N'}).At(68, {0x1C, 4});
  BoardRecord b;
  b.SetAreaName("Sysop");
  b.SetQwkName("SYSOP");
  b.SetKind(1);
  b.SetOptionB(3);
  AccessGroup g;
  g.SetSecurity(10);
  FlagSets f;
  // Set 1, flag 5 is bit 4 of the second flag byte, which is the 0x10 at offset 56 of the image.
  f.Set(1, 5, true);
  g.SetFlags(f);
  b.SetWriteAccess(g);
  b.SetKindLetter('N');
  b.SetBoardFlags(0x1C);
  b.SetAddressIndex(4);
  // Comparing the whole array also catches a setter that writes into a neighbouring field, which
  // reading the fields back one by one could miss.
  EXPECT_EQ(b.raw, want.rec.raw);
}

TEST(BoardRecordLayout, EmptyNameIsUnusedWhateverElseIsThere) {
  Image<BoardRecord> img;
  // Only the length byte at 0 stays zero. The stray 'X' after it, the kind and the flags must not
  // make the area count as used.
  img.At(1, {'X'}).At(44, {3}).At(68, {0x14});
  EXPECT_FALSE(img.rec.InUse());
}

TEST(MsgInfoLayout, CountsAtTheirOffsets) {
  Image<MsgInfo> img;
  // The area counts are words starting at offset 6, so area n is at 6 + (n - 1) * 2 and area 200
  // at 404. There 0x39, 0x30 is 0x3039, or 12345.
  img.At(0, {0x01, 0x00, 0xE8, 0x03, 0x10, 0x27}).At(6, {5, 0}).At(404, {0x39, 0x30});
  EXPECT_EQ(img.rec.LowMsg(), 1);
  EXPECT_EQ(img.rec.HighMsg(), 1000);
  EXPECT_EQ(img.rec.TotalMsgs(), 10000);
  EXPECT_EQ(img.rec.AreaMsgs(1), 5);
  EXPECT_EQ(img.rec.AreaMsgs(200), 12345);
}

TEST(FileAreaRecordLayout, FieldsAtTheirOffsets) {
  Image<FileAreaRecord> img;
  img.Text(0, "New Uploads")
      .Text(61, "C:\\FILES\\NEW")
      .At(141, {10, 0, 0x01, 0, 0, 0x80})
      .At(147, {9, 9, 9, 9, 9, 9})
      .At(153, {0x3F, 0})
      .Text(155, "D:\\LISTS\\NEW")
      .At(223, {7});
  const FileAreaRecord& r = img.rec;
  EXPECT_EQ(r.AreaName(), "New Uploads");
  EXPECT_EQ(r.AreaPath(), "C:\\FILES\\NEW");
  EXPECT_EQ(r.Security(), 10);
  EXPECT_TRUE(r.Flags().Get(0, 1));
  EXPECT_TRUE(r.Flags().Get(3, 8));
  EXPECT_EQ(r.Options(), 0x3F);
  EXPECT_EQ(r.ListPath(), "D:\\LISTS\\NEW");
  // The list path is filled and does not begin with a star, so it replaces the area path as the
  // list directory.
  EXPECT_TRUE(r.ListApart());
  EXPECT_EQ(r.FileListDir(), "D:\\LISTS\\NEW");
}

TEST(FileAreaRecordLayout, StarOrEmptyListPathMeansAreaPath) {
  // The third case shows that a star in front switches the list path off even when a directory
  // follows it.
  for (const char* lp : {"", "*", "*D:\\LISTS"}) {
    Image<FileAreaRecord> img;
    img.Text(61, "C:\\FILES").Text(155, lp);
    EXPECT_FALSE(img.rec.ListApart()) << lp;
    EXPECT_EQ(img.rec.FileListDir(), "C:\\FILES") << lp;
  }
}

TEST(FileAreaRecordLayout, LongestPathFillsItsField) {
  // The field at 61 has a length byte and 79 characters, so its last character is at 140 and the
  // level starts right behind it at 141.
  std::string path79(79, 'P');
  Image<FileAreaRecord> img;
  img.Text(61, path79).At(141, {0x34, 0x12});
  EXPECT_EQ(img.rec.AreaPath(), path79);
  EXPECT_EQ(img.rec.Security(), 0x1234);  // the path does not run into the level
}

TEST(LimitsRecordLayout, LimitZeroComesAfterLimitsOneToSeven) {
  Image<LimitsRecord> img;
  // As words, this is level 100, then limits 1 to 7 as 10 to 70, then limit 0 as 60 at offset 16.
  // Put through the formula for the other limits, k = 0 would give offset 2 + (0 - 1) * 2 = 0 and
  // return the level, 100.
  img.At(0, {100, 0, 10, 0, 20, 0, 30, 0, 40, 0, 50, 0, 60, 0, 70, 0, 60, 0});
  EXPECT_EQ(img.rec.Security(), 100);
  EXPECT_EQ(img.rec.Limit(0), 60);
  for (int k = 1; k <= 7; ++k) EXPECT_EQ(img.rec.Limit(k), 10 * k) << k;
  LimitsRecord w;
  w.SetSecurity(100);
  w.SetLimit(0, 60);
  for (int k = 1; k <= 7; ++k) w.SetLimit(k, static_cast<std::uint16_t>(10 * k));
  EXPECT_EQ(w.raw, img.rec.raw);
}

TEST(ProtocolRecordLayout, FieldsAtTheirOffsets) {
  Image<ProtocolRecord> img;
  // The strings lie end to end with their length bytes: Command1 at 22 takes 1 + 127 bytes, so
  // Command2 starts at 150. A wrong maximum length in one field therefore shows as an overlap or a
  // gap before the next.
  img.Text(0, "Zmodem")
      .At(16, {'Z', 2, 0, 20, 98, 3})
      .Text(22, "send %1")
      .Text(150, "recv %1")
      .Text(278, "log1")
      .Text(345, "log2")
      .Text(412, "up")
      .Text(433, "down")
      .At(454, {6})
      .Text(455, "t3")
      .Text(516, "t4");
  const ProtocolRecord& p = img.rec;
  EXPECT_EQ(p.ProtocolName(), "Zmodem");
  EXPECT_EQ(p.Key(), 'Z');
  EXPECT_EQ(p.Setting17(), 2);
  EXPECT_EQ(p.Setting19(), 20);
  EXPECT_EQ(p.Setting20(), 98);
  EXPECT_EQ(p.Options(), 3);
  EXPECT_EQ(p.Command1(), "send %1");
  EXPECT_EQ(p.Command2(), "recv %1");
  EXPECT_EQ(p.Command3(), "log1");
  EXPECT_EQ(p.Command4(), "log2");
  EXPECT_EQ(p.Text1(), "up");
  EXPECT_EQ(p.Text2(), "down");
  EXPECT_EQ(p.Setting454(), 6);
  EXPECT_EQ(p.Text3(), "t3");
  EXPECT_EQ(p.Text4(), "t4");
}

TEST(SysInfoLayout, FieldsAtTheirOffsets) {
  Image<SysInfo> img;
  // Low byte first, these four bytes are 0x3B9AC9FF, or 999999999, so all four bytes of the
  // counter take part.
  img.At(0, {0xFF, 0xC9, 0x9A, 0x3B}).Text(4, "John Doe");
  EXPECT_EQ(img.rec.TotalCalls(), 999999999);
  EXPECT_EQ(img.rec.LastCaller(), "John Doe");
}

TEST(NodeStatusLayout, FieldsAtTheirOffsets) {
  Image<NodeStatusRecord> img;
  // Flags 0x05 combine kUserOnline and kWaitingForCall, and 0x80, 0x25 is 0x2580, or 9600. The
  // 0xEE behind ChatNumber would spoil the result if that field were read as a word.
  img.Text(0, "Jane Roe").At(36, {0x05, 10, 0x80, 0x25}).Text(40, "Helsinki").At(66, {2, 0xEE});
  const NodeStatusRecord& n = img.rec;
  EXPECT_EQ(n.OnlineName(), "Jane Roe");
  EXPECT_EQ(n.NodeFlags(), 0x05);
  EXPECT_EQ(n.NodeActivity(), 10);
  EXPECT_EQ(n.OnlineSpeed(), 9600);
  EXPECT_EQ(n.OnlineLocation(), "Helsinki");
  EXPECT_EQ(n.ChatNumber(), 2);
  EXPECT_EQ(NodeActivityText(n.NodeActivity(), n.ChatNumber()), "Chat #3");
}

TEST(NodeStatusLayout, WaitingRecordIsAllZeroButTheFlags) {
  Image<NodeStatusRecord> want;
  want.At(36, {0x04});
  NodeStatusRecord n;
  n.SetNodeFlags(NodeStatusRecord::kWaitingForCall);
  // Setting the flags must leave the other 75 bytes of the fresh record at zero.
  EXPECT_EQ(n.raw, want.rec.raw);
}

TEST(CallerRecordLayout, FieldsAtTheirOffsets) {
  Image<CallerRecord> img;
  // The 0xEE at 99 lies between the one-byte line number and the speed at 100. Neither may take it
  // in: 0x60, 0x09 alone is 0x0960, or 2400.
  img.Text(0, "Jane Roe")
      .Text(72, "Helsinki")
      .At(98, {3, 0xEE, 0x60, 0x09})
      .Text(102, "12-16-26")
      .Text(111, "10:05")
      .Text(117, "10:47");
  const CallerRecord& c = img.rec;
  EXPECT_EQ(c.CallerName(), "Jane Roe");
  EXPECT_EQ(c.CallerCity(), "Helsinki");
  EXPECT_EQ(c.CallerLine(), 3);
  EXPECT_EQ(c.CallerSpeed(), 2400);
  EXPECT_EQ(c.CallDate(), "12-16-26");
  EXPECT_EQ(c.LogonTime(), "10:05");
  EXPECT_EQ(c.LogoffTime(), "10:47");
}

TEST(ExtConfigLayout, NodeAndNodelistFields) {
  Image<ExtConfig> img;
  // The area option flags take one byte per area from 302, so area 200 is at 302 + 199 = 501.
  img.At(1847, {4}).Text(1848, "C:\\VNTX\\NODES").Text(2547, "C:\\NODELIST").At(2294, {2}).At(302, {1}).At(501, {7});
  EXPECT_EQ(img.rec.NodeCount(), 4);
  EXPECT_EQ(img.rec.NodePath(), "C:\\VNTX\\NODES");
  EXPECT_EQ(img.rec.NodelistPath(), "C:\\NODELIST");
  EXPECT_EQ(img.rec.AreaDefaultMode(), 2);
  EXPECT_EQ(img.rec.AreaOptionFlags(1), 1);
  EXPECT_EQ(img.rec.AreaOptionFlags(200), 7);
}

TEST(MainConfigLayout, AreaTableAndAddressIndex) {
  Image<MainConfig> img;
  img.At(1090, {1}).At(1289, {9}).Text(1911, "Local").At(1928, {3, 2, 1, 3});
  // Area entries are 39 bytes and areas count from 1, so area 200 starts at 1911 + 199 * 39 =
  // 9672. Its last flag set is 38 bytes further on, at 9710.
  img.Text(1911 + 199 * 39, "Last").At(9710, {0x77});
  EXPECT_EQ(img.rec.AreaAddressIndex(1), 1);
  EXPECT_EQ(img.rec.AreaAddressIndex(200), 9);
  MsgAreaEntry a1 = img.rec.MsgArea(1);
  EXPECT_EQ(a1.AreaName(), "Local");
  EXPECT_EQ(a1.Kind(), 3);
  EXPECT_EQ(a1.MsgKind(), 2);
  EXPECT_EQ(a1.OptionA(), 1);
  EXPECT_EQ(a1.OptionB(), 3);
  MsgAreaEntry a200 = img.rec.MsgArea(200);
  EXPECT_EQ(a200.AreaName(), "Last");
  EXPECT_EQ(a200.SysopAccess().Flags().sets[3], 0x77);  // last byte of the record
}

}  // namespace
}  // namespace vntx
