/*
 * Tests the field editors and small dialogs with scripted keys. A test queues the keys first,
 * because the editor call runs until a key ends it, then checks the returned value, FieldExit and
 * the screen cells. To look at the screen in mid-edit, an OnEmpty callback checks it once the
 * queue has run dry and may queue more keys. Style and variant settings last through a test, so
 * the order of its steps matters.
 */
#include "console/fields.h"

#include "console/dialogs.h"
#include "console/screenwriter.h"
#include "console_fixture.h"

namespace vntx {
namespace {

using FieldsTest = ConsoleTest;

// The third argument is the maximum length and the fourth the visible width, so eight characters
// are cut to five although ten columns are free. The fixture presets FieldExit to 0xFFFF, so 0
// shows that Enter set it.
TEST_F(FieldsTest, InitialTextIsCutToTheMaximum) {
  T().PushKey(key::kEnter);
  EXPECT_EQ(EditLine(1, 1, 5, 10, "abcdefgh"), "abcde");
  EXPECT_EQ(FieldExit, 0);
}

// The first typed character drops the old text, but a cursor key before it keeps the text: Right,
// then "xy", gives "oldxy".
TEST_F(FieldsTest, FirstKeyReplacesInInsertModeRightThenTypingAppends) {
  T().Type("xy");
  T().PushKey(key::kEnter);
  EXPECT_EQ(EditLine(1, 1, 20, 20, "old"), "xy");
  T().PushKey(key::kRight);
  T().Type("xy");
  T().PushKey(key::kEnter);
  EXPECT_EQ(EditLine(1, 1, 20, 20, "old"), "oldxy");
  // Overwrite mode: no replacing, typing overwrites at the cursor.
  FieldStyle.InsertMode = false;
  T().PushKeys({key::kHome, 'X', key::kEnter});
  EXPECT_EQ(EditLine(1, 1, 20, 20, "old"), "Xld");
}

// With mask 3, Tab, Up and Down are ignored and 'a' still reaches the field before Esc ends it
// with 1. Mask 7 adds the moving keys: forward ones give 3, backward ones 2.
TEST_F(FieldsTest, ExitMaskDecidesWhichKeysEndAField) {
  FieldStyle.ExitMask = 3;
  T().PushKeys({key::kTab, key::kUp, key::kDown, 'a', key::kEsc});
  EXPECT_EQ(EditLine(1, 1, 10, 10, ""), "a");
  EXPECT_EQ(FieldExit, 1);
  FieldStyle.ExitMask = 7;
  struct { KeyCode k; int exit; } cases[] = {
      {key::kTab, 3}, {key::kDown, 3}, {key::kUp, 2}, {key::kShiftTab, 2}, {key::kEnter, 0}};
  for (auto c : cases) {
    T().PushKey(c.k);
    EditLine(1, 1, 10, 10, "");
    EXPECT_EQ(FieldExit, c.exit) << KeyName(c.k);
  }
  // F-keys and pages end fields only in the node manager's variant.
  FieldStyle.ExitMask = 0xFFFF;
  // Even with all mask bits set, F2 and PgDn are passed over here, and Enter gives the 0.
  T().PushKeys({key::kF2, key::kPgDn, key::kEnter});
  EditLine(1, 1, 10, 10, "");
  EXPECT_EQ(FieldExit, 0);
  SetFieldVariant(FieldVariant::kNodeManager);
  T().PushKey(key::kF2);
  EditLine(1, 1, 10, 10, "");
  EXPECT_EQ(FieldExit, 5);
  T().PushKey(key::kPgDn);
  EditLine(1, 1, 10, 10, "");
  EXPECT_EQ(FieldExit, 10);
  // The variant alone is not enough: with mask 3, F1 is ignored in the node manager too.
  FieldStyle.ExitMask = 3;
  T().PushKeys({key::kF1, key::kEnter});
  EditLine(1, 1, 10, 10, "");
  EXPECT_EQ(FieldExit, 0);
}

TEST_F(FieldsTest, EditingKeys) {
  struct Case {
    const char* what;
    std::vector<KeyCode> keys;
    const char* initial;
    const char* result;
  } cases[] = {
      {"backspace at end", {key::kBackspace}, "abc", "ab"},
      {"del at start", {key::kHome, key::kDel}, "abc", "bc"},
      {"ctrl-left then type", {key::kCtrlLeft, 'X'}, "one two", "one Xtwo"},
      {"ctrl-left twice", {key::kCtrlLeft, key::kCtrlLeft, 'X'}, "one two", "Xone two"},
      {"ctrl-right", {key::kHome, key::kCtrlRight, 'X'}, "one  two", "one  Xtwo"},
      {"ctrl-t word", {key::kHome, key::Ctrl('T')}, "one  two", "two"},
      {"ctrl-t other", {key::kHome, key::Ctrl('T')}, ",  two", "two"},
      {"ctrl-t national", {key::kHome, key::Ctrl('T')}, "\x84pfel x", "x"},
      {"ctrl-y", {key::kLeft, key::Ctrl('Y'), 'n'}, "abc", "n"},
      {"ctrl-r", {key::kLeft, key::kBackspace, key::Ctrl('R'), key::kEnd, 'z'}, "abc", "abcz"},
      {"ctrl-p enters a control", {key::kEnd, key::Ctrl('P'), key::Ctrl('A')}, "a", "a\x01"},
      {"full field ignores", {key::kEnd, 'x'}, "abcde", "abcde"},
      {"ins toggles to overwrite", {key::kHome, key::kIns, 'X'}, "abc", "Xbc"},
  };
  for (const auto& c : cases) {
    // Set again for each case, so that the Ins case cannot affect one after it.
    FieldStyle.InsertMode = true;
    for (KeyCode k : c.keys) T().PushKey(k);
    T().PushKey(key::kEnter);
    // The maximum is 5 for initial texts of up to five characters and 10 for longer ones. "abcde"
    // therefore fills its field and refuses the 'x', while "one two" has room to grow.
    EXPECT_EQ(EditLine(1, 1, 5 + (std::string(c.initial).size() > 5 ? 5 : 0), 20, c.initial), c.result) << c.what;
  }
}

TEST_F(FieldsTest, ScrollingWindowMarkersAndFinalRedraw) {
  // In order: attribute while editing, attribute when done, marker attribute, insert mode and exit
  // mask.
  FieldStyle = {0x1E, 0x0F, 0x1A, true, 3};
  std::string text = "0123456789abcdefghij";  // 20 characters in 8 columns
  bool checked = false;
  T().OnEmpty([&] {
    // The second call returns false, which leaves the editor without input and raises
    // HeadlessInputExhausted.
    if (checked) return false;
    checked = true;
    // Cursor after the end: the window shows the last eight characters and
    // the cursor stands on the column right after the field.
    EXPECT_EQ(Text(10, 5, 8), "cdefghij");
    EXPECT_EQ(S().Get(9, 5).ch, 0x11);
    EXPECT_EQ(S().Get(9, 5).attr, 0x1A);
    EXPECT_EQ(S().Get(18, 5).ch, ' ');
    EXPECT_EQ(S().Get(10, 5).attr, 0x1E);
    EXPECT_EQ(S().CursorCol(), 18);
    EXPECT_EQ(S().CursorShape(), InsertCursor());
    T().PushKey(key::kHome);
    T().PushIdle();
    return true;
  });
  T().PushKey(key::kRight);
  T().PushKey(key::kLeft);
  T().PushKey(key::kEnd);
  // Leaving by the exception skips the normal end of the field, so the checks below see the screen
  // as it was during editing.
  EXPECT_THROW(EditLine(10, 5, 30, 8, text), HeadlessInputExhausted);
  // After Home the head shows, with the right marker.
  EXPECT_EQ(Text(10, 5, 8), "01234567");
  EXPECT_EQ(S().Get(9, 5).ch, ' ');
  EXPECT_EQ(S().Get(18, 5).ch, 0x10);
}

// The window starts at 11,6, so field position 2,2 is screen position 12,7. The eight columns end
// at 19, which puts the markers in columns 11 and 20.
TEST_F(FieldsTest, FieldPositionIsRelativeToTheTextWindowAndRedrawnWhenDone) {
  FieldStyle = {0x1E, 0x0F, 0x1A, true, 3};
  S().Window(11, 6, 60, 10);
  T().PushKeys({key::kHome, key::kEnter});
  EditLine(2, 2, 30, 8, "0123456789abc");
  EXPECT_EQ(Text(12, 7, 8), "01234567");
  EXPECT_EQ(S().Get(12, 7).attr, 0x0F);
  EXPECT_EQ(S().Get(11, 7).attr, 0x0F);  // marker columns blanked
  EXPECT_EQ(S().Get(20, 7).ch, ' ');
  EXPECT_EQ(S().CursorShape(), NormalCursor());
}

// A number out of range, a text that is no number and an empty field all give back the initial
// 100; the limit 32500 itself is accepted.
TEST_F(FieldsTest, EditNumber) {
  T().Type("32501");
  T().PushKey(key::kEnter);
  EXPECT_EQ(EditNumber(0, 32500, 100, 36, 3), 100);
  T().Type("12x");
  T().PushKey(key::kEnter);
  EXPECT_EQ(EditNumber(0, 32500, 100, 36, 3), 100);
  T().PushKey(key::Ctrl('Y'));
  T().PushKey(key::kEnter);
  EXPECT_EQ(EditNumber(0, 32500, 100, 36, 3), 100);  // empty: refused
  T().Type("32500");
  T().PushKey(key::kEnter);
  EXPECT_EQ(EditNumber(0, 32500, 100, 36, 3), 32500);
  // The width is the digit count of the largest value, so 32500 needs five columns.
  EXPECT_EQ(NumberFieldWidth(32500), 5);
  EXPECT_EQ(NumberFieldWidth(9), 1);
  EXPECT_EQ(NumberFieldWidth(2147483647), 10);
  // Five columns: a sixth digit cannot be typed.
  T().Type("123456");
  T().PushKey(key::kEnter);
  EXPECT_EQ(EditNumber(0, 99999, 0, 36, 3), 12345);
  // The node manager pads the result to the width.
  SetFieldVariant(FieldVariant::kNodeManager);
  S().WriteAt(29, 1, 0x07, "xxxxxxxx");
  T().Type("7");
  T().PushKey(key::kEnter);
  // The limit 255 makes the field three columns wide, so 7 is shown with two blanks after it.
  EXPECT_EQ(EditNumber(1, 255, 0, 29, 2, "Enter the exit errorlevel : "), 7);
  EXPECT_EQ(Text(29, 2, 3), "7  ");
  EXPECT_EQ(Text(1, 1, 28), "Enter the exit errorlevel : ");
  EXPECT_EQ(S().Get(1, 1).attr, 0x0F);
}

TEST_F(FieldsTest, EditChar) {
  bool seen = false;
  T().PushKey(key::Ctrl('A'));
  T().OnEmpty([&] {
    if (seen) return false;
    seen = true;
    EXPECT_EQ(Text(30, 4, 3), "<A>");
    T().PushKey(key::Ctrl('B'));
    T().PushIdle();
    return true;
  });
  EXPECT_THROW(EditChar(30, 4, 'x'), HeadlessInputExhausted);
  EXPECT_EQ(Text(30, 4, 3), "^B ");
  // Removes the callback, so the steps below run on their queued keys alone.
  T().OnEmpty(nullptr);
  T().PushKeys({'a', key::kEnter});
  EXPECT_EQ(EditChar(30, 4, 'x'), 'A');
  EXPECT_EQ(FieldExit, 0);
  // Tab is taken as the character 9 here and does not end the field; Enter does.
  T().PushKeys({key::kTab, key::kEnter});
  EXPECT_EQ(EditChar(30, 4, 'x'), 9);
  EXPECT_EQ(Text(30, 4, 3), "^I ");
  // Esc drops the typed 'b' and returns the initial character.
  T().PushKeys({'b', key::kEsc});
  EXPECT_EQ(EditChar(30, 4, 'x'), 'x');
  EXPECT_EQ(FieldExit, 1);
}

// Space flips the value and 'y' sets it to yes. Unlike in EditChar, Esc does not bring the initial
// value back.
TEST_F(FieldsTest, EditYesNo) {
  FieldStyle.ExitMask = 7;
  T().PushKeys({' ', key::kEsc});
  EXPECT_FALSE(EditYesNo(5, 5, true));  // Esc keeps the change
  EXPECT_EQ(FieldExit, 1);
  T().PushKeys({'y', key::kTab});
  EXPECT_TRUE(EditYesNo(5, 5, false));
  EXPECT_EQ(FieldExit, 3);
  EXPECT_EQ(Text(5, 5, 3), "Yes");
  EXPECT_EQ(S().Get(5, 5).attr, FieldStyle.DoneAttr);
}

// Each byte is one set of eight flags with the lowest bit leftmost, so 0x01 shows as "X-------"
// and 0x80 is the last flag. Moving past either end wraps round.
TEST_F(FieldsTest, EditFlagSets) {
  std::uint8_t f[4] = {0, 0, 0, 0x80};
  FieldStyle.ExitMask = 3;
  // Left from the first flag of A lands on the last flag of D: '-' clears it.
  T().PushKeys({key::kLeft, '-', 'x', key::kEnter});
  EditFlagSets(10, 3, f);
  EXPECT_EQ(f[3], 0x00);
  EXPECT_EQ(f[0], 0x01);  // stepped round to flag A1 and set it
  EXPECT_EQ(Text(10, 3, 35), "X------- -------- -------- --------");
  // Tab moves to the next set, Shift-Tab back; Esc restores all four.
  T().PushKeys({key::kTab, ' ', key::kTab, ' ', key::kShiftTab, key::kShiftTab, ' ', key::kEsc});
  EditFlagSets(10, 3, f);
  EXPECT_EQ(FieldExit, 1);
  EXPECT_EQ(f[0], 0x01);
  EXPECT_EQ(f[1], 0x00);
  EXPECT_EQ(f[2], 0x00);
  // With the up/down bit Tab ends the field.
  FieldStyle.ExitMask = 7;
  T().PushKeys({key::kTab});
  EditFlagSets(10, 3, f);
  EXPECT_EQ(FieldExit, 3);
}

// Returns 1 for yes, 2 for no and 0 for Esc. A letter decides at once wherever the highlight is,
// Enter takes the highlighted button, the arrows wrap, and 'q' is ignored.
TEST_F(FieldsTest, AskYesNo) {
  S().WriteAt(20, 11, 0x1F, "background that must come back");
  // Taken before the box opens; each answer must leave exactly these cells behind, including the
  // text under the box.
  auto before = S().Cells();
  struct { std::vector<KeyCode> keys; int result; } cases[] = {
      {{'y'}, 1}, {{key::kRight, 'y'}, 1}, {{'N'}, 2}, {{key::kEsc}, 0},
      {{key::kEnter}, 1}, {{key::kLeft, key::kEnter}, 2}, {{'q', key::kRight, key::kRight, key::kEnter}, 1}};
  for (auto& c : cases) {
    for (KeyCode k : c.keys) T().PushKey(k);
    EXPECT_EQ(AskYesNo(" Sure? "), c.result);
    EXPECT_EQ(S().Cells(), before);
    EXPECT_TRUE(cursor::IsHidden(S().CursorShape()));
  }
  bool checked = false;
  T().OnEmpty([&] {
    if (checked) return false;
    checked = true;
    EXPECT_EQ(Text(25, 10, 30), "╔══════════ Sure? ═══════════╗");
    EXPECT_EQ(Text(32, 11, 7), "  YES  ");
    EXPECT_EQ(S().Get(32, 11).attr, 0x0E);
    EXPECT_EQ(S().Get(42, 11).attr, 0x70);
    T().PushKey(key::kEsc);
    return true;
  });
  EXPECT_EQ(AskYesNo(" Sure? "), 0);
}

// Right and Left change the low four bits, Down and Up the high four: from 0x1E, Right gives 0x1F
// and Down then gives 0x2F. Esc leaves the caller's value as it was.
TEST_F(FieldsTest, PickColour) {
  std::uint8_t a = 0x1E;
  T().PushKeys({key::kRight, key::kDown, key::kEnter});
  PickColour(10, 5, a, " Colour ");
  EXPECT_EQ(a, 0x2F);
  T().PushKeys({key::kRight, key::kRight, key::kEsc});
  a = 0x10;
  PickColour(10, 5, a, " Colour ");
  EXPECT_EQ(a, 0x10);
  // Arrows stop at the edges.
  a = 0x00;
  T().PushKeys({key::kUp, key::kLeft, key::kEnter});
  PickColour(10, 5, a, " Colour ");
  EXPECT_EQ(a, 0x00);
}

}  // namespace
}  // namespace vntx
