/*
 * Runs the editor on a headless terminal and checks both the screen and the files it leaves
 * behind. A test first lays down user files with WriteUsers or Write, then hands Run a list of
 * steps. A step makes its checks, if it has any, and then sends its keys, so what those keys did
 * is checked in the step after it. Screen positions are column, then row, counted from 1.
 * MainOnDisk and ExtOnDisk read the files at the moment of the call, which tells a saved change
 * from one that is only on screen.
 */
#include <gtest/gtest.h>

#include "editorfixture.h"
#include "platform/keycodes.h"

namespace vntx::useredit {
namespace {

using testing::EditorTest;
using testing::MakeExt;
using testing::MakeUser;

TEST_F(EditorTest, ShowsTheFirstUserAndEndsCleanly) {
  WriteUsers({"Tero Esimerkki", "Ari Malli"});
  int code = Run({{[&] {
                     EXPECT_EQ(At(5, 1, 6), "User #");
                     // Pointers count from 0 while the figure after the slash is the number of
                     // users, so the last of two users would show as 1/2.
                     EXPECT_EQ(At(11, 1, 12), "    0/2     ");
                     EXPECT_EQ(At(31, 1, 15), "16.12.26  10:00");
                     EXPECT_EQ(At(16, 2, 35), "Tero Esimerkki                     ");
                     EXPECT_EQ(At(16, 5, 6), "******");
                     EXPECT_EQ(At(16, 10, 8), "01.12.26");
                     // The age follows from the fixed test date of 16 December 2026: 2026 less
                     // 1975 is 51.
                     EXPECT_EQ(At(44, 12, 3), " 51");  // born 1975
                     EXPECT_EQ(At(44, 13, 4), "  10");
                     EXPECT_EQ(At(78, 2, 1), "·");
                     EXPECT_EQ(At(68, 18, 8), "--------");
                     EXPECT_EQ(At(1, 25, 8), "1 Help │");
                   },
                   {key::kF10}}});
  EXPECT_EQ(code, 0);
  EXPECT_NE(Row(1).find("VNTXUSER"), std::string::npos);
  EXPECT_EQ(TheScreen().CursorRow(), 3);
}

TEST_F(EditorTest, SteppingRoundTheEnds) {
  std::vector<std::string> names;
  for (int i = 0; i < 100; ++i) names.push_back("User " + std::to_string(i));
  WriteUsers(names);
  auto shows = [&](const std::string& name) {
    return [this, name] { EXPECT_EQ(At(16, 2, static_cast<int>(name.size()) + 1), name + " "); };
  };
  // Ctrl with an arrow moves ten users and wraps: of 100 users, 95 plus 10 is 105 and shows user
  // 5, and 5 less 10 comes back to 95. Single steps wrap as well, from 99 to 0 and back.
  Run({{shows("User 95"), {key::kCtrlRight}},
       {shows("User 5"), {key::kCtrlLeft}},
       {shows("User 95"), {key::kEnd}},
       {shows("User 99"), {key::kRight}},
       {shows("User 0"), {key::kLeft}},
       {shows("User 99"), {key::kHome, '+'}},
       {shows("User 1"), {key::kPgDn}},
       {[&] { EXPECT_EQ(At(16, 3, 7), "User 1 "); }, {key::AltChar('x')}}},
      {"95"});
}

TEST_F(EditorTest, StartPointerFromTheCommandLine) {
  WriteUsers({"A", "B", "C", "D"});
  Run({{[&] { EXPECT_EQ(At(16, 2, 2), "D "); }, {key::kEsc}}}, {"3"});
  // An argument that is not a number is no error; the editor starts at user 0.
  Run({{[&] { EXPECT_EQ(At(16, 2, 2), "A "); }, {key::kEsc}}}, {"X"});
}

// With no user files and the offer declined, the editor ends with code 1 and gives the same
// message on screen and as its farewell.
TEST_F(EditorTest, EmptyUserFilesAskToAddOne) {
  int code = Run({{[&] { EXPECT_NE(TheScreen().Text().find("Add one user to userfiles ?"), std::string::npos); },
                   {'n'}}});
  EXPECT_EQ(code, 1);
  EXPECT_EQ(Row(1).substr(0, 22), "User files not found !");
  EXPECT_EQ(farewell_, std::vector<std::string>{"User files not found !"});
}

// The repair is announced and waits for a key before it writes, and its
// result stays on screen until the next key.
TEST_F(EditorTest, BrokenLinkIsRepairedWhenShown) {
  // Both users claim extended record 0, while Tero's own record 1 points back at user 7, who does
  // not exist. The repair must leave user 1 and extended record 1 pointing at each other.
  Write({MakeUser("Ari Malli", 0), MakeUser("Tero Esimerkki", 0)},
        {MakeExt("Ari Malli", 0, "Arska"), MakeExt("Tero Esimerkki", 7, "Tero")});
  // User 0 has a sound link, so the warning comes only when Right brings up user 1.
  Run({{nullptr, {key::kRight}},
       {[&] {
          EXPECT_NE(TheScreen().Text().find("Your user files are corrupted"), std::string::npos);
          EXPECT_EQ(MainOnDisk(1).ExtPointer(), 0);  // nothing written yet
          EXPECT_EQ(ExtOnDisk(1).UserPointer(), 7);
        },
        {key::kEnter}},
       {[&] { EXPECT_NE(TheScreen().Text().find("Problem fixed"), std::string::npos); }, {key::kEnter}},
       {[&] { EXPECT_EQ(At(16, 3, 5), "Tero "); }, {key::kF10}}});
  EXPECT_EQ(MainOnDisk(1).ExtPointer(), 1);
  EXPECT_EQ(ExtOnDisk(1).UserPointer(), 1);
}

TEST_F(EditorTest, ALinkToNothingIsClearedOnlyAfterTheSysopSawIt) {
  // Extended record 5 cannot exist in an empty file and there is nothing to link to instead, so
  // the pointer becomes -1, the value for a user without an extended record.
  Write({MakeUser("Ari Malli", 5)}, {});
  Run({{[&] {
          EXPECT_NE(TheScreen().Text().find("Your user files are corrupted"), std::string::npos);
          // The old pointer must still be on disk while the warning waits for its key.
          EXPECT_EQ(MainOnDisk(0).ExtPointer(), 5);
        },
        {key::kEnter}},
       {[&] { EXPECT_NE(TheScreen().Text().find("the link is cleared"), std::string::npos); }, {key::kEnter}},
       {nullptr, {key::kF10}}});
  EXPECT_EQ(MainOnDisk(0).ExtPointer(), -1);
}

// VUSERS.BBS gone next to users: asked about, never made anew unasked.
TEST_F(EditorTest, MissingExtendedFileIsAskedAbout) {
  WriteUsers({"Ari Malli"});
  ::unlink((sys_ / "VUSERS.BBS").c_str());
  int code = Run({{[&] { EXPECT_NE(TheScreen().Text().find("Make a new, empty VUSERS.BBS ?"), std::string::npos); },
                   {'n'}}});
  EXPECT_EQ(code, 1);
  EXPECT_EQ(farewell_, std::vector<std::string>{"VUSERS.BBS not found; nothing was changed."});
  EXPECT_FALSE(FileExists(sys_ / "VUSERS.BBS"));
  // The pointer now leads to a missing file but must stay as it was, so that putting VUSERS.BBS
  // back makes the user whole again.
  EXPECT_EQ(MainOnDisk(0).ExtPointer(), 0);
}

TEST_F(EditorTest, BytesAfterTheLastWholeRecordAreMentioned) {
  WriteUsers({"Ari Malli"});
  sys_.Write("USERS.BBS", sys_.Read("USERS.BBS") + std::string(20, 'z'));
  Run({{[&] {
          EXPECT_NE(TheScreen().Text().find("USERS.BBS ends in 20 bytes that are no whole record"), std::string::npos)
              << TheScreen().Text();
        },
        {key::kEnter}},
       {[&] { EXPECT_EQ(At(16, 2, 9), "Ari Malli"); }, {key::kF10}}});
  // One record is 158 bytes. The 20 odd bytes are reported but neither cut off nor counted as a
  // user.
  EXPECT_EQ(sys_.Read("USERS.BBS").size(), 158u + 20u);
}

// Values kept in the extended record show as dashes over their full width. Colours are kept there
// too, so F7 can only answer with a message.
TEST_F(EditorTest, UserWithoutExtendedRecordShowsDashes) {
  Write({MakeUser("Ari Malli", -1)}, {});
  Run({{[&] {
          EXPECT_EQ(At(16, 3, 35), std::string(35, '-'));
          EXPECT_EQ(At(44, 12, 3), "---");
          EXPECT_EQ(At(78, 9, 1), "-");
        },
        {key::kF7}},
       {[&] { EXPECT_NE(TheScreen().Text().find("You can't edit this user's colors"), std::string::npos); },
        {key::kEnter, key::kF10}}});
}

// Alt+D asks no question: the mark is on disk by the next step, and a second Alt+D takes it off
// again.
TEST_F(EditorTest, AltDFlipsTheDeletedMarkAndWritesAtOnce) {
  WriteUsers({"Ari Malli"});
  Run({{nullptr, {key::AltChar('d')}},
       {[&] {
          EXPECT_TRUE(MainOnDisk(0).IsDeleted());
          EXPECT_EQ(At(78, 2, 1), "■");
          // Attribute 0x0C is light red on black.
          EXPECT_EQ(TheScreen().Get(60, 2).attr, 0x0C);
        },
        {key::AltChar('d')}},
       {[&] { EXPECT_FALSE(MainOnDisk(0).IsDeleted()); }, {key::kF10}}});
}

TEST_F(EditorTest, NodeChangesShowAndSurviveAltD) {
  WriteUsers({"Ari Malli"});
  Run({{[&] {
          // A node logs a call while the user is on screen.
          UserRecord r = MainOnDisk(0);
          // The editor still holds the record from before this call. If Alt+D wrote that copy
          // back, the 42 would be lost, so the record has to be read again before the mark is
          // flipped.
          r.SetCalls(42);
          RecordFile<UserRecord> f(File::Open(sys_ / "USERS.BBS"));
          f.Write(0, r);
        },
        {key::AltChar('d')}},
       {[&] {
          EXPECT_EQ(At(16, 17, 5), "42   ");
          EXPECT_EQ(MainOnDisk(0).Calls(), 42);
          EXPECT_TRUE(MainOnDisk(0).IsDeleted());
        },
        {key::kF10}}});
}

TEST_F(EditorTest, UsersAddedByNodesAppear) {
  WriteUsers({"A", "B"});
  Run({{[&] {
          std::string users = sys_.Read("USERS.BBS");
          UserRecord c = MakeUser("C", -1);
          // The third record is appended while the editor runs, so End must go by the file as it
          // is now: pointer 2 of 3 users, not the 1 of 2 known at the start.
          sys_.Write("USERS.BBS", users + std::string(reinterpret_cast<const char*>(c.raw.data()), c.raw.size()));
        },
        {key::kEnd}},
       {[&] {
          EXPECT_EQ(At(16, 2, 2), "C ");
          EXPECT_EQ(At(11, 1, 7), "    2/3");
        },
        {key::kF10}}});
}

// A letter after a space, a hyphen or a full stop becomes a capital, so ann-mari o.neil turns into
// Ann-Mari O.Neil. The city is in the main record and the alias in the extended one, and both are
// written without a save question.
TEST_F(EditorTest, NameCasingCityAndAlias) {
  UserRecord m = MakeUser("Ari Malli", 0);
  m.SetCity("ann-mari o.neil");
  UserExtRecord e = MakeExt("Ari Malli", 0, "tero esimerkki");
  Write({m}, {e});
  Run({{nullptr, {key::ShiftFKey(2), key::ShiftFKey(3)}},
       {[&] {
          EXPECT_EQ(MainOnDisk(0).City(), "Ann-Mari O.Neil");
          EXPECT_EQ(ExtOnDisk(0).Alias(), "Tero Esimerkki");
          EXPECT_EQ(At(16, 4, 15), "Ann-Mari O.Neil");
        },
        {key::kF10}}});
}

TEST_F(EditorTest, TrashcanAndVipLists) {
  WriteUsers({"Tero Esimerkki"});
  // The list holds only the surname. One matching word is enough for Tero Esimerkki to count as
  // listed, so F5 must add nothing.
  cur_.Write("TRASHCAN.CTL", "ESIMERKKI\r\n");
  Run({{nullptr, {key::kF5, 'y'}},
       {[&] { EXPECT_NE(TheScreen().Text().find(" Name already in TRASHCAN.CTL"), std::string::npos); },
        {key::kEnter, key::ShiftFKey(1), key::kEnter}},
       {[&] {
          EXPECT_NE(TheScreen().Text().find(" User \"Tero Esimerkki\" added to VIP.CTL."), std::string::npos);
        },
        {key::kEnter, key::ShiftFKey(1), 'n', key::kF10}}});
  EXPECT_EQ(cur_.Read("TRASHCAN.CTL"), "ESIMERKKI\r\n");
  // The second Shift+F1 is answered n, so the name is in the list once.
  EXPECT_EQ(cur_.Read("VIP.CTL"), "Tero Esimerkki\r\n");
}

TEST_F(EditorTest, ColourEditor) {
  UserExtRecord e = MakeExt("Ari Malli", 0);
  e.SetColour(0, 15);
  e.SetColour(1, 1);
  Write({MakeUser("Ari Malli", 0)}, {e});
  // Colour 0 starts at 15 and Right takes it on to 1, not 0. Down moves to colour 1, which starts
  // at 1, and Left takes it back to 15.
  Run({{nullptr, {key::kF7, key::kRight, key::kDown, key::kLeft}},
       {[&] {
          EXPECT_NE(TheScreen().Text().find("Change Colors"), std::string::npos);
          EXPECT_EQ(TheScreen().Get(7, 6).attr, 1);
          EXPECT_EQ(TheScreen().Get(7, 8).attr, 15);
        },
        {'q'}},
       {[&] {
          // Leaving with q has written both colours. In the next round Esc follows d, and colour 0
          // must still be 1 afterwards.
          EXPECT_EQ(ExtOnDisk(0).Colour(0), 1);
          EXPECT_EQ(ExtOnDisk(0).Colour(1), 15);
        },
        {key::kF7, 'd', key::kEsc}},
       {[&] { EXPECT_EQ(ExtOnDisk(0).Colour(0), 1); }, {key::kF10}}});
}

TEST_F(EditorTest, QuestionnaireAnswers) {
  WriteUsers({"Tero Esimerkki"});
  Run({{nullptr, {key::kF3}},
       {[&] {
          EXPECT_NE(TheScreen().Text().find(" Sorry, NEWUSER.ASW not found."), std::string::npos);
        },
        {key::kEnter}}, {[&] {
          // The file is in the system directory, not the current one, and its name is in small
          // letters, so F3 must both fall back to that directory and ignore case.
          sys_.Write("newuser.asw", "** Tero Esimerkki answered on 12-01-26\r\nQ: A\r\n");
        }, {key::kF3}},
       {[&] {
          EXPECT_EQ(At(3, 3, 40).substr(0, 31), " ** Tero Esimerkki answered on ");
          EXPECT_EQ(At(3, 5, 5), " Q: A");
        },
        {key::kEnter, key::kF10}}});
}

TEST_F(EditorTest, ShiftShowsTheSecondBar) {
  WriteUsers({"A"});
  Run({{[&] {
          EXPECT_EQ(At(1, 25, 8), "1 Help │");
          // A change of shift state puts no key in the queue. The idle event gives the editor its
          // chance to notice the new flags and redraw the bar, which is why this step sends no
          // keys.
          term_->SetShiftFlags(kbflag::kLeftShift);
          term_->PushIdle();
        },
        {}},
       {[&] {
          EXPECT_EQ(At(1, 25, 8), "1 Vip  │");
          // Ctrl brings up a third bar, whose first place is empty.
          term_->SetShiftFlags(kbflag::kCtrl);
          term_->PushIdle();
        },
        {}},
       {[&] { EXPECT_EQ(At(1, 25, 9), "1      │2"); }, {key::kF10}}});
}

TEST_F(EditorTest, ExtendedRecordForAUserWithout) {
  Write({MakeUser("Ari Malli", -1), MakeUser("Tero Esimerkki", 0)}, {MakeExt("Tero Esimerkki", 1)});
  Run({{nullptr, {key::ShiftFKey(10), 'y'}},
       {[&] {
          // Extended record 0 belongs to Tero, so the new one is appended as number 1 although its
          // user is number 0. The extended number need not equal the user number.
          EXPECT_EQ(MainOnDisk(0).ExtPointer(), 1);
          EXPECT_EQ(ExtOnDisk(1).Name(), "Ari Malli");
          EXPECT_EQ(ExtOnDisk(1).Comment(), "Not yet commented");
          EXPECT_EQ(At(16, 22, 17), "Not yet commented");
        },
        {key::ShiftFKey(10)}},
       {[&] { EXPECT_NE(TheScreen().Text().find("already has extra user record"), std::string::npos); },
        {key::kEnter, key::kF10}}});
}

TEST_F(EditorTest, HelpWindowAndIndex) {
  WriteUsers({"A"});
  Run({{nullptr, {key::kF1}},
       {[&] {
          EXPECT_NE(Row(2).find("The record screen"), std::string::npos);
          // 0xC9 and 0xBC are the top left and bottom right corners of a double frame in CP437, so
          // the window spans columns 2 to 79 and rows 2 to 23.
          EXPECT_EQ(TheScreen().Get(2, 2).ch, 0xC9);
          EXPECT_EQ(TheScreen().Get(79, 23).ch, 0xBC);
        },
        {key::kF1}},
       {[&] {
          EXPECT_NE(Row(2).find("Index"), std::string::npos);
          // A shorter title is drawn over a longer one here, so leftovers of the old text would
          // show if the row were not cleared first.
          EXPECT_EQ(Row(2).find("creen"), std::string::npos) << Row(2);  // nothing of the longer title
        },
        {key::kEsc, key::kEsc, key::kF10}}});
}

// F1 in the questionnaire viewer shows its help and leaves it open.
TEST_F(EditorTest, F1InTheQuestionnaireViewerShowsItsHelp) {
  // Help opened over the viewer must give back the answers when it closes, and the viewer itself
  // must still need its own Enter.
  WriteUsers({"Tero Esimerkki"});
  sys_.Write("newuser.asw", "** Tero Esimerkki answered on 12-01-26\r\nQ: A\r\n");
  Run({{nullptr, {key::kF3}},
       {[&] { EXPECT_EQ(At(3, 5, 5), " Q: A"); }, {key::kF1}},
       {[&] { EXPECT_NE(Row(2).find("Questionnaire answers"), std::string::npos) << Row(2); }, {key::kEsc}},
       {[&] { EXPECT_EQ(At(3, 5, 5), " Q: A"); }, {key::kEnter}},
       {[&] { EXPECT_EQ(TheScreen().Text().find(" Q: A"), std::string::npos); }, {key::kF10}}});
}

TEST_F(EditorTest, CorruptHelpFileIsReportedAndF1SaysSo) {
  WriteUsers({"A"});
  // A help file that cannot be understood counts as none. The editor still starts on the record
  // screen, and F1 gives a message in place of the help window.
  cur_.Write("VNTXUSER.HLP", "garbage\n");
  Run({{[&] { EXPECT_EQ(TheScreen().Get(2, 2).ch, ' '); }, {key::kF1}},
       {[&] { EXPECT_NE(TheScreen().Text().find("Help file not found.   Help is not available !"), std::string::npos); },
        {key::kEnter, key::kF10}}});
}

TEST_F(EditorTest, UnwritableSystemDirectory) {
  // The options are filled in by hand because the system directory must be one that does not
  // exist.
  EditorOptions opt;
  opt.currentDir = cur_.path();
  opt.systemDir = sys_ / "missing/dir/";
  opt.programDir = helpDir_;
  // Failing to create the files gives exit code 0 with a farewell message, unlike the 1 for a
  // declined new user.
  EXPECT_EQ(RunUserEditor(opt, &farewell_), 0);
  EXPECT_EQ(farewell_, std::vector<std::string>{"Error! Can't create new USERS.BBS."});
}

}  // namespace
}  // namespace vntx::useredit

namespace vntx::useredit {
namespace {

TEST_F(EditorTest, TheMinuteTickRedrawsTheClockAndRereadsTheUser) {
  WriteUsers({"Ari Malli"});
  Run({{[&] {
          EXPECT_EQ(At(31, 1, 15), "16.12.26  10:00");
          UserRecord r = MainOnDisk(0);
          r.SetCalls(77);
          RecordFile<UserRecord> f(File::Open(sys_ / "USERS.BBS"));
          f.Write(0, r);
          // The clock goes one minute ahead and no key is pressed, so the idle event alone must
          // bring up both the new time and the 77 calls just written to the file.
          DateTime later;
          later.year = 2026;
          later.month = 12;
          later.day = 16;
          later.hour = 10;
          later.minute = 1;
          SetNowForTests(later);
          term_->PushIdle();
        },
        {}},
       {[&] {
          EXPECT_EQ(At(31, 1, 15), "16.12.26  10:01");
          EXPECT_EQ(At(16, 17, 5), "77   ");
        },
        {key::kF10}}});
}

TEST_F(EditorTest, F2PageKeysMoveBetweenTheScreens) {
  WriteUsers({"Ari Malli"});
  // PgUp on the first screen must not wrap round, so PgDn then leads to screen two and its first
  // field, 26. There PgDn stays put, and PgUp returns to field 1 on screen one.
  term_->PushKeys({key::kF2, key::kPgUp, key::kPgDn});
  Run({{[&] {
          EXPECT_NE(TheScreen().Text().find("General information"), std::string::npos);
          EXPECT_EQ(TheScreen().Get(15, 5).ch, 0x10);  // field 26, view file
        },
        {key::kPgDn, key::kPgUp}},
       {[&] {
          EXPECT_EQ(TheScreen().Get(15, 2).ch, 0x10);  // field 1
        },
        {key::kEsc, 'n', key::kF10}}});
}

}  // namespace
}  // namespace vntx::useredit

namespace vntx::useredit::testing {

// A packer run killed before its commit left a work file: the editor undoes
// that run before it reads a user, and says so.
TEST_F(EditorTest, InterruptedRewriteIsUndoneAtStart) {
  WriteUsers({"Tero Esimerkki", "Ari Malli"});
  // The work file is as long as one record, but its contents must never reach the user base: the
  // users still show as written above, and the file is gone at the end.
  sys_.Write("VTXN1234-0.$$$", std::string(158, 'x'));
  // The notice waits for a key, so Enter has to be sent before the first user can be checked.
  int code = Run({{[&] { EXPECT_NE(TheScreen().Text().find("had not saved the user base"), std::string::npos); },
                   {key::kEnter}},
                  {[&] { EXPECT_EQ(At(16, 2, 14), "Tero Esimerkki"); }, {key::kF10}}});
  EXPECT_EQ(code, 0);
  EXPECT_FALSE(FileExists(sys_ / "VTXN1234-0.$$$"));
}

}  // namespace vntx::useredit::testing
