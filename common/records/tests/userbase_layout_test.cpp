// Layouts of USERS.BBS, VUSERS.BBS and NAMEIDX.BBS records against byte
// fixtures built by hand from the tables (not by the records' own setters).
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "records/userbase.h"

namespace vntx {
namespace {

// Hand-made record bytes: every value placed byte by byte.
template <std::size_t N>
struct Fixture {
  // Starts as all zeros, so bytes that are not placed read as zero.
  std::array<std::uint8_t, N> b{};
  void Byte(std::size_t o, std::uint8_t v) { b[o] = v; }
  // Takes the two bytes separately, low byte first, so the fixture does not depend on the byte
  // order of the host or on the code under test.
  void Word(std::size_t o, std::uint8_t lo, std::uint8_t hi) { b[o] = lo, b[o + 1] = hi; }
  void Text(std::size_t o, const std::string& s) {
    b[o] = static_cast<std::uint8_t>(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) b[o + 1 + i] = static_cast<std::uint8_t>(s[i]);
  }
  template <class Rec>
  Rec Record() const {
    Rec r;
    // The array types must match, so this compiles only when N is the exact size of the record.
    r.raw = b;
    return r;
  }
};

Fixture<158> UserFixture() {
  Fixture<158> f;
  f.Text(0, "Alice Example");
  f.Text(36, "Tampere");
  f.Text(62, "secret");
  f.Text(78, "555-0100");
  f.Text(91, "555-0199");
  f.Text(104, "23:59");
  f.Text(110, "12-31-99");
  f.Byte(119, 0x5A);
  // One different bit in each of the four flag sets: 0x01 is flag 1, 0x02 flag 2, 0x04 flag 3 and
  // 0x80 flag 8.
  f.Byte(120, 0x01), f.Byte(121, 0x02), f.Byte(122, 0x04), f.Byte(123, 0x80);
  f.Word(124, 0xFE, 0xFF);  // Credit -2
  f.Word(126, 0x34, 0x12);  // Pending 0x1234
  // The top bit is set, so a getter that treated the word as signed would return a negative
  // number.
  f.Word(128, 0xEF, 0xBE);  // MsgsPosted 0xBEEF (unsigned)
  f.Word(130, 0x02, 0x01);
  f.Word(132, 0x00, 0x7D);  // Security 32000
  f.Word(134, 0x03, 0x00);
  f.Word(136, 0x04, 0x00);
  f.Word(138, 0x05, 0x00);
  f.Word(140, 0x06, 0x01);
  f.Word(142, 0x07, 0x02);
  f.Word(144, 0x9C, 0xFF);  // TodayKb -100
  f.Word(146, 0x3C, 0x00);
  f.Word(148, 0x18, 0x00);
  // Reserved bytes get nonzero values so that a write which cleared them would show in the round
  // trip.
  f.Word(150, 0xAA, 0xBB);  // reserved
  f.Byte(152, 255);
  // This word starts at an odd offset, directly after the one-byte age, so the layout has no
  // padding.
  f.Word(153, 0xFF, 0xFF);  // ExtPointer -1
  f.Byte(155, 0xCC), f.Byte(156, 0xDD), f.Byte(157, 0xEE);  // reserved
  return f;
}

TEST(UserRecordLayout, EveryFieldAtItsOffset) {
  UserRecord u = UserFixture().Record<UserRecord>();
  EXPECT_EQ(u.Name(), "Alice Example");
  EXPECT_EQ(u.City(), "Tampere");
  EXPECT_EQ(u.Password(), "secret");
  EXPECT_EQ(u.DataPhone(), "555-0100");
  EXPECT_EQ(u.HomePhone(), "555-0199");
  EXPECT_EQ(u.LastTime(), "23:59");
  EXPECT_EQ(u.LastDate(), "12-31-99");
  EXPECT_EQ(u.Attributes(), 0x5A);
  // Get takes the set counted from 0 and the flag counted from 1.
  EXPECT_TRUE(u.Flags().Get(0, 1));
  EXPECT_TRUE(u.Flags().Get(1, 2));
  EXPECT_TRUE(u.Flags().Get(2, 3));
  EXPECT_TRUE(u.Flags().Get(3, 8));
  EXPECT_FALSE(u.Flags().Get(3, 1));
  EXPECT_EQ(u.Credit(), -2);
  EXPECT_EQ(u.Pending(), 0x1234);
  EXPECT_EQ(u.MsgsPosted(), 0xBEEF);
  EXPECT_EQ(u.HighMsgRead(), 0x0102);
  EXPECT_EQ(u.Security(), 32000);
  EXPECT_EQ(u.Calls(), 3);
  EXPECT_EQ(u.Uploads(), 4);
  EXPECT_EQ(u.Downloads(), 5);
  EXPECT_EQ(u.UploadKb(), 0x0106);
  EXPECT_EQ(u.DownloadKb(), 0x0207);
  EXPECT_EQ(u.TodayKb(), -100);
  EXPECT_EQ(u.Elapsed(), 60);
  EXPECT_EQ(u.ScreenLength(), 24);
  EXPECT_EQ(u.Age(), 255);
  EXPECT_EQ(u.ExtPointer(), -1);
}

TEST(UserRecordLayout, AttributeBits) {
  UserRecord u;
  // One bit at a time, so that a test reading the wrong bit cannot pass by way of another that
  // happens to be set.
  u.SetAttributes(0x01);
  EXPECT_TRUE(u.IsDeleted());
  EXPECT_FALSE(u.IsNoKill());
  u.SetAttributes(0x10);
  EXPECT_TRUE(u.IsNoKill());
  EXPECT_EQ(UserRecord::kScreenClears, 0x02);
  EXPECT_EQ(UserRecord::kMorePrompts, 0x04);
  EXPECT_EQ(UserRecord::kAnsiGraphics, 0x08);
  EXPECT_EQ(UserRecord::kIgnoreDownloadHours, 0x20);
  EXPECT_EQ(UserRecord::kFullScreenEditor, 0x40);
}

// Writing every field back with the values it holds leaves every byte,
// reserved ones included, as it was.
TEST(UserRecordLayout, ReadModifyWriteKeepsEveryByte) {
  Fixture<158> f = UserFixture();
  UserRecord u = f.Record<UserRecord>();
  u.SetName(u.Name());
  u.SetCity(u.City());
  u.SetLastDate(u.LastDate());
  u.SetFlags(u.Flags());
  u.SetCredit(u.Credit());
  u.SetSecurity(u.Security());
  u.SetAge(u.Age());
  u.SetExtPointer(u.ExtPointer());
  // Comparing the whole array also catches a setter that writes outside its own field.
  EXPECT_EQ(u.raw, f.b);
  // Going from -1 to 7 changes both bytes of the word, from FF FF to 07 00, so a setter that wrote
  // only the low byte would fail.
  u.SetExtPointer(7);
  EXPECT_EQ(u.raw[153], 7);
  EXPECT_EQ(u.raw[154], 0);
  EXPECT_EQ(u.raw[152], 255);   // Age untouched
  EXPECT_EQ(u.raw[155], 0xCC);  // reserved untouched
}

TEST(UserRecordLayout, FreshRecordIsAllZero) {
  UserRecord u;
  for (auto b : u.raw) EXPECT_EQ(b, 0);
  UserExtRecord e;
  for (auto b : e.raw) EXPECT_EQ(b, 0);
}

// str[N]: a length byte above N reads as N; the bytes after the text are
// carried, whatever they hold.
TEST(StrRules, OverlongLengthAndCarriedTail) {
  struct Case {
    std::size_t offset, max;
  };
  // These are the seven text fields of the user record. A field takes max + 1 bytes, the first
  // being the length.
  for (Case c : {Case{0, 35}, Case{36, 25}, Case{62, 15}, Case{78, 12}, Case{91, 12}, Case{104, 5}, Case{110, 8}}) {
    Fixture<158> f;
    // 250 is more than any of these fields can hold. Taken as it stands, it would make the text
    // run on into the fields that follow.
    f.Byte(c.offset, 250);
    // The letters begin with 'b' at the first position and 'c' at the second, so the tail differs
    // from both the new text and zero.
    for (std::size_t i = 1; i <= c.max; ++i) f.Byte(c.offset + i, static_cast<std::uint8_t>('a' + i % 26));
    UserRecord u = f.Record<UserRecord>();
    EXPECT_EQ(u.Str(c.offset, c.max).size(), c.max) << c.offset;
    // The new text covers only the length byte and one character. The 'c' at offset + 2 must
    // survive, and so must the first byte beyond the field.
    u.SetStr(c.offset, c.max, "Z");
    EXPECT_EQ(u.raw[c.offset], 1);
    EXPECT_EQ(u.raw[c.offset + 1], 'Z');
    EXPECT_EQ(u.raw[c.offset + 2], f.b[c.offset + 2]) << "tail carried at " << c.offset;
    EXPECT_EQ(u.raw[c.offset + c.max + 1], f.b[c.offset + c.max + 1]) << "next field untouched";
  }
}

Fixture<684> ExtFixture() {
  Fixture<684> f;
  f.Text(0, "Alice Example");
  f.Text(36, "05-17-70");
  // The word is 0x0209, which is 0x0001, 0x0008 and 0x0200 together, so bits in both bytes are
  // exercised.
  f.Word(45, 0x09, 0x02);  // mail check, female, hot keys off
  f.Byte(47, 0x11), f.Byte(48, 0x22), f.Byte(49, 0x33), f.Byte(50, 0x44);
  f.Text(51, "08:15");
  f.Text(57, "01-02-95");
  // Boards take one bit each from byte 66 on: board n is in byte 66 + (n - 1) / 8, at bit (n - 1)
  // % 8. Board 200 gives 199 / 8 = 24 and 199 % 8 = 7, so bit 7 of byte 90, the last byte before
  // the comment text.
  f.Byte(66, 0x01);   // board 1
  f.Byte(90, 0x80);   // board 200
  f.Text(91, "Nice person");
  f.Byte(171, 'Z');
  f.Word(172, 0x2A, 0x00);  // UserPointer 42
  // Ten different values, so a colour read from a neighbouring slot is noticed.
  for (int i = 0; i < 10; ++i) f.Byte(174 + i, static_cast<std::uint8_t>(0x10 + i));
  f.Byte(184, 0x99);  // reserved
  f.Text(185, "Ali");
  // A four-byte number, low byte first: 78 56 34 12 reads as 0x12345678.
  f.Byte(221, 0x78), f.Byte(222, 0x56), f.Byte(223, 0x34), f.Byte(224, 0x12);
  f.Text(225, "WELCOME.ANS");
  f.Text(238, "MAIN");
  f.Word(247, 0x2C, 0x01);  // TimeBank 300
  f.Byte(249, 3);
  f.Text(250, "ENGLISH");
  f.Text(259, "12-31-30");
  // Marks the start and the very last byte of the reserved area, which the round trip must carry
  // along.
  f.Byte(268, 0xA1), f.Byte(269, 0xA2), f.Byte(683, 0xA3);  // reserved
  return f;
}

TEST(UserExtRecordLayout, EveryFieldAtItsOffset) {
  UserExtRecord e = ExtFixture().Record<UserExtRecord>();
  EXPECT_EQ(e.Name(), "Alice Example");
  EXPECT_EQ(e.Birthday(), "05-17-70");
  EXPECT_EQ(e.ExtAttributes(), 0x0209);
  EXPECT_TRUE(e.ExtAttributes() & UserExtRecord::kMailCheck);
  EXPECT_TRUE(e.ExtAttributes() & UserExtRecord::kFemale);
  EXPECT_TRUE(e.ExtAttributes() & UserExtRecord::kNoHotkeys);
  EXPECT_EQ(e.FlagsCopy().sets, (std::array<std::uint8_t, 4>{0x11, 0x22, 0x33, 0x44}));
  EXPECT_EQ(e.FirstTime(), "08:15");
  EXPECT_EQ(e.FirstDate(), "01-02-95");
  EXPECT_TRUE(e.CombinedBoard(1));
  EXPECT_FALSE(e.CombinedBoard(2));
  EXPECT_TRUE(e.CombinedBoard(200));
  EXPECT_EQ(e.Comment(), "Nice person");
  EXPECT_EQ(e.DefaultProtocol(), 'Z');
  EXPECT_EQ(e.UserPointer(), 42);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(e.Colour(i), 0x10 + i);
  EXPECT_EQ(e.Alias(), "Ali");
  EXPECT_EQ(e.TotalTime(), 0x12345678);
  EXPECT_EQ(e.ViewFile(), "WELCOME.ANS");
  EXPECT_EQ(e.FirstMenu(), "MAIN");
  EXPECT_EQ(e.TimeBank(), 300);
  EXPECT_EQ(e.CallsToday(), 3);
  EXPECT_EQ(e.LanguageFile(), "ENGLISH");
  EXPECT_EQ(e.ExpirationDate(), "12-31-30");
}

TEST(UserExtRecordLayout, ReadModifyWriteKeepsReservedBytes) {
  Fixture<684> f = ExtFixture();
  UserExtRecord e = f.Record<UserExtRecord>();
  e.SetUserPointer(e.UserPointer());
  e.SetAlias(e.Alias());
  // Board 200 is already on, so setting it again must leave byte 90 as it was.
  e.SetCombinedBoard(200, true);
  e.SetColour(9, e.Colour(9));
  EXPECT_EQ(e.raw, f.b);
  // -1 is stored as FF FF. The bytes on either side, the protocol letter and the first colour,
  // must not change.
  e.SetUserPointer(-1);
  EXPECT_EQ(e.raw[172], 0xFF);
  EXPECT_EQ(e.raw[173], 0xFF);
  EXPECT_EQ(e.raw[171], 'Z');
  EXPECT_EQ(e.raw[174], 0x10);
  e.SetCombinedBoard(9, true);  // byte 67, bit 0
  EXPECT_EQ(e.raw[67], 0x01);
}

TEST(NameIndexLayout, KeysLittleEndianReservedLast) {
  Fixture<9> f;
  // The key 0x5C7CFCB7 is laid out low byte first as B7 FC 7C 5C. Byte 8 is not set and stays
  // zero.
  f.Byte(0, 0xB7), f.Byte(1, 0xFC), f.Byte(2, 0x7C), f.Byte(3, 0x5C);
  f.Byte(4, 0xFF), f.Byte(5, 0xFF), f.Byte(6, 0xFF), f.Byte(7, 0xFF);
  NameIndexEntry e = f.Record<NameIndexEntry>();
  EXPECT_EQ(e.NameKey(), 0x5C7CFCB7u);
  EXPECT_EQ(e.AliasKey(), 0xFFFFFFFFu);
  NameIndexEntry fresh;
  // Building the same nine bytes through the setters ties the layout to the keys: "abc" folds to
  // "ABC" before hashing, and an empty text gives FFFFFFFF.
  fresh.SetNameKey(IndexKey("abc"));
  fresh.SetAliasKey(IndexKey(""));
  EXPECT_EQ(fresh.raw, f.b);
}

TEST(UserInfoFile, NameFromTheIndexKey) {
  // The name is the index key as eight upper-case hex digits plus ".inf", so two names with the
  // same key also share a file.
  EXPECT_EQ(UserInfoFileName("ABC"), "5C7CFCB7.inf");
  EXPECT_EQ(UserInfoFileName("abc"), "5C7CFCB7.inf");
  // "é" folds to "É" and "à" to "A", so these share one file.
  EXPECT_EQ(UserInfoFileName("\x82"), UserInfoFileName("\x90"));
  EXPECT_EQ(UserInfoFileName("\x85"), UserInfoFileName("A"));
}

}  // namespace
}  // namespace vntx
