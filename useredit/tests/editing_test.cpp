// The editing keys on the headless terminal, checked on the files.
#include <gtest/gtest.h>

#include "editorfixture.h"
#include "platform/keycodes.h"
#include "records/namekey.h"

namespace vntx::useredit {
namespace {

using testing::EditorTest;
using testing::MakeExt;
using testing::MakeUser;

TEST_F(EditorTest, F2EditsNameAndSecuritySavesAndIndexes) {
  WriteUsers({"Ari Malli", "Tero Esimerkki"});
  // Two nine-byte entries filled with 0x11, so that an entry the editor leaves alone can be told
  // from one it rewrites.
  sys_.Write("NAMEIDX.BBS", std::string(18, '\x11'));
  // Keys queued before Run are used up before its first step makes its checks, so that step
  // already sees the saved record.
  term_->PushKeys({key::kRight, key::kF2});
  term_->Type("ann-mari o.neil");  // the first key replaces the old name
  term_->PushKeys({key::kEnter, key::kEnter, key::kEnter, key::kEnter});  // alias, city, password
  term_->Type("200");
  // Esc ends the editing and y answers the question whether to save.
  term_->PushKeys({key::kEsc, 'y'});
  Run({{[&] {
          EXPECT_EQ(At(16, 2, 15), "Ann-Mari O.Neil");
          EXPECT_EQ(At(16, 6, 5), "200  ");
          EXPECT_EQ(At(1, 25, 8), "1 Help │");
        },
        {key::kF10}}});
  UserRecord m = MainOnDisk(1);
  EXPECT_EQ(m.Name(), "Ann-Mari O.Neil");
  EXPECT_EQ(m.Security(), 200);
  EXPECT_EQ(ExtOnDisk(1).Name(), "Ann-Mari O.Neil");
  std::string idx = sys_.Read("NAMEIDX.BBS");
  ASSERT_EQ(idx.size(), 18u);
  EXPECT_EQ(idx.substr(0, 9), std::string(9, '\x11'));
  NameIndexEntry e;
  std::copy_n(idx.data() + 9, 9, reinterpret_cast<char*>(e.raw.data()));
  EXPECT_EQ(e.NameKey(), NameKey("ANN-MARI O.NEIL"));
  EXPECT_EQ(e.AliasKey(), 0xFFFFFFFFu);  // extended record, empty alias
}

// A typed password is stored with a capital first letter and the rest in lower case, SESAME
// becoming Sesame, and shows as one star for each character.
TEST_F(EditorTest, F2PasswordAndSecurityLimits) {
  WriteUsers({"Ari Malli"});
  term_->PushKeys({key::kF2, key::kEnter, key::kEnter, key::kEnter});
  term_->Type("SESAME");
  term_->PushKey(key::kEnter);
  // 32501 is one above the level that AltSNewSecurity saves. It is not taken even though the save
  // is confirmed, and the user keeps level 10.
  term_->Type("32501");
  term_->PushKeys({key::kEsc, 'y'});
  Run({{[&] { EXPECT_EQ(At(16, 5, 7), "****** "); }, {key::kF10}}});
  EXPECT_EQ(MainOnDisk(0).Password(), "Sesame");
  EXPECT_EQ(MainOnDisk(0).Security(), 10);
}

TEST_F(EditorTest, F2ScreenLengthLimitsOnScreenTwo) {
  WriteUsers({"A", "B"});
  term_->PushKeys({key::kPgDn, key::kF2, key::kEnter, key::kEnter, key::kEnter});  // 26, 27, 28 -> 29
  term_->Type("70");
  term_->PushKeys({key::kUp});  // back to 28, then on to 29 again
  term_->PushKeys({key::kEnter});
  term_->Type("12");
  // User 0 is saved first. Right then moves to user 1 with screen two still up, so the same three
  // Enters reach field 29 there.
  term_->PushKeys({key::kEsc, 'y', key::kRight, key::kF2, key::kEnter, key::kEnter, key::kEnter});
  term_->Type("69");
  term_->PushKeys({key::kEsc, 'n'});
  Run({{nullptr, {key::kF10}}});
  EXPECT_EQ(MainOnDisk(0).ScreenLength(), 12);
  EXPECT_EQ(MainOnDisk(1).ScreenLength(), 24);  // answered no
}

TEST_F(EditorTest, F2SkipsExtendedFieldsWithoutExtendedRecord) {
  Write({MakeUser("Ari Malli", -1)}, {});
  term_->PushKeys({key::kF2, key::kEnter});  // field 1 -> 3 (alias skipped)
  term_->Type("Turku");
  // The second Esc closes the save box without an answer. What is typed next replaces Turku
  // instead of being added to it, so the city ends as Oulu.
  term_->PushKeys({key::kEsc, key::kEsc});  // Esc in the save box: back to the same field
  term_->Type("Oulu");
  term_->PushKeys({key::kEsc, 'y'});
  Run({{nullptr, {key::kF10}}});
  EXPECT_EQ(MainOnDisk(0).City(), "Oulu");
}

TEST_F(EditorTest, F2FromLastScreenOneFieldGoesToScreenTwo) {
  Write({MakeUser("Ari Malli", -1)}, {});
  // Fields 1, 3-9, 14-19 and 22 take fourteen Downs from field 1 to 22;
  // after 23 comes 29 on screen 2.
  term_->PushKeys({key::kF2, key::kDown, key::kDown, key::kDown, key::kDown, key::kDown, key::kDown, key::kDown,
                   key::kDown, key::kDown, key::kDown, key::kDown, key::kDown, key::kDown, key::kDown});
  Run({{[&] {
          // Character 0x10 stands just left of the field being edited, so its column and row tell
          // which field is active.
          EXPECT_EQ(TheScreen().Get(15, 20).ch, 0x10);  // field 22, downloads today
        },
        {key::kDown}},
       {[&] {
          EXPECT_EQ(TheScreen().Get(43, 20).ch, 0x10);  // field 23, Elapsed
        },
        {key::kDown}},
       {[&] {
          // Fields 26 to 28 are passed over as well for a user without an extended record, so one
          // Down from 23 both turns the page and lands on 29.
          EXPECT_NE(TheScreen().Text().find("General information"), std::string::npos);
          EXPECT_EQ(TheScreen().Get(15, 8).ch, 0x10);  // field 29, screen length
        },
        {key::kEsc, 'n', key::kF10}}});
}

TEST_F(EditorTest, AltSNewSecurity) {
  WriteUsers({"Ari Malli"});
  term_->PushKey(key::AltChar('s'));
  term_->PushKey(key::Ctrl('y'));
  term_->Type("32501");
  term_->PushKeys({key::kEnter, key::AltChar('s'), key::Ctrl('y')});
  term_->Type("32500");
  term_->PushKeys({key::kEnter});
  // The last round types 5 but leaves with Esc, so the level on disk must still be the 32500
  // entered before it.
  Run({{[&] { EXPECT_EQ(At(16, 6, 5), "32500"); }, {key::AltChar('s'), key::Ctrl('y'), '5', key::kEsc, key::kF10}}});
  EXPECT_EQ(MainOnDisk(0).Security(), 32500);
}

TEST_F(EditorTest, F8FlagSets) {
  WriteUsers({"Ari Malli"});
  // The first x sets flag one of the first set, bit 0, giving 0x01. Down goes to the second set,
  // and End with Left reaches its eighth flag, bit 7, giving 0x80.
  term_->PushKeys({key::kPgDn, key::kF8, 'x', key::kDown, key::kEnd, key::kLeft, 'x', key::kEsc, 'y'});
  Run({{[&] {
          EXPECT_NE(TheScreen().Text().find("General information"), std::string::npos);  // screen 2 back
        },
        {key::kF8, key::kEsc, key::kF10}}});  // no change: no question
  FlagSets f = MainOnDisk(0).Flags();
  EXPECT_EQ(f.sets[0], 0x01);
  EXPECT_EQ(f.sets[1], 0x80);
}

TEST_F(EditorTest, F9AttributeMarks) {
  WriteUsers({"Ari Malli"});
  // Deleted (space flips), then down to ANSI and flip, down to mail check (field 8).
  term_->PushKeys({key::kF9, ' ', key::kDown, ' ', key::kDown, key::kDown, key::kDown, key::kDown, key::kDown,
                   key::kDown, ' ', key::kEsc, 'y'});
  // Opening the marks again and leaving them unchanged must ask nothing, since F10 follows at once
  // and has to end the editor.
  Run({{[&] { EXPECT_EQ(At(78, 2, 1), "■"); }, {key::kF9, key::kEsc, key::kF10}}});
  UserRecord m = MainOnDisk(0);
  EXPECT_TRUE(m.IsDeleted());
  EXPECT_TRUE(m.Attributes() & UserRecord::kAnsiGraphics);
  // Mail check is kept in the extended record, so saving this one window has to write both user
  // files.
  EXPECT_TRUE(ExtOnDisk(0).ExtAttributes() & UserExtRecord::kMailCheck);
}

// Field 8, mail check, needs an extended record. Were it still offered here, seven Downs from
// field 1 would stop on it and the deleted mark would stay off.
TEST_F(EditorTest, F9WithoutExtendedRecordOffersSeven) {
  Write({MakeUser("Ari Malli", -1)}, {});
  // Seven Downs come back to the deleted mark.
  term_->PushKeys({key::kF9, key::kDown, key::kDown, key::kDown, key::kDown, key::kDown, key::kDown, key::kDown, ' ',
                   key::kEsc, 'y'});
  Run({{nullptr, {key::kF10}}});
  EXPECT_TRUE(MainOnDisk(0).IsDeleted());
}

// Pointers run from 0 to 4 here. 7 is past the end and leaves user 0 on screen, 4 shows E, Esc
// drops the 1 already typed, and 02 is read as 2 and shows C.
TEST_F(EditorTest, JumpToAPointer) {
  WriteUsers({"A", "B", "C", "D", "E"});
  Run({{nullptr, {'7', key::kEnter}},
       {[&] { EXPECT_EQ(At(16, 2, 2), "A "); }, {'4', key::kEnter}},
       {[&] { EXPECT_EQ(At(16, 2, 2), "E "); }, {'1', key::kEsc}},
       {[&] { EXPECT_EQ(At(16, 2, 2), "E "); }, {'0', '2', key::kEnter}},
       {[&] { EXPECT_EQ(At(16, 2, 2), "C "); }, {key::kF10}}});
}

TEST_F(EditorTest, AddUserWritesAllFilesAndOpensTheEditor) {
  WriteUsers({"A"});
  // The password for new users comes from the configuration in the current directory, so it has to
  // be written before Run starts the editor.
  cur_.Write("VNTXUSER.CFG", "NewUserPassword = Welcome\n");
  term_->PushKeys({key::kF6, 'y'});
  // The new user opens in the editor on the name field, where typing replaces the default name.
  term_->Type("Uusi Kayttaja");
  term_->PushKeys({key::kEsc, 'y'});
  Run({{[&] { EXPECT_EQ(At(11, 1, 7), "    1/2"); }, {key::kF10}}});
  EXPECT_EQ(MainOnDisk(1).Name(), "Uusi Kayttaja");
  EXPECT_EQ(MainOnDisk(1).Password(), "Welcome");
  EXPECT_EQ(MainOnDisk(1).Age(), 255);
  // The main and the extended record of the new user must point at each other; both are number 1,
  // as each file held one record before.
  EXPECT_EQ(MainOnDisk(1).ExtPointer(), 1);
  EXPECT_EQ(ExtOnDisk(1).UserPointer(), 1);
  EXPECT_EQ(ExtOnDisk(1).Name(), "Uusi Kayttaja");
  EXPECT_EQ(sys_.Read("LASTREAD.BBS").size(), 800u);
}

// No user files are written first, so the first y answers the offer to add a user. Esc and y then
// save the new record as it was proposed, under its default name.
TEST_F(EditorTest, EmptyBaseAddsTheFirstUser) {
  term_->PushKeys({'y', key::kEsc, 'y'});
  int code = Run({{[&] { EXPECT_EQ(At(16, 2, 8), "New User"); }, {key::kF10}}});
  EXPECT_EQ(code, 0);
  EXPECT_EQ(MainOnDisk(0).Name(), "New User");
  EXPECT_EQ(MainOnDisk(0).Password(), "");  // no NewUserPassword set
}

TEST_F(EditorTest, PasswordLock) {
  WriteUsers({"A"});
  std::string vcfg(5788, '\0');
  // The password is a length byte at 2699 followed by its text from 2700. It is stored as Open and
  // typed as OPEN, so case must not matter.
  vcfg[2699] = 4;
  vcfg.replace(2700, 4, "Open");
  cur_.Write("VCONFIG.BBS", vcfg);
  term_->Type("OPEN");
  term_->PushKey(key::kEnter);
  EXPECT_EQ(Run({{[&] { EXPECT_EQ(At(16, 2, 2), "A "); }, {key::kF10}}}), 0);
}

TEST_F(EditorTest, WrongPasswordEnds) {
  WriteUsers({"A"});
  std::string vcfg(5788, '\0');
  vcfg[2699] = 4;
  vcfg.replace(2700, 4, "Open");
  cur_.Write("VCONFIG.BBS", vcfg);
  term_->Type("shut");
  term_->PushKey(key::kEnter);
  // No steps are given because no user may come on screen: the editor ends by itself, with exit
  // code 0 and the message as its farewell.
  EXPECT_EQ(Run({}), 0);
  EXPECT_EQ(farewell_, std::vector<std::string>{"Password check failed, exiting !"});
}

TEST_F(EditorTest, SystemInformation) {
  WriteUsers({"A"});
  std::string rec(168, '\0');
  // The call count starts at byte 0, so this record says 7 calls.
  rec[0] = 7;
  sys_.Write("SYSINFO.BBS", rec);
  term_->PushKeys({key::kPgDn, key::ShiftFKey(4), key::Ctrl('y')});
  term_->Type("1000");
  term_->PushKeys({key::kEnter, key::Ctrl('y')});
  term_->Type("Ari Malli");
  term_->PushKeys({key::kEsc, 'n'});
  Run({{[&] {
          // After the n both typed values are dropped: the file is the same byte for byte and
          // screen two still shows 7. The next round changes only the count and answers y, which
          // puts 9 in byte 0.
          EXPECT_EQ(sys_.Read("SYSINFO.BBS"), rec);
          EXPECT_EQ(At(37, 19, 2), "7 ");
        },
        {key::ShiftFKey(4), key::Ctrl('y'), '9', key::kEsc, 'y'}},
       {[&] { EXPECT_EQ(At(1, 25, 8), "1 Help │"); }, {key::kF10}}});
  EXPECT_EQ(static_cast<unsigned char>(sys_.Read("SYSINFO.BBS")[0]), 9);
}

TEST_F(EditorTest, AnswersFromAnotherFile) {
  WriteUsers({"Tero Esimerkki"});
  // The file name is in capitals but typed in small letters below, so the lookup must ignore case
  // even where the host file system does not.
  cur_.Write("SYSOP.ASW", "** Tero Esimerkki answered on 12-01-26\r\nQ: B\r\n");
  term_->PushKey(key::ShiftFKey(5));
  term_->Type("sysop.asw");
  term_->PushKey(key::kEnter);
  // Enter closes the viewer. The second Shift+F5 is given up with Esc at the file name, which must
  // lead back to the record screen for F10 to end the editor.
  Run({{[&] { EXPECT_EQ(At(3, 5, 5), " Q: B"); }, {key::kEnter, key::ShiftFKey(5), key::kEsc, key::kF10}}});
}

}  // namespace
}  // namespace vntx::useredit

namespace vntx::useredit {
namespace {

// Typed names and passwords get their case changed on leaving the field, as SESAME does above.
// Fields that are only tabbed over must keep theirs, or saving another field would alter a
// password the user never changed.
TEST_F(EditorTest, PassingOverNameAndPasswordKeepsTheirCase) {
  UserRecord m = MakeUser("ARI MALLI", 0);
  m.SetPassword("SECRET");
  Write({m}, {MakeExt("ARI MALLI", 0)});
  term_->PushKeys({key::kF2, key::kTab, key::kTab, key::kTab, key::kTab, key::kEsc, 'y'});
  Run({{nullptr, {key::kF10}}});
  EXPECT_EQ(MainOnDisk(0).Name(), "ARI MALLI");
  EXPECT_EQ(MainOnDisk(0).Password(), "SECRET");
}

}  // namespace
}  // namespace vntx::useredit
