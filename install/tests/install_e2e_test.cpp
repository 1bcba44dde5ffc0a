// INSTALL end to end: the real program with piped answers in a scratch
// system, then the suite's other programs on what it made.
#include <gtest/gtest.h>

#include "install/tests/e2efixture.h"
#include "records/areas.h"
#include "records/langheader.h"
#include "records/nodes.h"
#include "records/sysfiles.h"
#include "records/userbase.h"

namespace vntx::install {
namespace {

using ziptest::Member;

// The answers of a new system without a configuration program: continue,
// Enter, BBS name, sysop name, text/menu/message-base/nodelist/user-info
// directories (defaults), two nodes, Enter before unpacking, yes to
// CHIMESET.
const std::string kNewSystemAnswers = "y\n\nTest BBS\nSam Sysop\n\n\n\n\n\n2\n\ny\n";
// The same system installed again: both configuration files are there, so
// no configuration questions are asked.
const std::string kAgainAnswers = "y\n\n\ny\n";

class InstallE2E : public InstallWorld {
 protected:
  // A new system's package: language files (one too short), the example
  // archives behind DOS stubs, TEXT.EXE with hostile members among the
  // good ones.
  void Package() {
    Put("ENGLISH.LNG", LanguageBytes("English"));
    Put("german.lng", LanguageBytes("Deutsch"));
    Put("BROKEN.LNG", LanguageBytes("Broken", 7000));
    ziptest::WriteZip(Start("TEXT.EXE"),
                      {{"WELCOME.ANS", "\x1b[1;33mWelcome\r\n"},
                       {"BULLETIN\\BULLET1.ASC", "First bulletin\r\n"},
                       {"../ESCAPED.TXT", "out"},
                       {root_.Join("ABSOLUTE.TXT"), "out"},
                       {"PASSWD.ASC", "/etc/passwd", Member::kSymlink}},
                      ziptest::DosStub());
    ziptest::WriteZip(Start("MENU.EXE"), {{"MAIN.MNU", std::string(167 * 3, '\x01')}, {"FILES.MNU", "menu"}},
                      ziptest::DosStub());
  }
};

TEST_F(InstallE2E, NewSystemWithoutConfigurationProgram) {
  Package();
  ChimesetStub();
  std::string broken = StartText("BROKEN.LNG");
  RunOutput r = Install(kNewSystemAnswers);
  ASSERT_EQ(r.rc, 0) << r.text;

  // The configuration: answers, DOS paths on drive C, new-system defaults.
  MainConfig main = Load<MainConfig>("CONFIG.BBS");
  EXPECT_EQ(main.BbsName(), "Test BBS");
  EXPECT_EQ(main.SysopName(), "Sam Sysop");
  EXPECT_EQ(main.TextPath(), "C:\\BBS\\TEXT\\");
  EXPECT_EQ(main.MenuPath(), "C:\\BBS\\MENU\\");
  ExtConfig ext = Load<ExtConfig>("VCONFIG.BBS");
  EXPECT_EQ(ext.MsgBasePath(), "C:\\BBS\\MSGBASE\\");
  EXPECT_EQ(ext.NodelistPath(), "C:\\BBS\\NODELIST\\");
  EXPECT_EQ(ext.UserInfoPath(), "C:\\BBS\\USERINFO\\");
  EXPECT_EQ(ext.NodePath(), "C:\\BBS\\");
  EXPECT_EQ(ext.NodeCount(), 2);
  EXPECT_EQ(ext.QwkId(), "MYBBS");
  EXPECT_EQ(ext.UserColour(0), 14);

  // Languages: English first, the short file untouched and left out.
  EXPECT_EQ(StartText("LANGUAGE.CTL"), "ENGLISH.LNG\r\ngerman.lng\r\n");
  EXPECT_EQ(StartText("BROKEN.LNG"), broken);
  for (const char* name : {"ENGLISH.LNG", "german.lng"}) {
    LanguageHeader h;
    std::string bytes = StartText(name);
    std::copy_n(bytes.begin(), LanguageHeader::kSize, h.raw.begin());
    EXPECT_EQ(h.LangTextPath(), "C:\\BBS\\TEXT");
    EXPECT_EQ(h.LangMenuPath(), "C:\\BBS\\MENU");
    EXPECT_EQ(bytes.substr(418), LanguageBytes("x").substr(418));  // the texts as they were
  }
  EXPECT_NE(r.text.find("English (ENGLISH.LNG)"), std::string::npos) << r.text;
  EXPECT_NE(r.text.find("BROKEN.LNG is shorter"), std::string::npos) << r.text;

  // Directories with their result codes, the example files, nothing outside.
  EXPECT_NE(r.text.find("Making Text Files Path..C:\\BBS\\TEXT --> 0"), std::string::npos) << r.text;
  EXPECT_EQ(StartText("TEXT/WELCOME.ANS"), "\x1b[1;33mWelcome\r\n");
  EXPECT_EQ(StartText("TEXT/BULLETIN/BULLET1.ASC"), "First bulletin\r\n");
  EXPECT_EQ(StartText("MENU/FILES.MNU"), "menu");
  EXPECT_FALSE(fs::exists(root_.Join("ESCAPED.TXT")));
  EXPECT_FALSE(fs::exists(Start("ESCAPED.TXT")));
  EXPECT_FALSE(fs::exists(root_.Join("ABSOLUTE.TXT")));
  EXPECT_FALSE(fs::exists(fs::symlink_status(Start("TEXT/PASSWD.ASC"))));
  EXPECT_NE(r.text.find("Skipped ../ESCAPED.TXT"), std::string::npos) << r.text;
  for (const char* dir : {"MSGBASE", "NODELIST", "USERINFO"}) EXPECT_TRUE(fs::is_directory(Start(dir))) << dir;

  // The files of an empty system.
  struct Want {
    const char* name;
    std::size_t size;
  } want[] = {{"USERS.BBS", 0},   {"VUSERS.BBS", 0},        {"NAMEIDX.BBS", 0},       {"LASTREAD.BBS", 0},
              {"SYSINFO.BBS", 168}, {"MSGINFO.BBS", 406},   {"MSGBASE/MSGINFO.BBS", 406}, {"BOARDS.BBS", 14000},
              {"FLSEARCH.BBS", 0}, {"LIMITS.BBS", 0},       {"VUSERON.BBS", 2 * 76}};
  for (const auto& w : want) EXPECT_EQ(StartText(w.name), std::string(w.size, '\0')) << w.name;

  // CHIMESET beside INSTALL ran once, in the system directory, with no arguments.
  EXPECT_EQ(root_.Read("chimeset.log"), "ran in " + start_ + " with 0 arguments\n");
  EXPECT_NE(r.text.find("Have fun with Vantorix!"), std::string::npos);

  // A second run with the same answers changes nothing.
  auto before = TreeSnapshot(start_);
  RunOutput again = Install(kAgainAnswers);
  ASSERT_EQ(again.rc, 0) << again.text;
  EXPECT_EQ(TreeSnapshot(start_), before);
  EXPECT_NE(again.text.find("already there"), std::string::npos) << again.text;
  // Existing directories show their nonzero result code; the run goes on.
  EXPECT_NE(again.text.find("Making Text Files Path..C:\\BBS\\TEXT --> 5"), std::string::npos) << again.text;
  EXPECT_EQ(again.text.find("Replace them"), std::string::npos) << again.text;
}

TEST_F(InstallE2E, SuiteRunsOnTheNewSystem) {
  ASSERT_EQ(Install(kNewSystemAnswers).rc, 0);
  struct Run {
    const char* args;
    const char* input;
    int rc;
  } runs[] = {
      {"COMPACT", "", 0},
      {"LINEUP CALLS-", "", 7},  // its errorlevel for a user base without users
      {"AREAGET", "x\n", 0},
      {"VNTXUTIL FLSEARCH", "", 0},
      {"VNTXUTIL LIMITS", "", 0},
      {"VNTXUTIL INITFILEAREAS", "", 0},
      {"VNTXUTIL NODESTATUS 2 DOWN", "", 0},
      {"NLMAKE", "", 0},
  };
  for (const auto& run : runs) {
    std::string program = std::string(run.args).substr(0, std::string(run.args).find(' '));
    if (!fs::exists(std::string(VNTX_BIN_DIR) + "/" + program)) continue;
    RunOutput r = Program(run.args, run.input);
    EXPECT_EQ(r.rc, run.rc) << run.args << "\n" << r.text;
    for (const char* bad : {"Can't find", "Can't open", "Can't read", "Runtime error"})
      EXPECT_EQ(r.text.find(bad), std::string::npos) << run.args << "\n" << r.text;
  }
  // VNTXUSER opens the empty user base and offers the first user.
  std::string user = std::string(VNTX_BIN_DIR) + "/VNTXUSER";
  if (vntx::testing::HaveTmux() && fs::exists(user)) {
    vntx::testing::TmuxSession t("VNTX_DRIVE_C=" + root_.path() + " TERM=xterm-256color " + user +
                                     "; echo EXITED $?; sleep 600",
                                 80, 25, start_);
    ASSERT_TRUE(t.ok());
    EXPECT_TRUE(t.WaitFor("Add one user to userfiles")) << t.Screen();
    EXPECT_TRUE(t.WaitFor("User #    0/0")) << t.Screen();
  }
}

TEST_F(InstallE2E, ConfigurationProgramThatWritesOnlyConfigBbs) {
  // The fake configuration program copies a prepared CONFIG.BBS whose
  // TextPath is relative; VCONFIG.BBS is then asked for.
  MainConfig prepared;
  prepared.SetTextPath("TEXT");
  prepared.SetMenuPath("C:\\BBS\\MENUS\\");
  prepared.SetBbsName("Prepared");
  root_.Write("prepared.bbs", std::string(prepared.raw.begin(), prepared.raw.end()));
  Script(Start("Config.Exe"), "echo \"$(pwd)\" > " + vntx::testing::ShellQuote(root_.Join("config.log")) + "\ncp " +
                                  vntx::testing::ShellQuote(root_.Join("prepared.bbs")) + " CONFIG.BBS");
  Put("ENGLISH.LNG", LanguageBytes("English"));
  RunOutput r = Install("y\n\n\n\n\n1\n\n");
  ASSERT_EQ(r.rc, 0) << r.text;
  EXPECT_EQ(root_.Read("config.log"), start_ + "\n");
  EXPECT_EQ(Load<MainConfig>("CONFIG.BBS"), prepared);  // as the program left it
  EXPECT_EQ(Load<ExtConfig>("VCONFIG.BBS").NodeCount(), 1);
  std::string english = StartText("ENGLISH.LNG");
  LanguageHeader h;
  std::copy_n(english.begin(), LanguageHeader::kSize, h.raw.begin());
  EXPECT_EQ(h.LangTextPath(), "C:\\BBS\\TEXT");  // expanded below the start directory
  EXPECT_EQ(h.LangMenuPath(), "C:\\BBS\\MENUS");
  EXPECT_TRUE(fs::is_directory(Start("TEXT")));
  EXPECT_TRUE(fs::is_directory(Start("MENUS")));
  // No archives and no CHIMESET: said, and the installation completes.
  EXPECT_NE(r.text.find("There is no TEXT.EXE here"), std::string::npos) << r.text;
  EXPECT_NE(r.text.find("There is no MENU.EXE here"), std::string::npos) << r.text;
  EXPECT_NE(r.text.find("No CHIMESET"), std::string::npos) << r.text;
  EXPECT_EQ(r.text.find("yell music (Y/n)"), std::string::npos) << r.text;
  EXPECT_NE(r.text.find("Installation completed."), std::string::npos) << r.text;
}

TEST_F(InstallE2E, DosProgramsRunThroughDosRunWithTheirPath) {
  // A DOS CONFIG.EXE (not runnable here) and TEXT.EXE that is no archive:
  // both go to the VNTX_DOSRUN command, which gets the program's path.
  Put("CONFIG.EXE", "MZ a DOS configuration program");
  Put("TEXT.EXE", "MZ a DOS self-extractor of an unknown kind");
  MainConfig prepared;
  prepared.SetTextPath("C:\\BBS\\TEXT");
  prepared.SetMenuPath("C:\\BBS\\MENU");
  ExtConfig ext;
  ext.SetNodePath("C:\\BBS");
  root_.Write("prepared.bbs", std::string(prepared.raw.begin(), prepared.raw.end()));
  Put("VCONFIG.BBS", std::string(ext.raw.begin(), ext.raw.end()));
  std::string dosrun = root_.Join("dosrun");
  Script(dosrun, "echo \"$(pwd) $*\" >> " + vntx::testing::ShellQuote(root_.Join("dosrun.log")) +
                     "\n[ -f CONFIG.BBS ] || cp " + vntx::testing::ShellQuote(root_.Join("prepared.bbs")) + " CONFIG.BBS");
  ::setenv("VNTX_DOSRUN", (dosrun + " -quiet").c_str(), 1);
  RunOutput r = Install("y\n\n\n");
  ASSERT_EQ(r.rc, 0) << r.text;
  EXPECT_EQ(root_.Read("dosrun.log"),
            start_ + " -quiet " + Start("CONFIG.EXE") + "\n" + Start("TEXT") + " -quiet " + Start("TEXT.EXE") + "\n");
  // Empty or unusable VCONFIG.BBS directories are said, not made at the drive root.
  EXPECT_NE(r.text.find("MsgBasePath of VCONFIG.BBS is empty"), std::string::npos) << r.text;
}

TEST_F(InstallE2E, FailuresEndWithTheirMessageAndExitCode) {
  struct Case {
    const char* name;
    std::function<void(InstallE2E&)> setup;
    std::string answers;
    int rc;
    const char* message;
  } cases[] = {
      {"declined", [](InstallE2E&) {}, "n\n", 0, nullptr},
      {"declined later", [](InstallE2E&) {}, "y\nx\n", 0, "Installation cancelled."},
      {"nothing piped in", [](InstallE2E&) {}, "", 0, nullptr},
      {"configuration program cannot start",
       [](InstallE2E& w) {
         w.Put("CONFIG.EXE", "MZ dos");
         ::setenv("VNTX_DOSRUN", "/nonexistent/dosrun", 1);
       },
       "y\n\n", 1, "Error! Can't run CONFIG.EXE. You should have it in Vantorix directory.\nDOS Error number: 2"},
      {"configuration program leaves no CONFIG.BBS",
       [](InstallE2E& w) { w.Script(w.Start("CONFIG.EXE"), "exit 3"); }, "y\n\n", 1, "Error! Can't find CONFIG.BBS!"},
      {"empty TextPath",
       [](InstallE2E& w) {
         MainConfig c;
         c.SetMenuPath("MENU");
         w.Put("CONFIG.BBS", std::string(c.raw.begin(), c.raw.end()));
       },
       "y\n\n", 1, "TextPath of CONFIG.BBS is empty"},
      {"TextPath too long for the language files",
       [](InstallE2E& w) {
         ::unsetenv("VNTX_DRIVE_C");  // host paths: the start directory and 66 more
         MainConfig c;
         c.SetTextPath(std::string(66, 'T'));
         c.SetMenuPath("MENU");
         w.Put("CONFIG.BBS", std::string(c.raw.begin(), c.raw.end()));
       },
       "y\n\n", 1, "too long"},
      {"short CONFIG.BBS", [](InstallE2E& w) { w.Put("CONFIG.BBS", "short"); }, "y\n\n", 1,
       "Error! Can't read CONFIG.BBS!"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(start_);
    fs::create_directories(start_);
    ::unsetenv("VNTX_DOSRUN");
    ::setenv("VNTX_DRIVE_C", root_.path().c_str(), 1);
    c.setup(*this);
    auto before = TreeSnapshot(start_);
    RunOutput r = Install(c.answers);
    EXPECT_EQ(r.rc, c.rc) << r.text;
    if (c.message) {
      EXPECT_NE(r.text.find(c.message), std::string::npos) << r.text;
    }
    EXPECT_EQ(TreeSnapshot(start_), before) << r.text;  // nothing made, nothing changed
    EXPECT_FALSE(fs::exists(root_.Join("TEXT")));
  }
}

TEST_F(InstallE2E, UnmappedDirectoryGetsHostPathsAndAWarning) {
  ::unsetenv("VNTX_DRIVE_C");
  Put("ENGLISH.LNG", LanguageBytes("English"));
  RunOutput r = Install(kNewSystemAnswers);
  ASSERT_EQ(r.rc, 0) << r.text;
  EXPECT_EQ(Load<MainConfig>("CONFIG.BBS").TextPath(), Start("TEXT/"));
  EXPECT_NE(r.text.find("DOS nodes cannot use it"), std::string::npos) << r.text;
  std::string english = StartText("ENGLISH.LNG");
  EXPECT_EQ(english.substr(259, Start("TEXT").size()), Start("TEXT"));
}

TEST_F(InstallE2E, ChangedExampleFilesReplacedOnlyAfterYes) {
  Package();
  ASSERT_EQ(Install(kNewSystemAnswers).rc, 0);
  Put("TEXT/WELCOME.ANS", "the sysop's own welcome");
  RunOutput no = Install("y\n\n\nn\nn\n");
  ASSERT_EQ(no.rc, 0) << no.text;
  EXPECT_EQ(StartText("TEXT/WELCOME.ANS"), "the sysop's own welcome");
  EXPECT_NE(no.text.find("Replace them with the example files (Y/n)? N"), std::string::npos) << no.text;
  RunOutput yes = Install("y\n\n\ny\nn\n");
  ASSERT_EQ(yes.rc, 0) << yes.text;
  EXPECT_EQ(StartText("TEXT/WELCOME.ANS"), "\x1b[1;33mWelcome\r\n");
}

TEST_F(InstallE2E, ScreensInARealTerminal) {
  if (!vntx::testing::HaveTmux()) GTEST_SKIP() << "tmux is not installed";
  vntx::testing::TmuxSession t("VNTX_DRIVE_C=" + root_.path() + " TERM=xterm-256color " + bin_ +
                                   "/INSTALL; echo EXITED $?; sleep 600",
                               80, 25, start_);
  ASSERT_TRUE(t.ok());
  ASSERT_TRUE(t.WaitFor("Do you like to continue (Y/n) ?")) << t.Screen();
  std::string screen = t.Screen();
  auto row = [&](int n) {
    std::size_t pos = 0;
    for (int i = 1; i < n; ++i) pos = screen.find('\n', pos) + 1;
    return screen.substr(pos, screen.find('\n', pos) - pos);
  };
  EXPECT_NE(row(1).find("INSTALL 1.0"), std::string::npos) << screen;
  EXPECT_EQ(row(3), "Before you continue, check following things:") << screen;
  t.Keys("Y");
  ASSERT_TRUE(t.WaitFor("Good, you like to continue.")) << t.Screen();
  t.Keys("Enter");
  ASSERT_TRUE(t.WaitFor("Name of your BBS")) << t.Screen();
  t.Keys("Escape");
  ASSERT_TRUE(t.WaitFor("EXITED 0")) << t.Screen();
  EXPECT_FALSE(fs::exists(Start("CONFIG.BBS")));
}

}  // namespace
}  // namespace vntx::install
