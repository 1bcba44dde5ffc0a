// The sysop's shell and editors. Programs are started directly, never
// through a shell command line: a file name is one argument whatever it
// holds.
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "console/screenwriter.h"
#include "console/pickers.h"
#include "console/textutil.h"
#include "namedialog.h"
#include "platform/cp437.h"
#include "platform/dospath.h"
#include "platform/env.h"
#include "platform/terminal.h"
#include "screens.h"

extern char** environ;

namespace vntx::menuedit {
namespace {

constexpr const char* kShellNote = "Type EXIT <\xC4\xD9 to return VNTXMENU";
constexpr int kDisplayCommand = 40;

// Only spaces separate words and quotes have no special meaning. A run of spaces yields no empty
// word, so a blank command gives an empty list.
std::vector<std::string> SplitWords(const std::string& text) {
  std::vector<std::string> w;
  std::size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && text[i] == ' ') ++i;
    std::size_t b = i;
    while (i < text.size() && text[i] != ' ') ++i;
    if (i > b) w.push_back(text.substr(b, i - b));
  }
  return w;
}

// Runs argv[0] with the terminal handed over; an error text when it could
// not be started.
std::string Spawn(const std::vector<std::string>& args, const std::string& note) {
  std::string error;
  WithTerminalSuspended([&] {
    // The note is written only when standard output is a terminal, so redirected output stays free
    // of it.
    if (!note.empty() && isatty(1)) {
      std::string line = Cp437ToUtf8(note) + "\n";
      if (write(1, line.data(), line.size()) < 0) {
        // The note is a courtesy; the shell runs anyway.
      }
    }
    // The pointers refer to the strings in args, which outlive the call; the closing null is
    // required by posix_spawnp.
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    // As system() does: Ctrl-C in the child's terminal is the child's
    // business, the editor waiting for it must not die of it.
    struct sigaction ignore {}, oldInt {}, oldQuit {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGINT, &ignore, &oldInt);
    sigaction(SIGQUIT, &ignore, &oldQuit);
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGINT);
    sigaddset(&defaults, SIGQUIT);
    // Ignored signals stay ignored in a started program, so the child is told to put both back to
    // their defaults.
    posix_spawnattr_setsigdefault(&attr, &defaults);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF);
    pid_t pid = 0;
    // Looks the program up in PATH when the name has no slash. The error code is the return value,
    // not errno.
    int rc = posix_spawnp(&pid, argv[0], nullptr, &attr, argv.data(), environ);
    posix_spawnattr_destroy(&attr);
    if (rc != 0) {
      error = args[0] + ": " + std::strerror(rc);
    } else {
      int status = 0;
      // A signal can interrupt the wait, which is then repeated. The child's exit status is not
      // looked at.
      while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
      }
    }
    sigaction(SIGINT, &oldInt, nullptr);
    sigaction(SIGQUIT, &oldQuit, nullptr);
  });
  return error;
}

// An empty variable counts as unset: COMSPEC, then SHELL, then plain sh.
std::string ShellProgram() {
  std::string p = GetEnv("COMSPEC");
  if (p.empty()) p = GetEnv("SHELL");
  if (p.empty()) p = "sh";
  return p;
}

}  // namespace

void RunShell(Session& s, bool fromTable) {
  auto saved = TheScreen().Cells();
  TheScreen().Window(1, 1, 80, 25);
  TheScreen().SetTextAttr(0x07);
  TheScreen().ClrScr();
  WriteAt(1, 1, 0x07, kShellNote);
  SetCursorShape(NormalCursor());
  // The child inherits the working directory, so a shell opened from the table starts in the
  // system directory; the editor moves back to the menu directory afterwards.
  if (fromTable && ::chdir(s.systemDir.c_str()) != 0) {
    // Stays in the menu directory.
  }
  std::string err = Spawn({ShellProgram()}, kShellNote);
  if (fromTable && ::chdir(s.menuDir.c_str()) != 0) {
    ShowMessage(" Shell ", "Directory " + s.menuDir + " not found!");
  }
  HideCursor();
  // The old screen returns before any error box, so the box appears over the editor and not over
  // the shell's note.
  TheScreen().WriteCells(1, 1, saved);
  if (!err.empty()) ShowMessage(" Not started ", err);
}

void RunEditorCommand(const std::string& command, const std::string& path) {
  std::vector<std::string> args = SplitWords(command);
  if (args.empty()) {
    ShowMessage(" Not started ", "No editor is set up for this file (see Setup).");
    return;
  }
  // Added after the split, so a path with spaces stays one argument.
  args.push_back(path);
  auto saved = TheScreen().Cells();
  std::string err = Spawn(args, "");
  TheScreen().WriteCells(1, 1, saved);
  if (!err.empty()) ShowMessage(" Not started ", err);
}

void RunEditorItem(Session& s) {
  std::string name;
  // Suggests the file of the first line that has the display command and the automatic key.
  for (int n = 1; n <= s.menu.lineCount; ++n) {
    const MenuLine& l = s.menu.Line(n);
    if (l.Command() == kDisplayCommand && l.Key() == kAutomaticKey) {
      name = l.Data();
      break;
    }
  }
  while (!name.empty() && name.back() == ' ') name.pop_back();
  // Needs the trailing spaces gone: "WELCOME  " becomes "WELCOME.ANS".
  if (!name.empty() && SplitPath(name).ext.empty()) name += ".ANS";
  if (::chdir(s.textDir.c_str()) == 0 && !name.empty() && !IsHostPath(name)) {
    PathParts p = SplitPath(name);
    std::string dir = p.dir.empty() ? s.textDir : NormaliseDir(p.dir);
    name = JoinPath(dir, MatchNameInDir(dir, UpperNational(p.name + p.ext)));
  }
  // A shared setting of the file picker, switched on for this one dialog only.
  PickFileOptions.showExtensions = true;
  std::string file = AskFileName(" Enter file name to edit ", name, s.textDir + "*.A??", true);
  PickFileOptions.showExtensions = false;
  if (!file.empty()) {
    // The extension picks the editor in either case of letters: .ans goes to the ANSI editor, .ASC
    // and the rest to the ASCII one.
    bool ans = UpperNational(SplitPath(file).ext) == ".ANS";
    RunEditorCommand(ans ? s.setup.AnsiEditor() : s.setup.AsciiEditor(), file);
  }
  // Undoes the change to the text directory above, also when no file was chosen.
  if (::chdir(s.menuDir.c_str()) != 0) {
    ShowMessage(" Editor ", "Directory " + s.menuDir + " not found!");
  }
}

}  // namespace vntx::menuedit
