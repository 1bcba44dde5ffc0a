/*
 * Gets a new system's settings into two record files, then reads the directories back out of them.
 * Configure either runs CONFIG.EXE or asks the questions for the main file, loads that file and
 * checks its two language directories; LoadExt comes last and asks for the second file if it is
 * still absent. Whatever produced a file, the values handed on come from disk, not from the
 * answers. The steps return kGoOn to continue, and Configure passes a different code straight to
 * its caller.
 */
#include "install/configstep.h"

#include <limits>

#include "install/newconfig.h"
#include "install/programs.h"
#include "install/steps.h"
#include "platform/dospath.h"
#include "platform/fileio.h"
#include "platform/terminal.h"

namespace vntx::install {
namespace {

// The longest answer taken at a question; longer text is not a path any
// field could hold, and refusing it says so.
constexpr std::size_t kAnswerMax = 120;
// No length can exceed this, for calls where the path is not being fitted to a field.
constexpr std::size_t kNoLimit = std::numeric_limits<std::size_t>::max();
// LangTextPath and LangMenuPath are str[79].
constexpr std::size_t kLanguageDirMax = 79;

std::string HostFile(const std::string& dir, const char* name) { return MapDosPath(JoinPath(dir, name)); }

// Repeats the question until the answer resolves within maxLen; Esc gives nothing. A refused path
// is explained and asked for again, while one without a DOS form is accepted with a warning.
std::optional<ResolvedDir> AskDir(Dialogue& d, std::string_view prompt, const std::string& def, std::size_t maxLen) {
  // The default is offered in its resolved form, so the sysop sees the path as it would be stored;
  // the bare default stands in when resolving yields no text.
  std::string shown = ResolveDir(def, kNoLimit).stored;
  for (;;) {
    auto answer = d.AskText(prompt, shown.empty() ? def : shown, kAnswerMax);
    if (!answer) return std::nullopt;
    ResolvedDir r = ResolveDir(*answer, maxLen, true);
    if (r.problem != DirProblem::kNone) {
      d.Line(ProblemText(r, "That directory"));
      continue;
    }
    if (!r.dosForm) d.Line(HostPathWarning(r));
    return r;
  }
}

// The answer has at most three characters, so n cannot pass 999 or overflow before the range
// check. "12x" clears digits and is asked again, as is "0"; "007" is read as 7.
std::optional<int> AskNodeCount(Dialogue& d) {
  for (;;) {
    auto answer = d.AskText("Number of nodes (lines)", "1", 3);
    if (!answer) return std::nullopt;
    int n = 0;
    bool digits = !answer->empty();
    for (char c : *answer) {
      if (c < '0' || c > '9') digits = false;
      else n = n * 10 + (c - '0');
    }
    if (digits && n >= 1 && n <= kMaxNodes) return n;
    d.Line("Give a number from 1 to " + std::to_string(kMaxNodes) + ".");
  }
}

void Written(Dialogue& d, const char* name, bool made) {
  d.Line(made ? std::string(name) + " written." : std::string(name) + " appeared meanwhile and was kept.");
}

// All four answers are collected before the file is created, so Esc at any question returns kDone
// with nothing written. kGoOn also comes back when a file turned up in the meantime; Configure
// then loads that one.
int AskMainConfig(Dialogue& d, const std::string& startDir) {
  d.Line("What CONFIG.BBS needs (Enter takes the answer in brackets):");
  MainAnswers a;
  auto bbs = d.AskText("Name of your BBS", "New Vantorix BBS", kBbsNameMax);
  if (!bbs) return kDone;
  auto sysop = d.AskText("Your name as the sysop", "Sysop", kSysopNameMax);
  if (!sysop) return kDone;
  auto text = AskDir(d, "Directory of the text files", "TEXT", kConfigDirMax);
  if (!text) return kDone;
  auto menu = AskDir(d, "Directory of the menu files", "MENU", kConfigDirMax);
  if (!menu) return kDone;
  a.bbsName = *bbs, a.sysopName = *sysop, a.text = *text, a.menu = *menu;
  MainConfig main = BuildMainConfig(a);
  Written(d, kConfigFile, CreateFileIfMissing(HostFile(startDir, kConfigFile), main.raw.data(), main.raw.size()));
  return kGoOn;
}

// Esc at any question returns before the file is created, so half-answered settings never reach
// the disk. A CONFIG.BBS written earlier in the run stays.
int AskExtConfig(Dialogue& d, const std::string& startDir) {
  d.Line("What VCONFIG.BBS needs (Enter takes the answer in brackets):");
  ExtAnswers a;
  auto msgBase = AskDir(d, "Directory of the message base", "MSGBASE", kConfigDirMax);
  if (!msgBase) return kDone;
  auto nodelist = AskDir(d, "Directory of the nodelists", "NODELIST", kNodelistDirMax);
  if (!nodelist) return kDone;
  auto userInfo = AskDir(d, "Directory of the user info files", "USERINFO", kConfigDirMax);
  if (!userInfo) return kDone;
  auto count = AskNodeCount(d);
  if (!count) return kDone;
  // The node files live in the system directory unless it is too long a
  // path for the field.
  ResolvedDir nodes = ResolveDir(startDir, kNodeDirMax, true);
  if (nodes.problem != DirProblem::kNone) {
    auto asked = AskDir(d, "Directory of the node files", "NODES", kNodeDirMax);
    if (!asked) return kDone;
    nodes = *asked;
  }
  a.msgBase = *msgBase, a.nodelist = *nodelist, a.userInfo = *userInfo, a.nodes = nodes, a.nodeCount = *count;
  ExtConfig ext = BuildExtConfig(a);
  Written(d, kExtConfigFile, CreateFileIfMissing(HostFile(startDir, kExtConfigFile), ext.raw.data(), ext.raw.size()));
  return kGoOn;
}

// Runs CONFIG.EXE as the BBS package means it to be used.
int RunConfigProgram(Dialogue& d, const std::string& startDir, const std::string& configExe) {
  for (const char* line : {
           "I assume that you are new with Vantorix, and I will help you to build new BBS",
           "as easy as possible. You first have to run CONFIG.EXE to make little bit of",
           "configuration. You have to (atleast) change your system paths (MENU/TEXT file",
           "paths to directory you like to use with Vantorix. Then I will make these",
           "directories and unpack example menus and text files to these directories.", "",
           "I will now run CONFIG.EXE so you may make your configs. Press <ENTER> to"})
    d.Line(line);
  d.Text("continue with installation or any other key to abort.");
  if (!d.AskEnter()) {
    d.Line("Installation cancelled.");
    return kDone;
  }
  d.NewScreen();
  RunResult run;
  WithTerminalSuspended([&] { run = RunProgram(configExe, startDir, d.LinedAnswers()); });
  // Only a failure to start counts as an error here. Whether the program left a usable CONFIG.BBS
  // shows when Configure loads it.
  if (!run.started) {
    d.Line("Error! Can't run CONFIG.EXE. You should have it in Vantorix directory.");
    d.Line("DOS Error number: " + std::to_string(run.dosError));
    return kFailed;
  }
  return kGoOn;
}

// Without a configuration program: the questions for what is missing.
int AskConfiguration(Dialogue& d, const std::string& startDir, bool haveConfigExe) {
  // Both files are looked up once, before the confirmation, so the text shown and the choice at
  // the end rest on the same findings.
  bool mainThere = FileExists(HostFile(startDir, kConfigFile));
  bool extThere = FileExists(HostFile(startDir, kExtConfigFile));
  d.Line("I assume that you are new with Vantorix, and I will help you to build new BBS");
  d.Line("as easy as possible.");
  if (haveConfigExe) {
    d.Line();
    d.Line("CONFIG.EXE is a DOS program and VNTX_DOSRUN names no command that runs DOS");
    d.Line("programs here, so I will not run it.");
  }
  d.Line();
  if (mainThere && extThere) {
    d.Line("CONFIG.BBS and VCONFIG.BBS are here already: I will use them as they are.");
  } else {
    std::string missing = !mainThere && !extThere ? "CONFIG.BBS and VCONFIG.BBS" : mainThere ? "VCONFIG.BBS" : "CONFIG.BBS";
    d.Line("I will ask what a new system needs and write " + missing + " myself.");
  }
  d.Line("Then I will make the directories and unpack example menus and text files to");
  d.Line("them.");
  d.Line();
  d.Text("Press <ENTER> to continue with installation or any other key to abort.");
  if (!d.AskEnter()) {
    d.Line("Installation cancelled.");
    return kDone;
  }
  // A missing VCONFIG.BBS is announced above but not asked for here: LoadExt does that, once
  // CONFIG.BBS has been loaded and its directories accepted.
  if (mainThere) return kGoOn;
  d.NewScreen();
  return AskMainConfig(d, startDir);
}

// A directory field of VCONFIG.BBS, or nothing (with a note) when it
// cannot be used.
std::optional<ResolvedDir> ExtDir(Dialogue& d, const std::string& field, const char* what) {
  if (field.empty()) {
    d.Line(std::string(what) + " of VCONFIG.BBS is empty: that directory is not made.");
    return std::nullopt;
  }
  // The path comes out of the record, so its length is not judged again.
  ResolvedDir r = ResolveDir(field, kNoLimit);
  if (r.problem != DirProblem::kNone) {
    d.Line(ProblemText(r, std::string(what) + " of VCONFIG.BBS"));
    return std::nullopt;
  }
  return r;
}

// A missing file is made from questions, also after CONFIG.EXE ran without leaving one. An
// unreadable file is only reported: the installation goes on, with haveExt not set and no
// directories taken from it.
int LoadExt(Dialogue& d, const std::string& startDir, Configuration& config) {
  if (!FileExists(HostFile(startDir, kExtConfigFile))) {
    if (int rc = AskExtConfig(d, startDir); rc != kGoOn) return rc;
  }
  ExtConfig ext;
  if (LoadSingleRecord(HostFile(startDir, kExtConfigFile), ext) != LoadResult::kOk) {
    d.Line("Can't read VCONFIG.BBS: its directories and node files are not made.");
    return kGoOn;
  }
  config.haveExt = true;
  config.msgBase = ExtDir(d, ext.MsgBasePath(), "MsgBasePath");
  config.nodes = ExtDir(d, ext.NodePath(), "NodePath");
  config.nodelist = ExtDir(d, ext.NodelistPath(), "NodelistPath");
  config.userInfo = ExtDir(d, ext.UserInfoPath(), "UserInfoPath");
  config.nodeCount = ext.NodeCount();
  return kGoOn;
}

// TextPath or MenuPath as the language files get it.
bool LanguageDir(Dialogue& d, const std::string& field, const char* what, ResolvedDir& out) {
  // The result is stored before it is checked, so after a false return it holds a refused path and
  // must not be used. Unlike a refusal in ExtDir, this one makes Configure fail.
  out = ResolveDir(field, kLanguageDirMax);
  if (out.problem != DirProblem::kNone) {
    d.Line(ProblemText(out, std::string(what) + " of CONFIG.BBS"));
    return false;
  }
  if (!out.dosForm) d.Line(HostPathWarning(out));
  return true;
}

}  // namespace

int Configure(Dialogue& d, const std::string& startDir, Configuration& config) {
  d.NewScreen();
  d.Line("Good, you like to continue.");
  std::string configExe = FindProgram(startDir, "CONFIG.EXE");
  // Finding CONFIG.EXE is not enough, there must also be a way to run it here. Without one the
  // questions are asked, and the last argument lets them explain why the program was passed over.
  bool runnable = !configExe.empty() && HowToRun(configExe) != RunWay::kNone;
  int rc = runnable ? RunConfigProgram(d, startDir, configExe) : AskConfiguration(d, startDir, !configExe.empty());
  if (rc != kGoOn) return rc;

  d.NewScreen();
  MainConfig main;
  switch (LoadSingleRecord(HostFile(startDir, kConfigFile), main)) {
    case LoadResult::kOk:
      break;
    case LoadResult::kMissing:
      d.Line("Error! Can't find CONFIG.BBS!");
      return kFailed;
    case LoadResult::kUnreadable:
      d.Line("Error! Can't read CONFIG.BBS!");
      return kFailed;
  }
  // Both language directories must pass before LoadExt runs, so an unusable CONFIG.BBS ends the
  // step before VCONFIG.BBS is asked about or written.
  if (!LanguageDir(d, main.TextPath(), "TextPath", config.text)) return kFailed;
  if (!LanguageDir(d, main.MenuPath(), "MenuPath", config.menu)) return kFailed;
  return LoadExt(d, startDir, config);
}

}  // namespace vntx::install
