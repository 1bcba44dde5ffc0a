// The Maximus user file, 1.02 and 2.00 records, through the real MIGRATE.
#include <gtest/gtest.h>

#include "migrate/tests/runner.h"
#include "migrate/tests/sources.h"
#include "records/userbase.h"
#include "support/tempdir.h"

namespace vntx::migrate {
namespace {

using fixture::Buf;
using fixture::W;
using fixture::Z;
using testing::Migrate;
using vntx::testing::TakeSnapshot;
using vntx::testing::TempDir;

// Builds Maximus user files in memory, runs MIGRATE on them and reads the converted user files
// back as records. A MaxUser holds the values a test cares about; MaxRecord turns it into bytes,
// and the fixture joins the records, saves them as USER.BBS and feeds the dialogue its answers.
// One struct serves two layouts, so lastCall counts in the short record and dosDate and dosTime in
// the long one. The file has to be saved before Run is called, since MIGRATE reads it from the
// input directory.
struct MaxUser {
  std::string name;
  std::int16_t priv;
  std::uint8_t bits = 0;
  std::uint16_t delFlags = 0;
  std::string lastCall;       // 1.02 text
  std::uint16_t dosDate = 0;  // 2.00 stamp
  std::uint16_t dosTime = 0;
  std::uint32_t upKb = 0, downKb = 0;
  std::uint8_t video = 0;
};

// One record of `len` bytes; byte 161 tells the length in 20-byte units.
Buf MaxRecord(const MaxUser& u, std::size_t len) {
  Buf b(len, 0);
  // The cut at 36 lets a long name fill its field to the last byte, with no zero behind it, and
  // the city starts right after it at 36.
  Z(b, 0, u.name.substr(0, 36));
  Z(b, 36, "Springfield");
  Z(b, 72, "Maxi");
  Z(b, 93, "555-0000");
  Z(b, 112, "pw");
  W(b, 128, 42);
  b[133] = u.video;
  b[138] = u.bits;
  // A negative class keeps its bit pattern: -2 is stored as 65534, which a reader has to take as
  // signed again.
  W(b, 140, static_cast<std::uint16_t>(u.priv));
  b[161] = static_cast<std::uint8_t>(len / 20);
  W(b, 164, u.delFlags);
  // The length picks the layout. A 240-byte record has a binary date and time and 32-bit kilobyte
  // counts; a 180-byte one has the date as text at 142 and 16-bit counts, so a larger count would
  // lose its high bits here.
  if (len >= 240) {
    W(b, 192, u.dosDate);
    W(b, 194, u.dosTime);
    fixture::D(b, 202, u.upKb);
    fixture::D(b, 206, u.downKb);
  } else {
    Z(b, 142, u.lastCall);
    W(b, 166, static_cast<std::uint16_t>(u.upKb));
    W(b, 168, static_cast<std::uint16_t>(u.downKb));
  }
  b[175] = 23;
  W(b, 176, 5);
  W(b, 178, 6);
  return b;
}

template <class Rec>
std::vector<Rec> Records(const std::string& path) {
  std::vector<std::uint8_t> b = ReadWholeFile(path);
  // The division drops an incomplete record at the end, so a file with a few stray bytes still
  // gives whole records. Tests compare out's size with the number of users.
  std::vector<Rec> out(b.size() / Rec::kSize);
  for (std::size_t i = 0; i < out.size(); ++i) std::copy_n(b.data() + i * Rec::kSize, Rec::kSize, out[i].raw.begin());
  return out;
}

class Maximus : public ::testing::Test {
 protected:
  // Must stay above in_ and out_: members are initialized in the order they are declared, and both
  // paths are made from root_.
  TempDir root_{"migrate-max"};
  std::string in_ = root_ / "in";
  std::string out_ = root_ / "out";
  void SetUp() override {
    std::filesystem::create_directory(in_);
    std::filesystem::create_directory(out_);
  }
  void WriteFile(const std::vector<MaxUser>& users, std::size_t len) {
    Buf all;
    for (const auto& u : users) {
      Buf r = MaxRecord(u, len);
      all.insert(all.end(), r.begin(), r.end());
    }
    fixture::Save(in_, "USER.BBS", all);
  }
  // Answers in the order they are asked: package 3, input directory, output directory, user file.
  // The file name goes in lower case though it was saved as USER.BBS, so the conversion also has
  // to find it in another case. Further answers go in `more`.
  testing::Result Run(const std::string& more = "") {
    return Migrate(root_.path(), "3\n" + in_ + "\n" + out_ + "\nuser.bbs\n" + more);
  }
};

TEST_F(Maximus, Version102Records) {
  // Four users cover the text dates: a two-digit year, a lower-case month with a four-digit year,
  // no date, and a month that doesn't exist with a one-digit day.
  WriteFile({{"Sysop Sam", 10, 0x30, 0, "12 Jan 93 14:22:10"},
             {"Twit Tom", -2, 0x88, 0, "01 feb 2008 07:05:00"},
             {"Gone Gus", 1, 0x00, 3, ""},
             {std::string(36, 'N'), 6553, 0x00, 2, "5 Xyz 99 01:02:03"}},
            180);
  auto r = Run();
  ASSERT_EQ(r.code, 0) << r.out;
  EXPECT_NE(r.out.find("Maximus user file conversion complete."), std::string::npos);
  auto users = Records<UserRecord>(out_ + "/USERS.BBS");
  auto exts = Records<UserExtRecord>(out_ + "/VUSERS.BBS");
  ASSERT_EQ(users.size(), 4u);
  ASSERT_EQ(exts.size(), 4u);
  EXPECT_EQ(ReadWholeFile(out_ + "/NAMEIDX.BBS").size(), 4u * 9);
  EXPECT_EQ(ReadWholeFile(out_ + "/LASTREAD.BBS").size(), 4u * 400);

  const auto& s = users[0];
  EXPECT_EQ(s.Name(), "Sysop Sam");
  EXPECT_EQ(s.City(), "Springfield");
  EXPECT_EQ(s.HomePhone(), "555-0000");
  EXPECT_EQ(s.Password(), "pw");
  EXPECT_EQ(s.Calls(), 42);
  // Classes are multiplied by ten: 10 gives 100, and 6553 further down gives 65530, the largest
  // product that fits a 16-bit word.
  EXPECT_EQ(s.Security(), 100);
  EXPECT_EQ(s.LastDate(), "01-12-93");
  EXPECT_EQ(s.LastTime(), "14:22");
  EXPECT_EQ(s.ScreenLength(), 23);
  EXPECT_EQ(s.Credit(), 5);
  EXPECT_EQ(s.Pending(), 6);
  // Bits 4 and 5: more prompts and ANSI; bit 3 clear: full-screen editor.
  EXPECT_EQ(s.Attributes(), 0x04 | 0x08 | 0x40);
  EXPECT_EQ(s.ExtPointer(), 0);
  EXPECT_EQ(exts[0].Alias(), "Maxi");
  EXPECT_EQ(exts[0].FirstDate(), "01-12-93");
  EXPECT_EQ(exts[0].FirstTime(), "14:22");
  EXPECT_EQ(exts[0].ExtAttributes(), 1);
  EXPECT_EQ(exts[0].UserPointer(), 0);

  // The twit class is locked out, not raised above the sysop.
  EXPECT_EQ(users[1].Security(), 0);
  // Sam's 0x40 is missing here because 0x88 has bit 3 set.
  EXPECT_EQ(users[1].Attributes(), 0x02);
  EXPECT_EQ(users[1].LastDate(), "02-01-08");
  // Deleted and permanent flags.
  EXPECT_EQ(users[2].Attributes() & (UserRecord::kDeleted | UserRecord::kNoKill),
            UserRecord::kDeleted | UserRecord::kNoKill);
  EXPECT_EQ(users[2].LastDate(), "");
  // Flag value 2 alone gives No-Kill without the deleted bit; Gus, with 3, got both.
  EXPECT_EQ(users[3].Attributes() & 0x11, UserRecord::kNoKill);
  // A name filling its field without a zero ends there, cut to 35.
  EXPECT_EQ(users[3].Name(), std::string(35, 'N'));
  EXPECT_EQ(users[3].Security(), 65530);
  // The unknown month becomes 00 and the day is padded to two digits; the date isn't dropped.
  EXPECT_EQ(users[3].LastDate(), "00-05-99");
}

TEST_F(Maximus, Version200Records) {
  // DOS date: years since 1980 from bit 9, month from bit 5, day below. 17 May 2008 is 28 * 512 +
  // 5 * 32 + 17 = 14513.
  auto stamp = [](int y, int m, int d) { return static_cast<std::uint16_t>((y - 1980) << 9 | m << 5 | d); };
  WriteFile({{"New Style", 5, 0x00, 0, "", stamp(2008, 5, 17), static_cast<std::uint16_t>(10 << 11 | 30 << 5), 70000,
              1234, 1},
             {"Old Style", 7000, 0x20, 0, "", stamp(1999, 12, 31), static_cast<std::uint16_t>(23 << 11 | 59 << 5), 0, 0,
              0}},
            240);
  auto r = Run();
  ASSERT_EQ(r.code, 0) << r.out;
  auto users = Records<UserRecord>(out_ + "/USERS.BBS");
  ASSERT_EQ(users.size(), 2u);
  EXPECT_EQ(users[0].LastDate(), "05-17-08");
  EXPECT_EQ(users[0].LastTime(), "10:30");
  // 70000 doesn't fit the 16-bit target field and is capped; cut to its low 16 bits it would read
  // 4464.
  EXPECT_EQ(users[0].UploadKb(), 65535);
  EXPECT_EQ(users[0].DownloadKb(), 1234);
  EXPECT_EQ(users[0].Attributes() & UserRecord::kAnsiGraphics, UserRecord::kAnsiGraphics);
  EXPECT_EQ(users[0].Security(), 50);
  // Bit 5 of the 1.02 byte is not ANSI in a 2.00 record; the video byte is.
  EXPECT_EQ(users[1].Attributes() & UserRecord::kAnsiGraphics, 0);
  EXPECT_EQ(users[1].LastDate(), "12-31-99");
  // Class 7000 times ten is 70000, which is capped too and doesn't wrap to a low level.
  EXPECT_EQ(users[1].Security(), 65535);
}

TEST_F(Maximus, ShortRecordLengthIsRefused) {
  Buf b = MaxRecord({"Someone", 10, 0, 0, "", 0, 0, 0, 0, 0}, 180);
  b[161] = 5;  // 100-byte records: no Maximus user file
  fixture::Save(in_, "USER.BBS", b);
  fixture::SaveText(out_, "USERS.BBS", "old users");
  auto before = TakeSnapshot(out_);
  auto r = Run("y\n");
  EXPECT_EQ(r.code, 1) << r.out;
  EXPECT_NE(r.out.find("is no Maximus user file"), std::string::npos) << r.out;
  EXPECT_EQ(TakeSnapshot(out_), before);
}

TEST_F(Maximus, MissingFileAsksAgainAndBlankAborts) {
  auto before = TakeSnapshot(out_);
  // The missing name is reported and asked for again; the blank line then leads to the abort
  // question, which the y confirms.
  auto r = Migrate(root_.path(), "3\n" + in_ + "\n" + out_ + "\nnothere.bbs\n\ny\n");
  EXPECT_EQ(r.code, 1) << r.out;
  EXPECT_NE(r.out.find("nothere.bbs' -=> File not found"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("Abort conversion"), std::string::npos) << r.out;
  EXPECT_EQ(TakeSnapshot(out_), before);
}

}  // namespace
}  // namespace vntx::migrate
