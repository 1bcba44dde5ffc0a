// The real MIGRATE on source systems written at the other packages'
// offsets, answers piped in; the results are read back field by field.
#include <gtest/gtest.h>

#include "migrate/tests/runner.h"
#include "migrate/tests/sources.h"
#include "records/areas.h"
#include "records/config.h"
#include "records/sysfiles.h"
#include "records/userbase.h"
#include "support/tempdir.h"

namespace vntx::migrate {
namespace {

using testing::Migrate;
using vntx::testing::TempDir;

// Reads a file as an array of fixed-size records. A partial record at the end is left out and
// fails the size check, which is an EXPECT because ASSERT can't be used in a function that returns
// a value.
template <class Rec>
std::vector<Rec> Records(const std::string& path) {
  std::vector<std::uint8_t> b = ReadWholeFile(path);
  std::vector<Rec> out(b.size() / Rec::kSize);
  for (std::size_t i = 0; i < out.size(); ++i) std::copy_n(b.data() + i * Rec::kSize, Rec::kSize, out[i].raw.begin());
  EXPECT_EQ(b.size() % Rec::kSize, 0u) << path;
  return out;
}

// For files that hold exactly one record. An empty file fails the test but still yields a blank
// record, so the caller's field checks run without an out-of-range access.
template <class Rec>
Rec One(const std::string& path) {
  auto v = Records<Rec>(path);
  EXPECT_EQ(v.size(), 1u) << path;
  return v.empty() ? Rec{} : v[0];
}

// The text piped to the program, one answer a line: package number, source directory, target
// directory. `more` is added as it stands and has to bring its own line ends.
std::string Answers(const std::string& package, const std::string& in, const std::string& out,
                    const std::string& more = "") {
  return package + "\n" + in + "\n" + out + "\n" + more;
}

class Import : public ::testing::Test {
 protected:
  // Has to stay ahead of in_ and out_, whose initializers use it: members are initialized in the
  // order of their declaration.
  TempDir root_{"migrate"};
  std::string in_ = root_ / "in";
  std::string out_ = root_ / "out";
  void SetUp() override {
    std::filesystem::create_directory(in_);
    std::filesystem::create_directory(out_);
  }
  std::string Out(const std::string& name) const { return out_ + "/" + name; }
};

TEST_F(Import, QuickBbsConfigurationAndAreas) {
  fixture::WriteQuickBbs(in_);
  auto r = Migrate(root_.path(), Answers("1", in_, out_));
  // Stops here on a failed run, since the files read below might not exist; the program's output
  // is shown with the failure.
  ASSERT_EQ(r.code, 0) << r.out;
  EXPECT_NE(r.out.find("QuickBBS conversion completed..."), std::string::npos);

  auto cfg = One<MainConfig>(Out("CONFIG.BBS"));
  EXPECT_EQ(cfg.CommPort(), 2);
  EXPECT_EQ(cfg.U16(2), 1200);
  EXPECT_EQ(cfg.Str(8, 70), "ATZ|");
  EXPECT_EQ(cfg.MenuPath(), "C:\\QBBS\\MENU");
  EXPECT_EQ(cfg.Str(562, 5), "13:05");
  // 586 is 562 + 6 * 4, the last of the five time texts.
  EXPECT_EQ(cfg.Str(586, 5), "00:00");
  EXPECT_EQ(cfg.Str(592, 5), "23:59");
  EXPECT_EQ(cfg.U16(1068), 11);
  EXPECT_EQ(cfg.NewUserSecurity(), 5);
  EXPECT_EQ(cfg.HighSecurityLevel(), 65535);
  EXPECT_EQ(cfg.SysopName(), "Sam Sysop");
  EXPECT_EQ(cfg.BbsName(), "Quick Test BBS");
  EXPECT_EQ(cfg.Str(986, 40), "CONNECT 4800");
  EXPECT_EQ(cfg.U8(804), 1);
  EXPECT_EQ(cfg.U8(984), 16);

  // Events: dates on both sides of 2000, and one beyond 2099.
  EXPECT_EQ(cfg.Event(0).Status(), 1);
  EXPECT_EQ(cfg.Event(0).StartTime(), "02:00");
  EXPECT_EQ(cfg.Event(0).U8(7), 4);
  EXPECT_EQ(cfg.Event(0).U8(9), 6);
  EXPECT_EQ(cfg.Event(0).LastRunDate(), "03-15-26");
  EXPECT_EQ(cfg.Event(1).LastRunDate(), "12-31-99");
  EXPECT_EQ(cfg.Event(2).LastRunDate(), "00-00-00");

  // Areas: a 40-character name, area 200, levels not capped.
  MsgAreaEntry a1 = cfg.MsgArea(1);
  // The same 40-character name is cut to three widths: 16 here, 30 and 12 in the board record. The
  // check on the output further down wants the cut reported as well.
  EXPECT_EQ(a1.AreaName(), fixture::Forty().substr(0, 16));
  EXPECT_EQ(a1.Kind(), 3);
  EXPECT_EQ(a1.OptionB(), 2);
  EXPECT_EQ(a1.ReadAccess().Security(), 65535);
  EXPECT_EQ(a1.ReadAccess().Flags().sets[0], 0x0F);
  EXPECT_EQ(a1.WriteAccess().Security(), 32001);
  EXPECT_EQ(cfg.AreaAddressIndex(1), 2);
  EXPECT_EQ(cfg.MsgArea(200).AreaName(), "Area two hundred");
  EXPECT_EQ(cfg.MsgArea(200).OptionB(), 1);
  EXPECT_FALSE(cfg.MsgArea(100).InUse());

  auto boards = Records<BoardRecord>(Out("BOARDS.BBS"));
  ASSERT_EQ(boards.size(), 200u);
  EXPECT_EQ(boards[0].AreaName(), fixture::Forty().substr(0, 30));
  EXPECT_EQ(boards[0].QwkName(), fixture::Forty().substr(0, 12));
  EXPECT_EQ(boards[0].KindLetter(), 'L');
  EXPECT_EQ(boards[0].BoardFlags(), 0x1F);
  EXPECT_EQ(boards[0].AddressIndex(), 2);
  EXPECT_EQ(boards[199].AreaName(), "Area two hundred");
  EXPECT_EQ(boards[199].BoardFlags(), 0x1A);
  EXPECT_EQ(boards[50].BoardFlags(), 0x1A);
  auto echo = ReadWholeFile(Out("ECHOORIG.CTL"));
  // Compares the whole file, so it also proves that no other area writes a line.
  EXPECT_EQ(std::string(echo.begin(), echo.end()), "1 Origin of area one\r\n200 Last origin\r\n");
  EXPECT_NE(r.out.find("Message area 1: the name"), std::string::npos) << r.out;

  auto ext = One<ExtConfig>(Out("VCONFIG.BBS"));
  EXPECT_EQ(ext.PortName(), "COM2");
  EXPECT_EQ(ext.QwkId(), "MYBBS");
  EXPECT_EQ(ext.UserColour(0), 14);
  EXPECT_EQ(ext.UserColour(9), 7);
  EXPECT_EQ(ext.AgeLineOff(), 0);
  EXPECT_EQ(ext.U8(2024), 0xD1);
  EXPECT_EQ(ext.Str(2250, 40), "Somewhere");
  EXPECT_EQ(ext.Str(2326, 5), "00:00");
  // The seventh text of its run: six bytes a text put it 6 * 6 = 36 past the first.
  EXPECT_EQ(ext.Str(2368 + 36, 5), "23:59");
  EXPECT_EQ(ext.U16(2958), 11);
  EXPECT_EQ(ext.U16(2958 + 18), 99);
  EXPECT_EQ(ext.Str(2797, 40), "CONNECT 14400");
  EXPECT_EQ(ext.Str(0, 66), in_);

  auto files = Records<FileAreaRecord>(Out("FLSEARCH.BBS"));
  ASSERT_EQ(files.size(), 2u);
  EXPECT_EQ(files[0].AreaName(), "Uploads");
  EXPECT_EQ(files[0].Security(), 32001);
  EXPECT_EQ(files[0].Options(), 0x04);
  EXPECT_EQ(files[0].ListPath(), "*");
  EXPECT_EQ(files[1].AreaName(), "Games");
  EXPECT_EQ(files[1].Options(), 0);

  auto limits = Records<LimitsRecord>(Out("LIMITS.BBS"));
  ASSERT_EQ(limits.size(), 3u);
  EXPECT_EQ(limits[0].Security(), 100);
  EXPECT_EQ(limits[0].Limit(0), 60);
  EXPECT_EQ(limits[0].Limit(1), 0);
  EXPECT_EQ(limits[0].Limit(2), 0);
  EXPECT_EQ(limits[0].Limit(3), 30);
  EXPECT_EQ(limits[0].Limit(7), 30);
  EXPECT_EQ(limits[1].Security(), 32655);
  EXPECT_EQ(limits[2].Limit(7), 7);
  EXPECT_NE(r.out.find("LIMITS.CTL line 5"), std::string::npos) << r.out;
}

TEST_F(Import, QuickBbsUsers) {
  fixture::WriteQuickBbs(in_);
  auto r = Migrate(root_.path(), Answers("1", in_, out_));
  ASSERT_EQ(r.code, 0) << r.out;
  auto users = Records<UserRecord>(Out("USERS.BBS"));
  auto exts = Records<UserExtRecord>(Out("VUSERS.BBS"));
  auto index = Records<NameIndexEntry>(Out("NAMEIDX.BBS"));
  ASSERT_EQ(users.size(), 3u);
  ASSERT_EQ(exts.size(), 3u);
  ASSERT_EQ(index.size(), 3u);
  // The file is there at full size from the start, with 400 zero bytes for each of the three
  // users.
  EXPECT_EQ(ReadWholeFile(Out("LASTREAD.BBS")), std::vector<std::uint8_t>(3 * 400, 0));

  // One row per user, in output order. The levels 32001 and 65535 show that user security is not
  // capped. Bit 2 of extAttr goes with bit 5 of attr: 0x20 is paired with 0x05, and 0x00 with
  // 0x09.
  struct Want {
    const char* name;
    std::uint16_t security;
    std::uint8_t attr;
    const char* birthday;
    std::uint16_t extAttr;
    const char* alias;
    const char* lastDate;
  } want[] = {
      {fixture::kCp437Name, 0, 0x7F, "05-17-08", 0x0D, "", "03-04-08"},
      {"John Doe", 32001, 0x20, "01-02-65", 0x05, "Johnny", "12-31-99"},
      {"Max Power", 65535, 0x00, "00-00-00", 0x09, "", "01-01-00"},
  };
  for (int i = 0; i < 3; ++i) {
    // Adds the user's index to a failure message, as the three rows share the checks below.
    SCOPED_TRACE(i);
    const auto& u = users[i];
    const auto& x = exts[i];
    EXPECT_EQ(u.Name(), want[i].name);
    EXPECT_EQ(u.Security(), want[i].security);
    EXPECT_EQ(u.Attributes(), want[i].attr);
    // The link has to hold both ways: user i names extended record i, and UserPointer below leads
    // back to user i.
    EXPECT_EQ(u.ExtPointer(), i);
    EXPECT_EQ(u.Password(), "secret");
    EXPECT_EQ(u.Credit(), 100);
    EXPECT_EQ(u.ScreenLength(), 24);
    EXPECT_EQ(u.LastDate(), want[i].lastDate);
    EXPECT_EQ(u.Age(), 0);
    EXPECT_EQ(x.Name(), u.Name());
    EXPECT_EQ(x.UserPointer(), i);
    EXPECT_EQ(x.Birthday(), want[i].birthday);
    EXPECT_EQ(x.ExtAttributes(), want[i].extAttr);
    EXPECT_EQ(x.Alias(), want[i].alias);
    // On this path the first date and time repeat the last ones. The other package's test expects
    // a date of its own and a fixed 00:00.
    EXPECT_EQ(x.FirstDate(), u.LastDate());
    EXPECT_EQ(x.FirstTime(), u.LastTime());
    EXPECT_EQ(x.FlagsCopy(), u.Flags());
    EXPECT_EQ(x.Str(272, 8), u.LastDate());
    EXPECT_EQ(x.Colour(0), 14);
    EXPECT_EQ(index[i].NameKey(), IndexKey(u.Name()));
    // A user without an alias is indexed under the name in the alias key too.
    EXPECT_EQ(index[i].AliasKey(), IndexKey(*want[i].alias ? want[i].alias : u.Name()));
  }
  // Boards 1 and 8 are the ends of the first group of eight and 200 is the last board, so
  // numbering that is off by one would show.
  EXPECT_TRUE(exts[1].CombinedBoard(1));
  EXPECT_TRUE(exts[1].CombinedBoard(8));
  EXPECT_TRUE(exts[1].CombinedBoard(200));
  EXPECT_FALSE(exts[1].CombinedBoard(2));
  EXPECT_FALSE(exts[0].CombinedBoard(1));
  // A record number past the end of a side file is no failure: the user is still converted, and a
  // note names the file and the number.
  EXPECT_NE(r.out.find("ALIAS.BBS record 9 lies beyond"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("COMBINED.BBS record 50 lies beyond"), std::string::npos) << r.out;
}

TEST_F(Import, RemoteAccess) {
  fixture::WriteRemoteAccess(in_);
  auto r = Migrate(root_.path(), Answers("2", in_, out_));
  ASSERT_EQ(r.code, 0) << r.out;
  EXPECT_NE(r.out.find("Remote Access conversion completed..."), std::string::npos);

  auto cfg = One<MainConfig>(Out("CONFIG.BBS"));
  EXPECT_EQ(cfg.CommPort(), 3);
  EXPECT_EQ(cfg.U16(6), 45);
  // A rejected time becomes 00:00, while a valid one such as 08:30 passes unchanged. The notes
  // checked below quote the rejected texts.
  EXPECT_EQ(cfg.Str(562, 5), "00:00");
  EXPECT_EQ(cfg.Str(568, 5), "08:30");
  EXPECT_EQ(cfg.Str(592, 5), "00:00");
  EXPECT_EQ(cfg.NewUserSecurity(), 32650);
  EXPECT_EQ(cfg.HighSecurityLevel(), 32000);
  EXPECT_EQ(cfg.Str(842, 70), "Loading .....");
  // The pattern k * 3, cut to a byte, differs between neighbours, so a block copied one byte off
  // would fail. ASSERT stops at the first wrong byte instead of reporting up to 570 of them.
  for (int k = 0; k < 570; ++k) ASSERT_EQ(cfg.raw[1341 + k], static_cast<std::uint8_t>(k * 3)) << k;
  EXPECT_NE(r.out.find("\"25:00\""), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("\"7:5\""), std::string::npos) << r.out;

  MsgAreaEntry a1 = cfg.MsgArea(1);
  EXPECT_EQ(a1.Kind(), 3);
  EXPECT_EQ(a1.OptionA(), 1);
  // The value 1 needs attribute bits 0x08 and 0x20 together; area 200 below expects 3, which comes
  // from 0x08 alone.
  EXPECT_EQ(a1.OptionB(), 1);
  EXPECT_EQ(a1.ReadAccess().Security(), 32650);
  EXPECT_EQ(a1.ReadAccess().Flags().sets[0], 0x11);
  EXPECT_EQ(a1.WriteAccess().Security(), 32320);
  EXPECT_EQ(a1.SysopAccess().Security(), 32655);
  EXPECT_EQ(cfg.AreaAddressIndex(1), 4);
  EXPECT_EQ(cfg.MsgArea(200).OptionB(), 3);
  auto boards = Records<BoardRecord>(Out("BOARDS.BBS"));
  ASSERT_EQ(boards.size(), 200u);
  EXPECT_EQ(boards[0].KindLetter(), 'L');
  EXPECT_EQ(boards[0].Kind(), 3);
  // 0x1D is the constant 0x18 plus 1 from attribute bit 1 and 4 from attribute bit 6. Area 200 has
  // only the bit kept in CONFIG.RA: 0x18 + 2 = 0x1A.
  EXPECT_EQ(boards[0].BoardFlags(), 0x1D);
  EXPECT_EQ(boards[199].BoardFlags(), 0x1A);

  auto ext = One<ExtConfig>(Out("VCONFIG.BBS"));
  EXPECT_EQ(ext.NodeCount(), 2);
  EXPECT_EQ(ext.NodePath(), "C:\\RA\\NODES");
  EXPECT_EQ(ext.PortName(), "COM3");
  EXPECT_EQ(ext.U8(836), 11);
  EXPECT_EQ(ext.Str(2326, 5), "23:59");
  // Comes from the same source text as offset 592 of the main config, so both files have to show
  // the same time.
  EXPECT_EQ(ext.Str(2368, 5), "00:00");
  // Four of the seven three-state bytes, whose source offsets are scattered. Neighbours expect
  // different values, so an exchanged pair would show.
  EXPECT_EQ(ext.U8(2319), 1);
  EXPECT_EQ(ext.U8(2320), 2);
  EXPECT_EQ(ext.U8(2321), 1);
  EXPECT_EQ(ext.U8(2322), 0);
  EXPECT_EQ(ext.Str(2250, 40), "");
  EXPECT_EQ(ext.QwkId(), "MYBBS");

  auto files = Records<FileAreaRecord>(Out("FLSEARCH.BBS"));
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(files[0].Security(), 32650);
  // Both source bits are inverted: bit 1 is clear and sets 0x10, bit 0 is set and leaves 0x20 off.
  EXPECT_EQ(files[0].Options(), 0x10);

  auto users = Records<UserRecord>(Out("USERS.BBS"));
  auto exts = Records<UserExtRecord>(Out("VUSERS.BBS"));
  ASSERT_EQ(users.size(), 3u);
  ASSERT_EQ(exts.size(), 3u);
  EXPECT_EQ(users[0].Name(), fixture::kCp437Name);
  // User security takes no cap on this path either: 65000 is expected in full.
  EXPECT_EQ(users[0].Security(), 65000);
  EXPECT_EQ(users[0].Attributes(), 0xA1);
  // User 0 has extended record 2, user 1 record 0: out of order.
  EXPECT_EQ(exts[0].Alias(), "Two alias");
  EXPECT_EQ(exts[0].Birthday(), "05-17-08");
  // The 0x4 comes from bit 5 of attribute 0xA1. 0x80 and 0x200 come from the second attribute
  // byte, with its bit 2 set and its bit 0 clear.
  EXPECT_EQ(exts[0].ExtAttributes(), 0x1 | 0x4 | 0x80 | 0x200);
  EXPECT_EQ(exts[1].Alias(), "Zero alias");
  EXPECT_EQ(exts[1].Comment(), "Comment zero");
  EXPECT_EQ(exts[1].FirstDate(), "02-02-02");
  EXPECT_EQ(exts[1].Birthday(), "01-02-65");
  EXPECT_EQ(exts[1].ExpirationDate(), "12-31-30");
  EXPECT_EQ(exts[1].U8(268), 6);
  EXPECT_EQ(exts[1].U8(269), 5);
  EXPECT_EQ(exts[1].U8(66), 0xAA);
  EXPECT_EQ(exts[1].ExtAttributes(), 0x1);
  EXPECT_EQ(exts[1].FirstTime(), "00:00");
  // User 2's record number lies beyond the end: no extended data, a note.
  EXPECT_EQ(exts[2].Alias(), "");
  // Empty, not 00-00-00: without an extended record the text is read from a block of zeros, whose
  // length byte is 0.
  EXPECT_EQ(exts[2].Birthday(), "");
  EXPECT_EQ(exts[2].UserPointer(), 2);
  EXPECT_NE(r.out.find("USERSXI.BBS record 300 lies beyond"), std::string::npos) << r.out;

  auto protos = Records<ProtocolRecord>(Out("VPROTO.BBS"));
  ASSERT_EQ(protos.size(), 15u);
  EXPECT_EQ(protos[0].ProtocolName(), "Zmodem");
  EXPECT_EQ(protos[0].Key(), 'Z');
  EXPECT_EQ(protos[0].Setting17(), 2);
  // A batch protocol gets 20 here and option bit 1 below; the second record is not batch and
  // expects 1.
  EXPECT_EQ(protos[0].Setting19(), 20);
  EXPECT_EQ(protos[0].Setting20(), 98);
  EXPECT_EQ(protos[0].Options(), 0x02);
  EXPECT_EQ(protos[0].Command1(), "dsz port %P sz %F");
  // The stored command ends at the 66 characters the target holds, and the cut has to appear in
  // the output too.
  EXPECT_EQ(protos[0].Command3(), std::string(66, 'c'));
  EXPECT_EQ(protos[0].Text3(), std::string(60, 'k'));
  EXPECT_EQ(protos[1].Setting19(), 1);
  EXPECT_NE(r.out.find("cut to 66 characters"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("cut to 60 characters"), std::string::npos) << r.out;
}

}  // namespace
}  // namespace vntx::migrate
