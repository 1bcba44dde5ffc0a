/*
 * Checks the field editors for text, numbers, characters, flags, dates and times. Each editor
 * takes a screen position and a start value, reads queued keys until one ends the field, and
 * returns the new value. How the field was left is reported separately in the global FieldExit.
 * Insert mode, masking, attributes and the help and idle procedures are shared globals too, so
 * their state carries over from one field to the next.
 */
#include "console/userfields.h"

#include "console/screenwriter.h"
#include "console_fixture.h"

namespace vntx {
namespace {

class UserFieldsTest : public ConsoleTest {
 protected:
  void SetUp() override {
    ConsoleTest::SetUp();
    // Set anew for each test, since keys such as Ins and the tests themselves change these
    // globals.
    uedit::EditAttr = 0x0F;
    uedit::DoneAttr = 0x0E;
    uedit::InsertMode = true;
    uedit::Masked = false;
    uedit::SetHelpProc(nullptr);
    uedit::SetIdleProc(nullptr);
  }
};

TEST_F(UserFieldsTest, ExitCodesAreFixed) {
  struct { KeyCode k; int exit; } cases[] = {
      {key::kUp, 1}, {key::kShiftTab, 1}, {key::kEnter, 2}, {key::kTab, 2},
      {key::kDown, 2}, {key::kEsc, 3}, {key::kPgUp, 4}, {key::kPgDn, 5}};
  for (auto c : cases) {
    T().PushKey(c.k);
    uedit::EditLine(1, 1, 10, 10, "x", 0x0F);
    // FieldExit must be read before the next field runs, as that one sets it again.
    EXPECT_EQ(uedit::FieldExit, c.exit) << KeyName(c.k);
    T().PushKey(c.k);
    uedit::EditFlagByte(1, 2, 0);
    EXPECT_EQ(uedit::FieldExit, c.exit) << KeyName(c.k);
  }
}

TEST_F(UserFieldsTest, F1CallsHelpAndTheFieldStaysOpen) {
  int helps = 0;
  uedit::SetHelpProc([&] { ++helps; });
  T().PushKeys({'a', key::kF1, 'b', key::kEnter});
  EXPECT_EQ(uedit::EditLine(1, 1, 10, 10, "", 0x0F), "ab");
  EXPECT_EQ(helps, 1);
  // After F1 the field still takes the space, which turns no into yes.
  T().PushKeys({key::kF1, ' ', key::kEnter});
  EXPECT_TRUE(uedit::EditYesNo(78, 3, false));
  EXPECT_EQ(helps, 2);
}

TEST_F(UserFieldsTest, IdleProcRunsWhileWaitingButNotInMaskedEntry) {
  int idles = 0;
  uedit::SetIdleProc([&] { ++idles; });
  T().PushIdle();
  T().PushKey(key::kEnter);
  uedit::EditLine(1, 1, 10, 10, "", 0x0F);
  EXPECT_GE(idles, 1);
  idles = 0;
  uedit::Masked = true;
  T().PushIdle();
  T().Type("pw");
  T().PushKey(key::kEnter);
  // The row is blanked first so that only the masking characters can show up. Its attribute 0x07
  // also proves that the field was drawn in 0x0F.
  S().WriteAt(1, 5, 0x07, "          ");
  EXPECT_EQ(uedit::EditLine(1, 5, 15, 15, "", 0x0F), "pw");
  EXPECT_EQ(idles, 0);
  EXPECT_EQ(Text(1, 5, 3), "** ");
  EXPECT_EQ(S().Get(1, 5).attr, 0x0F);  // not redrawn when done
  // The procedure refers to a local variable, so it must be removed before the test returns.
  uedit::SetIdleProc(nullptr);
}

TEST_F(UserFieldsTest, MarkersInsideTheField) {
  T().PushKey(key::kEnter);
  uedit::EditLine(1, 22, 79, 10, std::string(30, 'c'), 0x4F);
  bool checked = false;
  // With Home handled, 20 of the 30 characters lie beyond the ten visible columns. The marker
  // takes the place of the last visible one, while column 1 shows text because nothing is hidden
  // to the left.
  T().PushKey(key::kHome);
  T().OnEmpty([&] {
    if (checked) return false;
    checked = true;
    EXPECT_EQ(S().Get(10, 22).ch, 0x10);
    EXPECT_EQ(S().Get(10, 22).attr, 0x4F);
    EXPECT_EQ(S().Get(1, 22).ch, 'c');
    T().PushKey(key::kEnter);
    return true;
  });
  uedit::EditLine(1, 22, 79, 10, std::string(30, 'c'), 0x4F);
}

TEST_F(UserFieldsTest, EditNumberKeepsTheTypedText) {
  T().Type("99999");
  T().PushKey(key::kEnter);
  // 99999 is above the limit of 32000, so the start value 5 is returned although the screen still
  // shows what was typed.
  EXPECT_EQ(uedit::EditNumber(0, 32000, 5, 10, 3), 5);
  EXPECT_EQ(Text(10, 3, 5), "99999");
}

TEST_F(UserFieldsTest, EditCharAndYesNo) {
  // Ctrl-A does not end the field, and the letter comes back in upper case.
  T().PushKeys({key::Ctrl('A'), 'p', key::kTab});
  EXPECT_EQ(uedit::EditChar(16, 14, 'X'), 'P');
  EXPECT_EQ(uedit::FieldExit, 2);
  T().PushKeys({key::kLeft, key::kEnter});
  EXPECT_FALSE(uedit::EditYesNo(78, 2, true));
  EXPECT_EQ(S().Get(78, 2).ch, 0xFA);
  T().PushKeys({'y', key::kRight, key::kEnter});
  EXPECT_TRUE(uedit::EditYesNo(78, 2, false));
  EXPECT_EQ(S().Get(78, 2).ch, 0xFE);
}

// Space flips a flag and moves on, 'x' sets one and '-' clears one. From 0x04, two spaces set bits
// 0 and 1, '-' clears bit 2 and 'x' sets bit 3, giving 0x0B. End stands behind the eighth flag, so
// Backspace there clears bit 7.
TEST_F(UserFieldsTest, EditFlagByte) {
  struct { std::vector<KeyCode> keys; std::uint8_t start, result; } cases[] = {
      {{' ', ' ', '-', 'x'}, 0x04, 0x0B},
      {{key::kEnd, key::kBackspace}, 0xFF, 0x7F},
      {{key::kEnd, ' ', 'x'}, 0x00, 0x00},  // nothing after the last flag
      {{key::kRight, key::kRight, key::kLeft, 'X'}, 0x00, 0x02},
  };
  for (auto& c : cases) {
    for (KeyCode k : c.keys) T().PushKey(k);
    T().PushKey(key::kEnter);
    EXPECT_EQ(uedit::EditFlagByte(68, 18, c.start), c.result);
  }
  EXPECT_EQ(Text(68, 18, 8), "-X------");
}

// The value is kept as month-day-year but edited as day.month.year, so typing 241299 returns
// "12-24-99". Parts left with one digit get a leading zero: Del on month 12 leaves 2, which
// becomes 02.
TEST_F(UserFieldsTest, EditDate) {
  struct Case {
    const char* what;
    std::vector<KeyCode> keys;
    const char* start;
    const char* result;
  } cases[] = {
      {"shown as dd.mm.yy, Enter keeps", {}, "12-16-26", "12-16-26"},
      {"typing replaces in insert mode", {'2', '4', '1', '2', '9', '9'}, "12-16-26", "12-24-99"},
      {"dot completes a short part", {'1', '.', '2', '.', '0', '5'}, "12-16-26", "02-01-05"},
      // Parts away from the cursor were already made "00", so a lone digit
      // typed in insert mode pushes a zero right.
      {"insert pushes", {'1', '.', '2', '.', '5'}, "12-16-26", "02-01-50"},
      {"home and overwrite", {key::kIns, '0', '3'}, "12-16-26", "12-03-26"},
      {"ctrl-right to the month", {key::kCtrlRight, key::kIns, '0', '5'}, "12-16-26", "05-16-26"},
      {"ctrl-y empties", {key::Ctrl('Y')}, "12-16-26", "00-00-00"},
      {"ctrl-r restores", {key::Ctrl('Y'), key::Ctrl('R')}, "12-16-26", "12-16-26"},
      {"single digits padded", {}, " 1- 2- 3", "01-02-03"},
      {"del pulls the part left", {key::kCtrlRight, key::kDel}, "12-16-26", "02-16-26"},
      {"backspace at end", {key::kEnd, key::kBackspace}, "12-16-26", "12-16-02"},
  };
  for (auto& c : cases) {
    // Some cases press Ins, which would leave overwrite mode on for the next one.
    uedit::InsertMode = true;
    for (KeyCode k : c.keys) T().PushKey(k);
    T().PushKey(key::kEnter);
    EXPECT_EQ(uedit::EditDate(16, 10, c.start), c.result) << c.what;
  }
  // The last case left another date on the screen, so the field is run once more to check the
  // display and the attribute of a finished field.
  T().PushKey(key::kEnter);
  uedit::InsertMode = true;
  uedit::EditDate(16, 10, "12-16-26");
  EXPECT_EQ(Text(16, 10, 8), "16.12.26");
  EXPECT_EQ(S().Get(16, 10).attr, 0x0E);
}

// Both ':' and '.' close the hour, turning 7 into 07. A lone 3 typed in insert mode pushes the
// zero of "00" right and gives 30 minutes.
TEST_F(UserFieldsTest, EditTime) {
  struct Case {
    std::vector<KeyCode> keys;
    const char* start;
    const char* result;
  } cases[] = {
      {{}, "09:05", "09:05"},
      {{'7', ':', '0', '3'}, "09:05", "07:03"},
      {{'7', '.', '3'}, "09:05", "07:30"},
      {{'1', '8', '4', '5'}, "09:05", "18:45"},
      {{key::Ctrl('Y')}, "09:05", "00:00"},
  };
  for (auto& c : cases) {
    uedit::InsertMode = true;
    for (KeyCode k : c.keys) T().PushKey(k);
    T().PushKey(key::kEnter);
    EXPECT_EQ(uedit::EditTime(16, 11, c.start), c.result);
  }
}

}  // namespace
}  // namespace vntx
