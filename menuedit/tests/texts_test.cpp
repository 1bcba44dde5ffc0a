// The text editor and the simulation on the headless terminal.
#include "editorfixture.h"
#include "screens.h"
#include "session.h"

namespace vntx::menuedit {
namespace {

using MenuTextEditorTest = EditorTest;
using MenuSimulationTest = EditorTest;

// The default colour 7 is also what the editor gives an empty line it adds, so expected lines need
// a colour only where it differs.
struct TextLine {
  std::string text;
  std::uint8_t fore = 7;
};

// Builds a menu in which each record has both a text and a command key, with lineCount equal to
// textCount. Records count from 1 and the vector from 0, hence the n - 1.
MenuTable MenuOf(const std::vector<TextLine>& lines) {
  MenuTable t;
  t.header.SetPrompt("Go> ");
  t.lineCount = t.textCount = static_cast<int>(lines.size());
  for (int n = 1; n <= t.lineCount; ++n) {
    t.Line(n).SetText(lines[static_cast<std::size_t>(n - 1)].text);
    t.Line(n).SetTextFore(lines[static_cast<std::size_t>(n - 1)].fore);
    t.Line(n).SetKey('?');
  }
  return t;
}

std::vector<TextLine> Many(int n) {
  std::vector<TextLine> v;
  for (int i = 1; i <= n; ++i) v.push_back({"line " + std::to_string(i)});
  return v;
}

TEST_F(MenuTextEditorTest, Keys) {
  const std::string a74(74, 'a'), b75(75, 'b'), a70(70, 'a'), b10(10, 'b');
  struct Case {
    const char* what;
    // The control character case writes "\x0b" and "A" as two literals because a hex escape takes
    // all hex digits that follow, and an A joined to it would become part of the number. In the
    // Tab case the cursor goes from column 1 to 8, so seven spaces come before the c.
    std::vector<TextLine> before;
    std::vector<KeyCode> keys;
    std::vector<TextLine> after;
    std::string prompt = "Go> ";
  } cases[] = {
      {"typing past column 75 goes on in a new line", {{a74}}, {key::kEnd, 'x', 'y'}, {{a74 + "x"}, {"y"}}},
      {"a full line takes no more in insert mode", {{b75}}, {'z'}, {{b75}}},
      {"Enter splits and the new half keeps the colours", {{"Hello World", 14}},
       {key::kRight, key::kRight, key::kRight, key::kRight, key::kRight, key::kEnter, '>'},
       {{"Hello", 14}, {"> World", 14}}},
      {"Ctrl-N splits, the cursor stays", {{"abcd"}}, {key::kRight, key::kRight, key::Ctrl('N'), '-'}, {{"ab-"}, {"cd"}}},
      {"Backspace at column 1 joins", {{"ab"}, {"cd"}}, {key::kDown, key::kBackspace}, {{"abcd"}}},
      {"too long to join: nothing joins", {{a70}, {b10}}, {key::kDown, key::kBackspace}, {{a70}, {b10}}},
      {"Del after the end joins the next line", {{"ab"}, {"cd"}}, {key::kEnd, key::kDel}, {{"abcd"}}},
      {"Ctrl-T deletes the word", {{"one two"}}, {key::Ctrl('T')}, {{"two"}}},
      {"Ctrl-Y deletes the line", {{"a"}, {"b"}, {"c"}}, {key::kDown, key::Ctrl('Y')}, {{"a"}, {"c"}}},
      {"character sets", {{""}}, {key::AltFKey(2), key::kF1, key::kF5, key::AltChar('3'), key::kF1},
       {{"\xC9\xCD\xD5"}}},
      {"Ctrl-P enters a control character", {{""}}, {key::Ctrl('P'), key::Ctrl('K'), 'A'}, {{"\x0b" "A"}}},
      {"Ctrl-Home wraps 15 to 0", {{"x", 15}}, {key::kCtrlHome}, {{"x", 0}}},
      {"Ctrl-End wraps 0 to 15", {{"x", 0}}, {key::kCtrlEnd}, {{"x", 15}}},
      {"overwrite mode replaces", {{"abc"}}, {key::kIns, 'X'}, {{"Xbc"}}},
      {"typing after the end fills with spaces", {{"ab"}}, {key::kRight, key::kRight, key::kRight, key::kRight, 'c'}, {{"ab  c"}}},
      {"Tab inserts spaces to the next multiple of 8", {{"ab"}}, {key::kTab, 'c'}, {{"       cab"}}},
      {"Down from the last line edits the prompt", {{"a"}}, {key::kDown, key::kEnd, '!'}, {{"a"}}, "Go> !"},
      {"Ctrl-Y on the prompt empties it", {{"a"}}, {key::kDown, key::Ctrl('Y')}, {{"a"}}, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    WriteMenu("TOP.MNU", MenuOf(c.before));
    Keys({Alt('T')});
    for (KeyCode k : c.keys) Keys({k});
    // Esc leaves the editor, Alt-X leaves the program and the y answers its question. A case that
    // changes nothing can leave the y unread, so the loop after Run empties the queue before the
    // next case.
    Keys({key::kEsc, Alt('X'), 'y'});
    Run();
    while (T().Pending()) ReadKey();
    MenuTable t = ReadMenu("TOP.MNU");
    // This has to be an ASSERT, since the loop below uses textCount to index c.after.
    ASSERT_EQ(t.textCount, static_cast<int>(c.after.size()));
    for (int n = 1; n <= t.textCount; ++n) {
      EXPECT_EQ(t.Line(n).Text(), c.after[static_cast<std::size_t>(n - 1)].text) << n;
      EXPECT_EQ(t.Line(n).TextFore(), c.after[static_cast<std::size_t>(n - 1)].fore) << n;
    }
    EXPECT_EQ(t.header.Prompt(), c.prompt);
  }
}

TEST_F(MenuTextEditorTest, NoLineBeyondNinetyEight) {
  struct Case {
    const char* what;
    std::vector<KeyCode> keys;
  } cases[] = {
      {"Enter in overwrite mode", {key::kCtrlPgDn, key::kIns, key::kEnter, 'x'}},
      {"typing past column 75", {key::kCtrlPgDn, key::kEnd, 'x', 'x', 'x', 'x', 'x', 'x', 'x', 'x',
                                 'x', 'x', 'x', 'x', 'x', 'x', 'x', 'x', 'x', 'x', 'x', 'x', 'x',
                                 'x', 'x', 'x', 'x', 'x', 'x', 'x', 'x', 'x', 'x', 'x', 'x', 'x',
                                 'x', 'x', 'x', 'x', 'x', 'x', 'x', 'x', 'x', 'x', 'x', 'x', 'x',
                                 'x', 'x', 'x', 'x', 'x', 'x', 'x', 'x', 'x', 'x', 'x', 'x', 'x',
                                 'x', 'x', 'x', 'x', 'x', 'x', 'x', 'x', 'x', 'x', 'x', 'x', 'x'}},
      {"Enter in insert mode", {key::kCtrlPgDn, key::kHome, key::kEnter}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    WriteMenu("TOP.MNU", MenuOf(Many(98)));
    Keys({Alt('T')});
    for (KeyCode k : c.keys) Keys({k});
    Keys({key::kEsc, Alt('X'), 'y'});
    Run();
    while (T().Pending()) ReadKey();
    // The expected size is one header record and 98 line records.
    EXPECT_EQ(dir_.Read("MENUS/TOP.MNU").size(), 99 * kMenuRecordSize);
  }
}

TEST_F(MenuTextEditorTest, ScreenShowsFrameKeysAndPrompt) {
  Keys({Alt('T')});
  // The checks run from the callback, while the editor is still on the screen and has used up its
  // keys. The callback then queues the keys that end the run.
  Run({}, {[&] {
             // AreaText gives UTF-8, while the editor writes these frame characters as single
             // bytes. The position is shown as column, then line.
             EXPECT_EQ(S().AreaText(1, 1, 12, 1), "\xE2\x94\x80\xE2\x94\x80\xE2\x94\xAC\xE2\x94\x80\xE2\x94\x90   1: 1");
             EXPECT_EQ(S().AreaText(15, 1, 23, 1), "Highlight");
             EXPECT_EQ(S().Get(15, 1).attr, 0x4F);
             EXPECT_EQ(S().AreaText(68, 1, 80, 1), "ALT-F10 HELP ");
             EXPECT_EQ(S().AreaText(4, 2, 4, 2), "A");   // the automatic line
             EXPECT_EQ(S().Get(4, 2).attr, 0x0C);
             EXPECT_EQ(S().AreaText(4, 3, 4, 3), "?");
             EXPECT_TRUE(ScreenHas("Cmd \xE2\x94\x82^Main^ menu, your choice: "));
             EXPECT_EQ(S().CursorCol(), 6);
             EXPECT_EQ(S().CursorRow(), 2);
             Keys({key::kEsc, Alt('X')});
           }});
}

// Walks through a simulated session in steps: each callback checks the screen the previous keys
// led to and queues the key for the next one. Ctrl-Y empties the level field before 50 is typed,
// so the digits don't add to a suggested value.
TEST_F(MenuSimulationTest, LevelFiftyThroughGosubAndReturn) {
  Keys({Alt('S'), key::Ctrl('Y')});
  Type("50");
  Keys({key::kEnter});
  Run({}, {[&] {
             EXPECT_TRUE(ScreenHas("Welcome to the sample BBS"));  // the automatic display line
             EXPECT_TRUE(ScreenHas("Goodbye"));
             EXPECT_FALSE(ScreenHas("Sysop shell"));             // level 100
             EXPECT_TRUE(ScreenHas("List users"));               // flag A1: all flags are set
             EXPECT_TRUE(ScreenHas("On Vantorix files at VANTORIX with 60 minutes left: ?? ??"));
             EXPECT_TRUE(ScreenHas("Messages             Files"));  // ";" joins lines
             Keys({'f'});
           },
           [&] {
             EXPECT_TRUE(ScreenHas("Pick a file area"));
             Keys({'q'});
           },
           [&] {
             EXPECT_TRUE(ScreenHas("Goodbye"));
             Keys({'g'});  // log out
           },
           [&] {
             EXPECT_TRUE(ScreenHas(" TOP.MNU "));
             Keys({Alt('X')});
           }});
}

// Tests the gosub stack directly on a session, without the screens. SetUp writes M0 to M31: in
// each one G is a gosub to the next number and R returns one level, so repeated presses walk up
// and down the chain. The walk starts in M0 with an empty stack.
class MenuStackTest : public EditorTest {
 protected:
  void SetUp() override {
    EditorTest::SetUp();
    s_.systemDir = Sys();
    s_.menuDir = Menus();
    s_.textDir = Sys() + "TEXT/";
    for (int i = 0; i <= 31; ++i) {
      MenuTable t;
      t.lineCount = 2;
      t.Line(1).SetCommand(2);
      t.Line(1).SetKey('G');
      t.Line(1).SetData("M" + std::to_string(i + 1) + " /NS");
      t.Line(2).SetCommand(3);
      t.Line(2).SetKey('R');
      t.Line(2).SetData("1");
      WriteMenu("M" + std::to_string(i) + ".MNU", t);
    }
    ASSERT_EQ(LoadMenu(s_, Menus() + "M0.MNU"), 0);
  }
  std::string Current() const { return NamePart(s_.menuName); }
  // Sends a lower-case key although the records hold upper-case ones, so the tests also rely on
  // the match ignoring case.
  void Press(char k) { SimulateKey(s_, k, 256, nullptr); }
  Session s_;
};

// The 31 gosubs leave from M0 to M30, but the stack keeps 30 names, so M0 falls out and M1 is the
// oldest. Thirty returns therefore end in M1, and one more finds the stack empty and loads TOP.
TEST_F(MenuStackTest, ThirtyFirstGosubDropsTheOldest) {
  for (int i = 0; i < 31; ++i) Press('g');
  EXPECT_EQ(Current(), "M31.MNU");
  ASSERT_EQ(s_.gosub.size(), 30u);
  EXPECT_EQ(s_.gosub.front(), "M1");
  for (int i = 0; i < 30; ++i) Press('r');
  EXPECT_EQ(Current(), "M1.MNU");
  Press('r');
  EXPECT_EQ(Current(), "TOP.MNU");
  EXPECT_TRUE(s_.gosub.empty());
}

TEST_F(MenuStackTest, ReturnFurtherThanTheStackLoadsTop) {
  Press('g');
  Press('g');
  // Two gosubs led to M2 with M0 and M1 on the stack, so a return of 3 levels asks for more than
  // there is. The change is made to the loaded menu only, not to the file.
  s_.menu.Line(2).SetData("3");
  Press('r');
  EXPECT_EQ(Current(), "TOP.MNU");
  EXPECT_TRUE(s_.gosub.empty());
}

// Menu names longer than eight characters must pass through both loading and the stack uncut. The
// first gosub loads the long name; the second pushes it.
TEST_F(MenuStackTest, LongNamesStayWhole) {
  MenuTable t;
  t.lineCount = 1;
  t.Line(1).SetCommand(3);
  t.Line(1).SetKey('R');
  WriteMenu("AVERYLONGMENUNAME.MNU", t);
  s_.menu.Line(1).SetData("AVERYLONGMENUNAME");
  Press('g');
  EXPECT_EQ(s_.gosub.back(), "M0");
  // The long menu's only line is turned from a return into a gosub in memory, so that leaving it
  // puts its own name on the stack.
  s_.menu.Line(1).SetCommand(2);
  s_.menu.Line(1).SetKey('G');
  s_.menu.Line(1).SetData("M5");
  s_.menu.lineCount = 1;
  Press('g');
  EXPECT_EQ(s_.gosub.back(), "AVERYLONGMENUNAME");
}

}  // namespace
}  // namespace vntx::menuedit
