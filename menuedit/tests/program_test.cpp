// The menu editor from start to end on the headless terminal: start-up,
// the command table, the pull-down items, saving.
#include <sys/stat.h>

#include "editorfixture.h"

namespace vntx::menuedit {
namespace {

using MenuStartTest = EditorTest;
using MenuTableTest = EditorTest;
using MenuFilesTest = EditorTest;

// An unchanged menu ends at Alt-X without a question. The two farewell lines are the normal case;
// a start-up error adds a third, as the missing directory test shows.
TEST_F(MenuStartTest, EndLeavesTheBannerAndGoesBackToTheSystemDirectory) {
  Keys({Alt('X')});
  auto out = Run();
  ASSERT_EQ(out.size(), 2u);
  EXPECT_NE(out[0].find("VNTXMENU"), std::string::npos);
  char buf[4096];
  // Sys() ends in a slash and getcwd does not, so one is added before comparing.
  EXPECT_EQ(std::string(getcwd(buf, sizeof buf)) + "/", Sys());
}

TEST_F(MenuStartTest, LanguageList) {
  // The comment and the empty line take no place in the list: one Down from ENGLISH reaches
  // GERMAN.
  dir_.Write("LANGUAGE.CTL", "; two\r\n\r\nENGLISH\r\nGERMAN\r\nMISSING\r\n");
  // Esc in the first choice ends the program.
  Keys({key::kEsc});
  EXPECT_EQ(Run().size(), 2u);
  // The second language: its menu directory.
  Keys({key::kDown, key::kEnter});
  Run({}, {[&] {
             EXPECT_TRUE(ScreenHas(" TOP.MNU "));
             EXPECT_TRUE(ScreenHas("MSGMENU"));
             EXPECT_FALSE(ScreenHas("FILEMENU"));  // the German TOP has no file menu
             Keys({Alt('X')});
           }});
}

TEST_F(MenuStartTest, MissingMenuDirectoryIsReportedInTheShell) {
  std::string lng = dir_.Read("ENGLISH.LNG");
  LanguageHeaderStart h;
  // The header is the start of the language file. It is lifted out, given a new path and put back
  // at the same length, so what follows in the file does not move. The file must be at least as
  // long as raw.
  std::copy_n(lng.begin(), h.raw.size(), h.raw.begin());
  h.SetLangMenuPath(dir_.path() + "/NOWHERE/");
  lng.replace(0, h.raw.size(), std::string(h.raw.begin(), h.raw.end()));
  dir_.Write("ENGLISH.LNG", lng);
  auto out = Run();
  ASSERT_EQ(out.size(), 3u);
  EXPECT_EQ(out[2], "Directory " + dir_.path() + "/NOWHERE/ not found!");
}

// The argument needs neither capitals nor the extension. A name without a file, and an empty one,
// both lead to TOP.MNU.
TEST_F(MenuStartTest, MenuArgument) {
  struct Case {
    const char* arg;
    const char* shown;
  } cases[] = {{"msgmenu", " MSGMENU.MNU "}, {"NOSUCH", " TOP.MNU "}, {"", " TOP.MNU "}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arg);
    Run({c.arg}, {[&] {
                    // The name starts at column 45 and the right column is included: " TOP.MNU "
                    // has 9 characters and ends at 44 + 9 = 53.
                    EXPECT_EQ(S().AreaText(45, 24, 44 + static_cast<int>(std::string(c.shown).size()), 24), c.shown);
                    Keys({Alt('X')});
                  }});
  }
}

// With no file loaded the table has no name of its own, so saving has to ask for one. The answer
// "FIRST" gets the extension added.
TEST_F(MenuStartTest, NoTopMenuStartsEmptyAndSaveAsksForAName) {
  std::remove((Menus() + "TOP.MNU").c_str());
  Keys({key::kEnter});  // Type column of the empty row: a new line
  Keys({'t'});          // "Text line"
  Keys({key::kEnter, key::kEnter, key::kEnter});  // key, level, flags
  Keys({Alt('X'), 'y'});
  Run({}, {[&] {
             EXPECT_TRUE(ScreenHas("Enter new name"));
             Type("FIRST");
             Keys({key::kEnter});
           }});
  MenuTable t = ReadMenu("FIRST.MNU");
  EXPECT_EQ(t.lineCount, 1);
  EXPECT_EQ(t.Line(1).Command(), 0);
  // The key field was left with a bare Enter, so the line keeps the '?' a new line starts with.
  EXPECT_EQ(t.Line(1).Key(), '?');
}

TEST_F(MenuTableTest, NewGotoLineThroughThePicker) {
  MenuTable before = ReadMenu("TOP.MNU");
  // End goes to the free row below the last line, where Enter opens the picker for a new line.
  Keys({key::kEnd, key::kEnter, 'g', 'g'});
  Run({}, {[&] {
             // The hint box of the goto command.
             EXPECT_TRUE(ScreenHas(" Usage: Menu Name [Password]"));
             Type("MSGMENU");
             // Enter leaves the data field, x is the line's key, and Ctrl-Y clears the level
             // before 50 is typed.
             Keys({key::kEnter, 'x', key::kEnter, key::Ctrl('Y')});
             Type("50");
             Keys({key::kEnter, 'x', key::kEnter, Alt('X'), 'y'});
           }});
  MenuTable t = ReadMenu("TOP.MNU");
  ASSERT_EQ(t.lineCount, before.lineCount + 1);
  const MenuLine& l = t.Line(t.lineCount);
  EXPECT_EQ(l.Command(), 1);
  EXPECT_EQ(l.Data(), "MSGMENU");
  EXPECT_EQ(l.Key(), 'X');
  EXPECT_EQ(l.Security(), 50);
  // The x typed in the flags field set the first flag, which is the lowest bit of the first set.
  EXPECT_EQ(l.Flags().sets[0], 0x01);
  // Commands and texts are counted apart: lineCount has grown by one, textCount has not.
  EXPECT_EQ(t.textCount, before.textCount);  // a line without text of its own
  for (int n = 1; n <= before.lineCount; ++n) EXPECT_EQ(t.Line(n), before.Line(n)) << n;
}

// Which questions follow depends on the choice. "Other type" needs five Enters, for number, data,
// key, level and flags; a pseudo entry or a command without parameters needs the last three. Row
// 15 is the free row below the 14 sample lines, row 3 the goto to MSGMENU.
TEST_F(MenuTableTest, CommandChoices) {
  struct Case {
    const char* what;
    int row;
    // Typed after the Enter that opens the picker. On row 3 the picker starts at the line's
    // present command, so a single Enter keeps it, and Esc goes up to the main list, where "Log
    // out" and "Other type" stand.
    std::vector<KeyCode> keys;
    int command;
    const char* data;
    std::uint8_t key;
  } cases[] = {
      {"pseudo entry stores its data and skips it", 15, {'f', 'p', 'z', key::kEnter, key::kEnter, key::kEnter}, 69, "/P", 'Z'},
      {"Today callers opens the data with /T", 15, {'s', 't', key::kDown, key::kEnter, key::kEnd, '!', key::kEnter, key::kEnter, key::kEnter, key::kEnter}, 58, "/T!", '?'},
      {"a command without parameters empties the data", 3, {key::kEsc, 'l', key::kEnter, key::kEnter, key::kEnter}, 9, "", 'M'},
      {"Esc at the flags step restores the line", 3, {key::kEsc, 'l', key::kEnter, key::kEnter, key::kEsc}, 1, "MSGMENU", 'M'},
      {"the same command again changes nothing", 3, {key::kEnter}, 1, "MSGMENU", 'M'},
      {"other type", 3, {key::kEsc, 'o', key::Ctrl('Y'), '1', '2', '0', key::kEnter, key::kEnter, key::kEnter, key::kEnter, key::kEnter}, 120, "MSGMENU", 'M'},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    WriteMenu("TOP.MNU", [] { MenuTable t; return t; }());
    // Each case starts from a fresh sample system. It brings its own language list, so
    // LANGUAGE.CTL must be rewritten after it, or the language choice would swallow the first
    // keys.
    mksample::WriteSampleSystem(dir_.path());
    dir_.Write("LANGUAGE.CTL", "ENGLISH\r\n");
    // The cursor starts on row 1, so row 15 takes 14 Downs.
    for (int i = 1; i < c.row; ++i) Keys({key::kDown});
    Keys({key::kEnter});
    for (KeyCode k : c.keys) Keys({k});
    Keys({Alt('X'), 'y'});
    Run();
    MenuTable t = ReadMenu("TOP.MNU");
    const MenuLine& l = t.Line(c.row);
    EXPECT_EQ(l.Command(), c.command);
    EXPECT_EQ(l.Data(), c.data);
    EXPECT_EQ(l.Key(), c.key);
  }
}

TEST_F(MenuTableTest, InsertAndRemoveMoveCommandsNotTexts) {
  MenuTable before = ReadMenu("TOP.MNU");
  // Ins, then Esc in the picker: the line goes again.
  Keys({key::kDown, key::kIns, key::kEsc});
  // Del on line 2, confirmed.
  Keys({key::kDel, 'y', Alt('X'), 'y'});
  Run();
  MenuTable t = ReadMenu("TOP.MNU");
  EXPECT_EQ(t.lineCount, before.lineCount);  // the text count keeps the records
  EXPECT_EQ(t.Line(2).Command(), before.Line(3).Command());
  EXPECT_EQ(t.Line(2).Data(), before.Line(3).Data());
  EXPECT_EQ(t.Line(2).Text(), before.Line(2).Text());
  // The last record stays for its text; its command side is emptied to command 0 and key '?'.
  EXPECT_EQ(t.Line(t.lineCount).Command(), 0);
  EXPECT_EQ(t.Line(t.lineCount).Key(), '?');
}

TEST_F(MenuTableTest, AltXOnAChangedMenu) {
  std::string before = dir_.Read("MENUS/TOP.MNU");
  // Esc at the question stays; NO ends without saving.
  Keys({key::kDown, Alt('K'), 'q', key::kEnter, Alt('X'), key::kEsc});
  Run({}, {[&] {
             // The new key is still on the screen, so staying has not undone the edit.
             EXPECT_TRUE(ScreenHas(" Q "));
             Keys({Alt('X'), 'n'});
           }});
  EXPECT_EQ(dir_.Read("MENUS/TOP.MNU"), before);
}

TEST_F(MenuTableTest, FailedSaveIsReportedAndTheEditorStays) {
  // The new file cannot be made where the save writes it first.
  mkdir((Menus() + "TOP.MNU.$$$").c_str(), 0755);
  std::string before = dir_.Read("MENUS/TOP.MNU");
  Keys({key::kDown, Alt('K'), 'q', key::kEnter, Alt('X'), 'y'});
  Run({}, {[&] {
             EXPECT_TRUE(ScreenHas("Menu not saved"));
             EXPECT_TRUE(ScreenHas("TOP.MNU"));
             Keys({key::kEnter});
           },
           [&] {
             // Still in the table, still changed.
             EXPECT_TRUE(ScreenHas(" TOP.MNU "));
             // With the obstacle gone the second save can go through. Alt-X asks again because the
             // failed save left the menu marked as changed.
             rmdir((Menus() + "TOP.MNU.$$$").c_str());
             Keys({Alt('X'), 'y'});
           }});
  EXPECT_NE(dir_.Read("MENUS/TOP.MNU"), before);
  EXPECT_EQ(ReadMenu("TOP.MNU").Line(2).Key(), 'Q');
}

// A save writes a new file first and then puts it in the old one's place, so the mode 0640 has to
// be carried over, and the .$$$ file must not remain.
TEST_F(MenuTableTest, SaveKeepsPermissions) {
  chmod((Menus() + "TOP.MNU").c_str(), 0640);
  Keys({key::kDown, Alt('K'), 'q', key::kEnter, Alt('X'), 'y'});
  Run();
  struct stat st {};
  ASSERT_EQ(stat((Menus() + "TOP.MNU").c_str(), &st), 0);
  // The mask drops the file type bits that st_mode also holds.
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  EXPECT_FALSE(testing::Exists(Menus() + "TOP.MNU.$$$"));
}

TEST_F(MenuTableTest, AzKeysLoadTheGotoTarget) {
  MenuEditorSetup s = MenuEditorSetup::Defaults();
  s.SetUseAzKeys(true);
  // The setup must be on disk before Run starts. With the A-Z keys on, 'm' in the table finds the
  // goto line with key M and loads its target.
  dir_.Write("VMCONFIG.BBS", std::string(s.raw.begin(), s.raw.end()));
  Keys({'m'});
  Run({}, {[&] {
             EXPECT_TRUE(ScreenHas(" MSGMENU.MNU "));
             Keys({Alt('X')});
           }});
}

TEST_F(MenuFilesTest, RenameRefusesAnExistingName) {
  // Esc leaves the table for the pull-down menu, f and r choose the rename, and Ctrl-Y clears the
  // offered path for a full one.
  Keys({key::kEsc, 'f', 'r', key::Ctrl('Y')});
  Type(Menus() + "MSGMENU.MNU");
  Keys({key::kEnter});
  Run({}, {[&] {
             EXPECT_TRUE(ScreenHas("Enter new name"));
             Type("FILEMENU");
             Keys({key::kEnter});
           },
           [&] {
             EXPECT_TRUE(ScreenHas("FILEMENU.MNU exists already."));
             Keys({key::kEnter, key::kEsc, key::kEsc, Alt('X')});
           }});
  EXPECT_TRUE(testing::Exists(Menus() + "MSGMENU.MNU"));
  // The first command of the target is still 31: the refusal came before anything was overwritten.
  EXPECT_EQ(ReadMenu("FILEMENU.MNU").Line(1).Command(), 31);
}

TEST_F(MenuFilesTest, CopyOntoItselfIsRefusedAndCopyWorks) {
  std::string msg = dir_.Read("MENUS/MSGMENU.MNU");
  Keys({key::kEsc, 'f', 'c', key::Ctrl('Y')});
  Type(Menus() + "MSGMENU.MNU");
  Keys({key::kEnter, key::Ctrl('Y')});
  // The small letters, without extension, still name the source file, so the comparison has to be
  // made on the completed name.
  Type("msgmenu");
  Keys({key::kEnter});
  Run({}, {[&] {
             EXPECT_TRUE(ScreenHas("cannot be copied onto itself"));
             // After the message the file menu is still open, and 'c' starts the next copy
             // directly.
             Keys({key::kEnter, 'c', key::Ctrl('Y')});
             Type(Menus() + "MSGMENU.MNU");
             Keys({key::kEnter});
             Type("COPY");
             Keys({key::kEnter, key::kEsc, key::kEsc, Alt('X')});
           }});
  EXPECT_EQ(dir_.Read("MENUS/MSGMENU.MNU"), msg);
  EXPECT_EQ(dir_.Read("MENUS/COPY.MNU"), msg);
}

TEST_F(MenuFilesTest, NewMenuStartsFromZeros) {
  // New asks for no name; the two Escs lead back to the empty table, where a text line is added.
  // The name is asked for at the save.
  Keys({key::kEsc, 'f', 'n', key::kEsc, key::kEsc, key::kEnter, 't', key::kEnter, key::kEnter, key::kEnter,
        Alt('X'), 'y'});
  Run({}, {[&] {
             Type("FRESH");
             Keys({key::kEnter});
           }});
  std::string b = dir_.Read("MENUS/FRESH.MNU");
  // One record for the header and one for the single line.
  ASSERT_EQ(b.size(), 2 * kMenuRecordSize);
  MenuTable t;
  ParseMenuFile(b, t);
  EXPECT_EQ(t.header.Prompt(), "Command> ");
  EXPECT_EQ(t.header.PromptFore(), 7);
  EXPECT_EQ(t.header.HighlightFore(), 7);
  EXPECT_EQ(t.header.HighlightBack(), 0);
  // Nothing of the previous menu: the line's unused bytes are zero.
  EXPECT_EQ(b.substr(kMenuRecordSize + 84, 81), std::string(81, '\0'));
}

TEST_F(MenuFilesTest, SetupDialogWritesVmconfig) {
  // Without the file the dialog starts from the defaults, so the fields not typed in show that
  // those are saved as well.
  std::remove((Sys() + "VMCONFIG.BBS").c_str());
  Keys({key::kEsc, 's'});
  Type("myansi");
  // Three Downs lead from the first field, which took "myansi", to the A-Z switch.
  Keys({key::kDown, key::kDown, key::kDown, 'y', key::kEnter, key::kEsc});
  Keys({key::kEsc, Alt('X')});
  Run();
  MenuEditorSetup s;
  std::string b = dir_.Read("VMCONFIG.BBS");
  // Must be an ASSERT: the copy below fills s.raw and would run past its end with a longer file.
  ASSERT_EQ(b.size(), 237u);
  std::copy(b.begin(), b.end(), s.raw.begin());
  EXPECT_EQ(s.AnsiEditor(), "myansi");
  EXPECT_EQ(s.DefaultPrompt(), "Command> ");
  EXPECT_TRUE(s.UseAzKeys());
}

}  // namespace
}  // namespace vntx::menuedit

namespace vntx::menuedit {
namespace {

using MenuLoadTest = EditorTest;

// Of 120 records the first is the header, which leaves 119 lines; the table holds 98, so 21 would
// be lost. A size of three records and 10 bytes leaves 10 bytes that make no record.
TEST_F(MenuLoadTest, WhatASaveWouldDropIsToldBeforeLoading) {
  struct Case {
    const char* what;
    std::size_t size;
    KeyCode answer;
    const char* message;
    bool loaded;
  } cases[] = {
      {"120 records, loaded anyway", 120 * kMenuRecordSize, 'y', "21 records past line 98", true},
      {"120 records, not loaded", 120 * kMenuRecordSize, 'n', "21 records past line 98", false},
      {"a broken last record", 3 * kMenuRecordSize + 10, 'y', "10 bytes of a broken record", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::string bytes(c.size, '\0');
    // Starts at 1 to leave the header zero and gives each later record a non-zero first byte, so
    // that none of them is blank.
    for (std::size_t r = 1; r * kMenuRecordSize < c.size; ++r) bytes[r * kMenuRecordSize] = 9;
    dir_.Write("MENUS/BIG.MNU", bytes);
    Run({"BIG"}, {[&] {
                    EXPECT_TRUE(ScreenHas(c.message)) << S().Text();
                    // Enter closes the message; the answer goes to the question whether to load.
                    Keys({key::kEnter, c.answer});
                  },
                  [&] {
                    EXPECT_EQ(ScreenHas(" BIG.MNU "), c.loaded);
                    Keys({Alt('X')});
                  }});
  }
}

TEST_F(MenuLoadTest, RandomBytesLoadAsAMenu) {
  std::string junk;
  std::uint32_t x = 12345;
  for (int i = 0; i < 5 * 167; ++i) {
    // A fixed start value gives the same bytes in each run. The unsigned product wraps at 32 bits,
    // and the top byte is taken because the low bits of such a generator repeat quickly.
    x = x * 1103515245u + 12345u;
    junk += static_cast<char>(x >> 24);
  }
  dir_.Write("MENUS/JUNK.MNU", junk);
  // Alt-T also draws the random texts. Alt-X then ends without a question, as looking at them is
  // no change.
  Keys({Alt('T'), key::kEsc, Alt('X')});
  Run({"JUNK"});
  EXPECT_EQ(dir_.Read("MENUS/JUNK.MNU"), junk);  // nothing changed, nothing written
}

}  // namespace
}  // namespace vntx::menuedit

namespace vntx::menuedit {
namespace {

using MenuLanguageTest = EditorTest;

// At start a missing directory ends the program; here a menu is open and changed. The failed
// switch must leave both the table and its directory as they were.
TEST_F(MenuLanguageTest, LaterChoiceOfAMissingDirectoryKeepsTheEditorGoing) {
  std::string lng = dir_.Read("GERMAN.LNG");
  LanguageHeaderStart h;
  std::copy_n(lng.begin(), h.raw.size(), h.raw.begin());
  h.SetLangMenuPath(dir_.path() + "/GONE/");
  lng.replace(0, h.raw.size(), std::string(h.raw.begin(), h.raw.end()));
  dir_.Write("GERMAN.LNG", lng);
  dir_.Write("LANGUAGE.CTL", "ENGLISH\r\nGERMAN\r\n");
  // English at start; a changed line; then the broken language.
  Keys({key::kEnter, key::kDown, Alt('K'), 'q', key::kEnter, key::kEsc, 'f', 'a', key::kDown,
        key::kEnter});
  Run({}, {[&] {
             EXPECT_TRUE(ScreenHas("/GONE/ not found!"));
             Keys({key::kEnter, key::kEsc, key::kEsc, Alt('X'), 'y'});
           }});
  // Menus() is the English directory: the edit outlived the failed switch and was not sent to the
  // missing path.
  EXPECT_EQ(ReadMenu("TOP.MNU").Line(2).Key(), 'Q');  // saved where it came from
}

}  // namespace
}  // namespace vntx::menuedit

namespace vntx::menuedit {
namespace {

using MenuBadInputTest = EditorTest;

TEST_F(MenuBadInputTest, ShortFilesAndNamesThatAreNoFiles) {
  dir_.Write("SHORT.LNG", std::string(100, 'x'));
  // A comment of 3000 characters, a language whose file is too short for its header, and a line of
  // odd bytes: ENGLISH alone remains, so no choice is shown and the first key goes to the table.
  dir_.Write("LANGUAGE.CTL", std::string(3000, ';') + "\r\nENGLISH\r\nSHORT\r\n\x01\x02\xFF odd\r\n");
  // A full setup has 237 bytes, so these 20 are not taken over in part.
  dir_.Write("VMCONFIG.BBS", std::string(20, 'v'));
  mkdir((Menus() + "DIR.MNU").c_str(), 0755);
  // One readable language: no list. A directory is no menu: TOP. A short
  // setup counts as none: the new menu gets the default prompt.
  Keys({key::kEsc, 'f', 'n', key::kEsc, key::kEsc, key::kEnd, key::kEnter, 't', key::kEnter,
        key::kEnter, key::kEnter, Alt('X'), 'y'});
  Run({"DIR"}, {[&] {
                  Type("NEWONE");
                  Keys({key::kEnter});
                }});
  EXPECT_EQ(ReadMenu("NEWONE.MNU").header.Prompt(), "Command> ");
}

// The level stays at 32500, so "Sysop shell" remains visible and the flags alone explain why "List
// users" is gone.
TEST_F(MenuBadInputTest, SimulatedFlagsHideLines) {
  // Level 32500, all flags cleared: the flag A1 line goes.
  Keys({Alt('S'), key::kTab, key::kHome});
  // Tab and Home put the cursor on the first flag; each '-' clears one and moves on, 32 in a row.
  for (int i = 0; i < 32; ++i) Keys({'-'});
  Keys({key::kEnter});
  Run({}, {[&] {
             EXPECT_FALSE(ScreenHas("List users"));
             EXPECT_TRUE(ScreenHas("Sysop shell"));
             Keys({key::kEsc, Alt('X')});
           }});
}

}  // namespace
}  // namespace vntx::menuedit
