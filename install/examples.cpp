/*
 * Unpacks the text archive and then the menu archive into the configured directories, and finds
 * the page tune program for the caller. Each archive goes to the built-in unpacker first; starting
 * it as a program is the fallback for one that can't be read. Trouble with an archive is only told
 * to the sysop, while a missing target directory ends the step.
 */
#include "install/examples.h"

#include "install/programs.h"
#include "install/steps.h"
#include "install/unpack.h"
#include "platform/dospath.h"
#include "platform/fileio.h"
#include "platform/terminal.h"

namespace vntx::install {
namespace {

// The count of written files is told even when it is zero, the other two only when they are not: 1
// written and 2 unchanged gives "1 file unpacked, 2 already there as they are."
void Report(Dialogue& d, const UnpackResult& r) {
  std::string line = std::to_string(r.written) + (r.written == 1 ? " file" : " files") + " unpacked";
  if (r.unchanged) line += ", " + std::to_string(r.unchanged) + " already there as they are";
  if (r.kept) line += ", " + std::to_string(r.kept) + " kept as they were";
  d.Line(line + ".");
  for (const std::string& why : r.refused) d.Line("Skipped " + why);
  if (!r.error.empty()) d.Line("Unpacking stopped: " + r.error);
}

void UnpackOne(Dialogue& d, const std::string& startDir, const char* name, const ResolvedDir& target) {
  std::string archive = FindProgram(startDir, name);
  if (archive.empty()) {
    d.Line(std::string("There is no ") + name + " here: no example files unpacked, the installation goes on.");
    return;
  }
  auto ask = [&](const std::string& first) {
    d.Line("Some files are there already with other contents (" + first + " first).");
    return d.AskYes("Replace them with the example files (Y/n)? ");
  };
  UnpackResult r = UnpackArchive(archive, target.host, ask);
  // A readable archive ends here even when unpacking stopped with an error, so it is not started
  // as a program on top of files already unpacked.
  if (r.readable) {
    Report(d, r);
    return;
  }
  if (HowToRun(archive) == RunWay::kNone) {
    d.Line(std::string("Can't read ") + name + " (" + r.error + ") and can't run it: no example files");
    d.Line("unpacked, the installation goes on.");
    return;
  }
  RunResult run;
  WithTerminalSuspended([&] { run = RunProgram(archive, target.host, d.LinedAnswers()); });
  if (!run.started) d.Line(std::string("Can't run ") + name + ".");
}

bool TargetThere(Dialogue& d, const ResolvedDir& dir) {
  if (DirectoryExists(dir.host)) return true;
  d.Line("Can't unpack files to that directory. (Directory not exist..)");
  return false;
}

}  // namespace

int UnpackExamples(Dialogue& d, const std::string& startDir, const Configuration& config) {
  d.Line("Unpacking Files to Text Files Directory...");
  if (!TargetThere(d, config.text)) return kFailed;
  UnpackOne(d, startDir, "TEXT.EXE", config.text);
  d.NewScreen();
  d.Line("Unpacking Files to Menu Files Directory...");
  // Checked only now, so a missing menu directory ends the step with the text archive already
  // dealt with.
  if (!TargetThere(d, config.menu)) return kFailed;
  UnpackOne(d, startDir, "MENU.EXE", config.menu);
  return kGoOn;
}

std::string FindChimeset(const std::string& startDir, const std::string& programDir) {
  std::string own = JoinPath(programDir, "CHIMESET");
  if (FileExists(own)) return own;
  for (const char* name : {"CHIMESET.EXE", "CHIMESET"}) {
    std::string found = FindProgram(startDir, name);
    if (!found.empty()) return found;
  }
  return {};
}

}  // namespace vntx::install
