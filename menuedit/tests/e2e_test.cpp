// VNTXMENU in a real terminal (tmux) on the sample system.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/fileio.h"
#include "records/menus.h"
#include "support/tempdir.h"
#include "support/tmux.h"

namespace vntx::menuedit {
namespace {

using testing::TmuxSession;

// SetUp builds a sample system in a directory of the test's own, so a test may rewrite any file in
// it. GTEST_SKIP and a failed ASSERT in SetUp both keep the test body from running, so the bodies
// can take the programs and the files for granted.
class MenuEndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!testing::HaveTmux()) GTEST_SKIP() << "tmux is not installed";
    std::string bin = VNTX_BIN_DIR;
    if (!FileExists(bin + "/MKSAMPLE") || !FileExists(bin + "/VNTXMENU")) GTEST_SKIP() << "programs not built";
    ASSERT_EQ(std::system((bin + "/MKSAMPLE " + dir_.path() + " >/dev/null").c_str()), 0);
  }
  // The shell prints the exit status after the program ends, which the tests wait for as "EXITED
  // 0". The long sleep keeps the session open, so that the last screen can still be read.
  std::string Command(const std::string& args = "") {
    return "LANG=C.UTF-8 TERM=xterm-256color " + std::string(VNTX_BIN_DIR) + "/VNTXMENU " + args +
           "; echo EXITED $?; sleep 600";
  }
  // Parses the file on disk afresh, so it shows what the running program has really saved.
  MenuTable Menu(const std::string& name) {
    MenuTable t;
    ParseMenuFile(dir_.Read("MENUS/" + name), t);
    return t;
  }
  testing::TempDir dir_{"vntxmenu-e2e"};
};

TEST_F(MenuEndToEnd, EditSimulateViewAndSave) {
  TmuxSession t(Command(), 80, 25, dir_.path());
  ASSERT_TRUE(t.ok());
  // The program runs on its own clock. Each batch of keys is followed by a wait for a text of the
  // next screen, or later keys could arrive before it is ready.
  ASSERT_TRUE(t.WaitFor("Select language")) << t.Screen();
  t.Keys("Enter");
  ASSERT_TRUE(t.WaitFor(" TOP.MNU ")) << t.Screen();

  // A goto line at the end of the table.
  t.Keys("End Enter");
  ASSERT_TRUE(t.WaitFor("Goto & Gosub")) << t.Screen();
  // The first g opens the "Goto & Gosub" group and the second picks the goto command, whose data
  // field then shows the usage hint.
  t.Keys("g g");
  ASSERT_TRUE(t.WaitFor("Usage: Menu Name")) << t.Screen();
  t.Literal("USERMENU");
  t.Keys("Enter");
  t.Literal("v");
  // One Enter each for the key, the level and the flags; the line is then complete.
  t.Keys("Enter Enter Enter");
  ASSERT_TRUE(t.WaitFor(" USERMENU ")) << t.Screen();

  // Texts with a character set (Alt-2: the second key for Alt-F2) and a
  // national letter typed in UTF-8.
  t.Keys("M-t");
  ASSERT_TRUE(t.WaitFor("ALT-F10 HELP")) << t.Screen();
  // With the second character set on, F1, F5 and F2 type the three frame characters, stored as
  // bytes C9, CD and BB.
  t.Keys("M-2 F1 F5 F2");
  t.Literal("Über");
  ASSERT_TRUE(t.WaitFor("╔═╗Über")) << t.Screen();
  t.Keys("Escape");
  ASSERT_TRUE(t.WaitFor("(ALT-F10 HELP)")) << t.Screen();

  // The simulation at level 50: gosub, return, goto (saving first).
  t.Keys("M-s");
  ASSERT_TRUE(t.WaitFor("Enter security & flags")) << t.Screen();
  // Ctrl-Y empties the field, so that 50 replaces the level offered there.
  t.Keys("C-y");
  t.Literal("50");
  t.Keys("Enter");
  ASSERT_TRUE(t.WaitFor("Goodbye")) << t.Screen();
  // The wait for "Goodbye" must come first: on a half-drawn screen a missing "Sysop shell" would
  // prove nothing.
  EXPECT_EQ(t.Screen().find("Sysop shell"), std::string::npos);
  EXPECT_NE(t.Screen().find("Welcome to the sample BBS"), std::string::npos);
  t.Literal("f");
  ASSERT_TRUE(t.WaitFor("Save Changes?")) << t.Screen();
  t.Literal("y");
  ASSERT_TRUE(t.WaitFor("Pick a file area")) << t.Screen();
  t.Literal("q");
  ASSERT_TRUE(t.WaitFor("Goodbye")) << t.Screen();
  // The key given to the new line above: the simulation follows the goto just edited.
  t.Literal("v");
  ASSERT_TRUE(t.WaitFor("Password")) << t.Screen();
  t.Keys("Enter");
  ASSERT_TRUE(t.WaitFor(" USERMENU.MNU ")) << t.Screen();

  // The program is still running; the 'y' at "Save Changes?" has already put the file on disk.
  MenuTable top = Menu("TOP.MNU");
  ASSERT_EQ(top.lineCount, 15);
  EXPECT_EQ(top.Line(15).Command(), 1);
  EXPECT_EQ(top.Line(15).Data(), "USERMENU");
  // The key was typed as a small v and is stored as a capital.
  EXPECT_EQ(top.Line(15).Key(), 'V');
  // The literal is split after 9A because b and e are hex digits and would be read as part of the
  // escape.
  EXPECT_EQ(top.Line(1).Text(), "\xC9\xCD\xBB\x9A" "ber");
  EXPECT_EQ(top.Line(1).Command(), 40);  // the command of the line is its own

  // View a display file through the picker.
  t.Keys("Escape");
  ASSERT_TRUE(t.WaitFor("Commands")) << t.Screen();  // ESC and a letter at once would be Alt
  t.Literal("t");
  ASSERT_TRUE(t.WaitFor("Run editor")) << t.Screen();
  t.Literal("v");
  ASSERT_TRUE(t.WaitFor("Select file to view")) << t.Screen();
  t.Keys("Enter");
  ASSERT_TRUE(t.WaitFor("welcome.ans")) << t.Screen();
  t.Literal("w");
  t.Keys("Enter");
  ASSERT_TRUE(t.WaitFor("Have a good time.")) << t.Screen();
  t.Keys("Enter");
  ASSERT_TRUE(t.WaitForGone("Have a good time.")) << t.Screen();
  ASSERT_TRUE(t.WaitFor("Run editor")) << t.Screen();
  t.Keys("Escape");
  ASSERT_TRUE(t.WaitForGone("Run editor")) << t.Screen();
  t.Keys("Escape");
  ASSERT_TRUE(t.WaitFor("(ALT-F10 HELP)")) << t.Screen();
  t.Keys("M-x");
  ASSERT_TRUE(t.WaitFor("EXITED 0")) << t.Screen();
  EXPECT_NE(t.Screen().find("VNTXMENU  Vantorix menu editor"), std::string::npos);
}

TEST_F(MenuEndToEnd, MissingMenuDirectoryStaysReadableInTheShell) {
  // The list names a language the sample system has no file for, so the menu directory is taken
  // from CONFIG.BBS.
  dir_.Write("LANGUAGE.CTL", "NOLANG\r\n");
  std::string cfg = dir_.Read("CONFIG.BBS");
  // Byte 355 holds the length and the text follows it: "/NOWHERE/" has 9 characters. Replacing 9
  // bytes by 9 keeps the rest of the record in place.
  cfg[355] = 9;
  cfg.replace(356, 9, "/NOWHERE/");
  dir_.Write("CONFIG.BBS", cfg);
  TmuxSession t(Command(), 80, 25, dir_.path());
  ASSERT_TRUE(t.WaitFor("EXITED 0")) << t.Screen();
  EXPECT_NE(t.Screen().find("Directory /NOWHERE/ not found!"), std::string::npos) << t.Screen();
}

}  // namespace
}  // namespace vntx::menuedit
