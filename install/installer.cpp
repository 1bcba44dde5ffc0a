/*
 * Drives an installation from the first question to the closing screen and turns the outcome into
 * an exit code. Steps runs the parts in a fixed order over one Dialogue and one Configuration:
 * Configure is handed the configuration to fill, and later parts take their directories from it. A
 * part that returns anything but kGoOn ends the run with that value, and a DosError that reaches
 * RunInstall is reported and becomes kFailed.
 */
#include "install/installer.h"

#include "install/configstep.h"
#include "install/dialogue.h"
#include "install/examples.h"
#include "install/languages.h"
#include "install/paths.h"
#include "install/programs.h"
#include "install/steps.h"
#include "install/systemfiles.h"
#include "platform/doserror.h"
#include "platform/terminal.h"

namespace vntx::install {
namespace {

// The hex escape must be followed by a character that is not a hex digit, here a space, or the
// compiler would read that character as part of it.
constexpr const char* kSignature = "INSTALL 1.0 for Vantorix \xC4 written by the Vantorix sysop tools team.";

int Introduction(Dialogue& d) {
  d.NewScreen();
  for (const char* line : {
           "Before you continue, check following things:", "",
           "  1) You have to be in directory where you like to have your Vantorix", "     installed.", "",
           "  2) You have to have CONFIG.EXE, MENU.EXE, TEXT.EXE and *.LNG files",
           "     (Included in LANGUAGE.ZIP) in this directory.", "",
           "  3) You should be installing Vantorix for first time or converting from",
           "     NOT QuickBBS or Remote Access or compatible software.", "",
           "  4) You should have red Vantorix's documents unless you have experiense in", "     BBS world..", ""})
    d.Line(line);
  return d.AskYes("Do you like to continue (Y/n) ?") ? kGoOn : kDone;
}

// The language files have already been handled when the question at the end is put, so declining
// there stops the later steps but undoes nothing. It needs the stored form of both directories,
// which is why it runs after Configure.
int Languages(Dialogue& d, const std::string& startDir, const ResolvedDir& text, const ResolvedDir& menu) {
  d.Line("These languages will be added to your system : ");
  for (const LanguageResult& r : InstallLanguages(startDir, text.stored, menu.stored)) {
    if (r.installed)
      d.Line(r.languageName + " (" + r.file + ")");
    else
      d.Line(r.file + " " + r.problem + ": left as it is and not added to LANGUAGE.CTL.");
  }
  d.Line();
  d.Line("All language files are now installed to use english menus");
  d.Line("You can edit language files with LCONFIG.EXE");
  d.Line();
  d.Line("I will now unpack menus and text files to following directories.");
  d.Line("TEXT DIRECTORY: " + text.stored);
  d.Line("MENU DIRECTORY: " + menu.stored);
  d.Line();
  d.Text("Press <ENTER> to continue, or any other key to abort.");
  if (d.AskEnter()) return kGoOn;
  d.Line("Installation cancelled.");
  return kDone;
}

// Each way out returns kGoOn, so a tune not chosen or a program that can't start doesn't hold up
// the closing screen.
int PageTune(Dialogue& d, const InstallOptions& opts) {
  d.NewScreen();
  std::string chimeset = FindChimeset(opts.startDir, opts.programDir);
  if (chimeset.empty()) {
    d.Line("No CHIMESET beside INSTALL or in this directory: choose the yell music later");
    d.Line("with CHIMESET.");
    return kGoOn;
  }
  d.Line();
  if (!d.AskYes("Do you want to select yell music (Y/n)? ")) return kGoOn;
  RunResult run;
  WithTerminalSuspended([&] { run = RunProgram(chimeset, opts.startDir, d.LinedAnswers()); });
  if (!run.started) d.Line("Can't run CHIMESET (DOS Error number: " + std::to_string(run.dosError) + ").");
  return kGoOn;
}

void Closing(Dialogue& d) {
  d.NewScreen();
  for (const char* line : {
           "Installation completed. Edit your configurations with CONFIG.EXE. (Make",
           "LIMITS.BBS and FLSEARCH.BBS with CONFIG's limits and file area editor.)",
           "Check that all configs are correct and then test your system with Vantorix.",
           "(Run BBS -L in Vantorix Directory.)",
           "If you have some problems, read documents carefully. If you still have",
           "problems write message to VANTORIX echo or write netmail message to authors",
           "and someone will help you with your problem.", "", "Have fun with Vantorix!", ""})
    d.Line(line);
  d.Line(kSignature);
}

int Steps(Dialogue& d, const InstallOptions& opts) {
  if (int rc = Introduction(d); rc != kGoOn) return rc;
  Configuration config;
  if (int rc = Configure(d, opts.startDir, config); rc != kGoOn) return rc;
  if (int rc = Languages(d, opts.startDir, config.text, config.menu); rc != kGoOn) return rc;
  d.NewScreen();
  // Must come before UnpackExamples, which fails when the text or menu directory does not exist.
  MakeDirectories(d, config);
  MakeEmptySystemFiles(d, opts.startDir, config);
  d.Line();
  if (int rc = UnpackExamples(d, opts.startDir, config); rc != kGoOn) return rc;
  if (int rc = PageTune(d, opts); rc != kGoOn) return rc;
  Closing(d);
  return kDone;
}

}  // namespace

int RunInstall(const InstallOptions& opts) {
  // Made outside the try block so that the handler can still write the error through it.
  Dialogue d;
  try {
    return Steps(d, opts);
  } catch (const DosError& e) {
    d.Line("Error! " + RuntimeErrorReport(e));
    return kFailed;
  }
}

}  // namespace vntx::install
