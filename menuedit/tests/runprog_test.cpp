// The sysop's editors and shell, replaced by a script that records its
// arguments.
#include <sys/stat.h>

#include <cstdlib>

#include "editorfixture.h"
#include "screens.h"

namespace vntx::menuedit {
namespace {

// Each test runs a real program through the editor or shell path, then reads back args.txt to see
// how it was started.
class MenuRunTest : public EditorTest {
 protected:
  void SetUp() override {
    EditorTest::SetUp();
    script_ = dir_.path() + "/record.sh";
    // The script prints one argument per line and then appends its working directory, so the last
    // line of args.txt is always the directory it ran in. The first redirection truncates the
    // file.
    dir_.Write("record.sh", "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > " +
                                dir_.path() + "/args.txt\npwd >> " + dir_.path() + "/args.txt\n");
    chmod(script_.c_str(), 0755);
  }
  std::string script_;
};

TEST_F(MenuRunTest, EditorGetsThePathAsOneArgument) {
  std::string path = dir_.path() + "/TEXT/my file; rm -rf x.ANS";
  RunEditorCommand(script_ + " -n", path);
  // Only the arguments are compared: 3 characters for "-n" and its newline, then the path and its
  // newline. The directory line after them is left out. A path split at the space or the semicolon
  // would fail here.
  EXPECT_EQ(dir_.Read("args.txt").substr(0, 3 + path.size() + 1), "-n\n" + path + "\n");
}

TEST_F(MenuRunTest, AProgramThatCannotStartIsReported) {
  bool shown = false;
  T().OnEmpty([&] {
    if (shown) return false;
    shown = true;
    EXPECT_TRUE(ScreenHas("Not started"));
    EXPECT_TRUE(ScreenHas("no-such-editor: No such file or directory"));
    Keys({key::kEnter});
    return true;
  });
  RunEditorCommand(dir_.path() + "/no-such-editor", "x.ANS");
  // The callback holds a reference to the local variable shown, so it must be removed before the
  // test returns.
  T().OnEmpty(nullptr);
  EXPECT_TRUE(shown);
}

TEST_F(MenuRunTest, RunEditorItemPicksTheAnsiEditorForTheDisplayFile) {
  MenuEditorSetup s = MenuEditorSetup::Defaults();
  s.SetAnsiEditor(script_ + " --ansi");
  s.SetAsciiEditor(script_ + " --ascii");
  dir_.Write("VMCONFIG.BBS", std::string(s.raw.begin(), s.raw.end()));
  // Text, Run editor; the suggested name is WELCOME.ANS of the automatic line.
  Keys({key::kEsc, 't', 'r', key::kEnter, key::kEsc, key::kEsc, Alt('X')});
  Run();
  std::string args = dir_.Read("args.txt");
  EXPECT_EQ(args.substr(0, args.find('\n')), "--ansi");
  EXPECT_NE(args.find(dir_.path() + "/TEXT/WELCOME.ANS\n"), std::string::npos) << args;
}

TEST_F(MenuRunTest, ShellFromTheTableRunsInTheSystemDirectory) {
  setenv("COMSPEC", script_.c_str(), 1);
  Keys({Alt('J'), Alt('X')});
  Run();
  unsetenv("COMSPEC");
  std::string args = dir_.Read("args.txt");
  // With no arguments the script's loop prints nothing, and the directory line is the whole file.
  EXPECT_EQ(args, dir_.path() + "\n");
}

}  // namespace
}  // namespace vntx::menuedit
