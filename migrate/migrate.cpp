/*
 * Leads the sysop through one import: pick the old package, name the input and output directories,
 * confirm what may be overwritten, then convert and commit. Go fixes that order, and the answers
 * stay in the members of Run for the later steps. The converters only fill a Plan in memory;
 * CommitPlan then puts it into the output directory, and the notes are shown after it. A refusal,
 * a declined question or a file error that no step handles leaves as an exception, which
 * RunMigrate turns into a message, the error text and kExitError.
 */
#include "migrate/migrate.h"

#include <sys/stat.h>

#include <new>

#include "migrate/common_steps.h"
#include "migrate/maximus.h"
#include "migrate/output.h"
#include "migrate/quickbbs.h"
#include "migrate/remoteaccess.h"
#include "platform/cp437.h"
#include "platform/dospath.h"
#include "platform/env.h"
#include "platform/fileio.h"
#include "records/userbase_txn.h"

namespace vntx::migrate {

namespace {

// The values are the menu digits: Intro casts '2' - '0' = 2 straight to kRemoteAccess and uses the
// same number as index into kChosen, so a new package needs its number in step with both.
enum class Package { kQuickBbs = 1, kRemoteAccess = 2, kMaximus = 3 };

const char* PackageName(Package p) {
  switch (p) {
    case Package::kQuickBbs: return "QuickBBS";
    case Package::kRemoteAccess: return "Remote Access";
    case Package::kMaximus: return "Maximus";
  }
  return "";
}

constexpr int kPathField = 60;
constexpr int kFileNameField = 12;

const char* kErrorExitText =
    "\r\nAn error has occured or the program was stopped prematurely. The conversion is\r\n"
    "not complete. Please try to correct any problems that were reported and run   \r\n"
    "this program again. Double check the existence of the input/output paths and  \r\n"
    "files necessary for conversion to take place.                                 \r\n";

// The refusal that ends a run after an answer "No".
struct Declined {
  std::string what;  // shown before the error exit; may be empty
};

// Takes off every trailing slash but leaves the root alone: "/bbs//" becomes "/bbs", while "/"
// stays because of the size test.
std::string WithoutSlash(std::string s) {
  while (s.size() > 1 && s.back() == '/') s.pop_back();
  return s;
}

// Compares device and inode instead of path text, so two spellings of a path or a link to one file
// count as the same. When either path cannot be examined the answer is false, which also covers an
// output file that does not exist yet.
bool SameFile(const std::string& a, const std::string& b) {
  struct stat sa, sb;
  if (stat(a.c_str(), &sa) != 0 || stat(b.c_str(), &sb) != 0) return false;
  return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

class Run {
 public:
  explicit Run(Console& con) : con_(con) {}
  int Go();

 private:
  bool Intro();
  std::string AskDirectory(std::string_view question, std::string& asEntered);
  void ShowSettings();
  void OutputCheck(ImportDirs& dirs, CommitOptions& options);
  void ConvertPackage();
  void ConvertMaximusFile();
  void ShowNotes(const Plan& plan);
  void Closing();

  Console& con_;
  Package package_ = Package::kQuickBbs;
  // inDir_ and outDir_ are host paths for opening files; inEntered_ keeps the typed form, which
  // ConvertPackage hands on for the new configuration.
  std::string inDir_, outDir_, inEntered_, outEntered_;
};

int Run::Go() {
  con_.TitleScreen();
  con_.Banner();
  if (!Intro()) {
    con_.Write(colour::kWarn, "User abort!\r\n");
    con_.Pause(500);
    return kExitOk;
  }
  con_.Write(colour::kHigh, "\r\nCurrent directory: " + Console::Shown(WithoutSlash(CurrentDirectory())) + "\r\n");
  inDir_ = AskDirectory(std::string("\r\nEnter path to the ") + PackageName(package_) +
                            " files, blank uses current directory\r\n",
                        inEntered_);
  outDir_ = AskDirectory("\r\n\nEnter path to place Vantorix files, blank uses current directory.\r\n", outEntered_);
  ShowSettings();
  // Must come before the checks and conversions below: what an interrupted earlier commit left in
  // the output directory is settled first, so that they see its final files.
  if (RecoveryResult r = RecoverUserBase(outDir_); r != RecoveryResult::kClean)
    con_.Write(colour::kHigh, std::string(RecoveryNote(r)) + "\r\n");
  if (package_ == Package::kMaximus)
    ConvertMaximusFile();
  else
    ConvertPackage();
  Closing();
  return kExitOk;
}

bool Run::Intro() {
  con_.Write(colour::kText,
             "\r\nThis program helps you move your system to Vantorix. It creates most of the\r\n"
             "files needed to start the new system from the files of your old BBS package.\r\n"
             "It needs to know where the old BBS files are; it opens all of them for reading\r\n"
             "only and never changes them. A backup of your files is still advisable.\r\n\r\n");
  con_.Write(colour::kHigh, "The following BBS conversions are supported.\n\r\n");
  con_.Write(colour::kText,
             " 1. QuickBBS 2.75+\r\n 2. Remote Access 1.10 or 1.11\r\n 3. Maximus 1.02 or 2.00 (User File only)\r\n");
  con_.Write(colour::kHigh, "\nEnter number (blank quits): ");
  // 0 stands for a blank answer. Otherwise the code below relies on a digit from '1' to '3', since
  // it serves as enum value and array index.
  char c = con_.ChoosePackage();
  if (c == 0) return false;
  package_ = static_cast<Package>(c - '0');
  static const char* kChosen[] = {"", "QuickBBS 2.75+ conversion.", "Remote Access 1.10+ conversion.",
                                  "Maximus 1.02+ User file conversion."};
  con_.Write(colour::kHigh, std::string(kChosen[c - '0']) + "\r\n");
  con_.Pause(500);
  con_.ClearWindow();
  if (package_ == Package::kQuickBbs)
    con_.Write(colour::kText,
               "The QuickBBS files needed are QUICKCFG.DAT, EVENTCFG.DAT, MSGCFG.DAT, FILECFG.DAT\r\n"
               "and LIMITS.CTL, and the user files USERS.BBS, ALIAS.BBS and COMBINED.BBS. The user\r\n"
               "files are looked for in the input directory first, then in the message base\r\n"
               "directory of your QuickBBS configuration.\r\n");
  else if (package_ == Package::kRemoteAccess)
    con_.Write(colour::kText,
               "The Remote Access files needed are CONFIG.RA, EVENTS.RA, MESSAGES.RA, FILES.RA,\r\n"
               "PROTOCOL.RA and LIMITS.CTL, and the user files USERS.BBS and USERSXI.BBS. The user\r\n"
               "files are looked for in the input directory first, then in the message base\r\n"
               "directory of your Remote Access configuration.\r\n");
  return true;
}

// A directory answer: blank is the current directory; a DOS path is found
// on the host without regard to case, a host path is used as typed.
std::string Run::AskDirectory(std::string_view question, std::string& asEntered) {
  for (;;) {
    std::string answer = con_.InputLine(question, kPathField);
    if (answer.empty()) {
      asEntered = WithoutSlash(CurrentDirectory());
      return asEntered;
    }
    // Drops one trailing separator but keeps an answer that is only a separator, so the root can
    // still be entered.
    if (answer.size() > 1 && (answer.back() == '\\' || answer.back() == '/')) answer.pop_back();
    std::string typed = Cp437ToUtf8(answer);
    try {
      std::string host = IsHostPath(typed) ? typed : MapDosPath(typed);
      // The handler just below catches this, so a missing directory is reported like a path that
      // cannot be mapped, and the question comes again.
      if (!DirectoryExists(host)) throw DosError(dos::kPathNotFound, typed);
      asEntered = typed;
      return WithoutSlash(host);
    } catch (const DosError& e) {
      con_.ErrorLine(e);
    }
  }
}

void Run::ShowSettings() {
  con_.ClearWindow();
  con_.Write(colour::kText, "BBS to convert   : ");
  con_.Write(colour::kHigh, std::string(PackageName(package_)) + "\r\n");
  con_.Write(colour::kText, "Input Directory  : ");
  con_.Write(colour::kHigh, Console::Shown(inDir_) + "\r\n");
  con_.Write(colour::kText, "Output Directory : ");
  con_.Write(colour::kHigh, Console::Shown(outDir_) + "\r\n");
  con_.Write(colour::kRule, std::string(con_.terminal() ? 80 : 79, '\xC4'));
  if (con_.terminal())
    con_.UseRows(7, 24);
  else
    con_.Write(colour::kRule, "\r\n");
}

// Settles, before any conversion, what the commit may overwrite and where the users are read from.
// It can change dirs.usersName to USERS.OLD or ask for the rename through options, never both, so
// it must run after the user files are located and before the converter reads them. Each "No"
// throws Declined.
void Run::OutputCheck(ImportDirs& dirs, CommitOptions& options) {
  std::string name = PackageName(package_);
  std::string outUsers = JoinPath(outDir_, MatchNameInDir(outDir_, kUsersFile));
  std::string srcUsers = PathIn(dirs.users, dirs.usersName);
  // True when the source users are the very file the commit would replace, even if the two
  // directories were typed differently.
  bool convertsOutput = FileExists(outUsers) && SameFile(outUsers, srcUsers);
  std::string outOld = JoinPath(outDir_, MatchNameInDir(outDir_, kUsersOldFile));

  con_.Write(colour::kText, "Checking output directory for existing Vantorix files..\r\n");
  // USERS.BBS is not in this list because it has its own questions further down.
  std::vector<std::string> names = {"CONFIG.BBS", "VCONFIG.BBS", "VUSERS.BBS", "FLSEARCH.BBS", "BOARDS.BBS"};
  if (package_ == Package::kRemoteAccess) names.push_back("VPROTO.BBS");
  for (const char* n : {"LIMITS.BBS", "ECHOORIG.CTL", "NAMEIDX.BBS"}) names.push_back(n);
  std::uint64_t users = 0;
  // Counts whole source records, as the division drops a partial one at the end. With 1000 source
  // users a LASTREAD.BBS of exactly 1000 records can stay and is not listed; one of 999 or 1001
  // records is listed for replacement.
  if (auto f = File::TryOpen(srcUsers, OpenMode::kRead)) users = f->Size() / UserRecord::kSize;
  if (!LastReadFits(outDir_, static_cast<std::int64_t>(users))) names.push_back(kLastReadFile);
  std::vector<std::string> found = FilesToReplace(outDir_, names);
  for (const auto& f : found) con_.Write(colour::kHigh, Console::Shown(f) + "\r\n");
  if (!found.empty()) {
    con_.Write(colour::kWarn, "\r\nThe above file(s) already exist in the output directory.");
    con_.Write(colour::kText, "\r\nThis program is able to create the above mentioned files using the information\r\n"
                              "from your " + name + " files. If you decide to continue each of these files\r\n"
                              "will be overwritten. If you don't want to overwrite these files you can abort \r\n"
                              "the conversion now and rerun choosing a different output directory.\r\n\n");
    if (!con_.YesNo("Do you want to continue")) throw Declined{};
  }
  if (!FileExists(outUsers)) return;
  if (!convertsOutput) {
    con_.Write(colour::kText, "\r\nThe file " + Console::Shown(outUsers) +
                                  " exists. Since your input and output directories are not\r\n"
                                  "the same this file will be overwritten.\r\n\n");
    if (!con_.YesNo("Do you want to continue"))
      throw Declined{"\r\nMove or delete old USERS.BBS, then run conversion program again."};
    return;
  }
  if (FileExists(outOld)) {
    // A run before this one kept the original users there: a second
    // rename would lose them.
    con_.Write(colour::kText, "\r\nThe file " + Console::Shown(outOld) +
                                  " exists: it holds the users of an earlier conversion's\r\n"
                                  "source and is never overwritten. USERS.BBS will be overwritten.\r\n\n");
    if (!con_.YesNo("Convert the users from USERS.OLD"))
      throw Declined{"\r\nMove or delete USERS.OLD, then run conversion program again."};
    // USERS.BBS may already be converted output, so the users are read from USERS.OLD instead.
    // keepUsersAsOld stays false, because CommitPlan refuses to rename onto an existing USERS.OLD.
    dirs.usersName = MatchNameInDir(outDir_, kUsersOldFile);
    return;
  }
  con_.Write(colour::kText, "\r\nRenaming " + Console::Shown(outUsers) + " to USERS.OLD\r\n");
  // Only a request: CommitPlan makes the rename within its transaction, so USERS.BBS is still in
  // its place when the converter reads it.
  options.keepUsersAsOld = true;
}

void Run::ConvertPackage() {
  ImportDirs dirs{inDir_, inEntered_, inDir_, kUsersFile};
  std::string msgBase =
      package_ == Package::kQuickBbs ? QuickBbsMsgBasePath(inDir_) : RemoteAccessMsgBasePath(inDir_);
  dirs.users = LocateUserFiles(inDir_, MatchNameInDir(inDir_, kUsersFile), msgBase);
  dirs.usersName = MatchNameInDir(dirs.users, kUsersFile);
  CommitOptions options;
  OutputCheck(dirs, options);

  Plan plan;
  if (package_ == Package::kQuickBbs)
    ConvertQuickBbs(dirs, plan, con_);
  else
    ConvertRemoteAccess(dirs, plan, con_);
  // Until this call the converter has only filled the plan in memory, so an exception from it
  // leaves the output directory as it was.
  CommitPlan(plan, outDir_, options);
  ShowNotes(plan);
  con_.Write(colour::kHigh, std::string("\r\n\n") + PackageName(package_) + " conversion completed...\r\n");
  con_.PressAnyKey();
}

void Run::ConvertMaximusFile() {
  con_.Write(colour::kText,
             "\r\n  This program is only able to convert the Maximus user file over to the "
             "Vantorix format. Maximus allows you to change the name of your user file, "
             "so you will need to know that. A blank entry allows you to abort.");
  std::string source;
  for (;;) {
    std::string name = Cp437ToUtf8(con_.InputLine("\r\nEnter the name of your Maximus User File ", kFileNameField));
    if (name.empty()) {
      if (con_.YesNo("\r\nAbort conversion")) throw Declined{};
      continue;
    }
    std::string path = JoinPath(inDir_, MatchNameInDir(inDir_, name));
    int err = 0;
    // Opening a directory for reading can succeed on a POSIX host, hence the second test. In that
    // case err is still 0 and the error line below falls back to kAccessDenied.
    if (File::TryOpen(path, OpenMode::kRead, &err) && !DirectoryExists(path)) {
      source = path;
      break;
    }
    con_.ErrorLine(DosError(err ? err : dos::kAccessDenied, path));
  }
  // The name index and LASTREAD.BBS are rewritten with the users.
  std::vector<std::string> existing =
      FilesToReplace(outDir_, {kUsersFile, kExtUsersFile, kNameIndexFile, kLastReadFile});
  if (!existing.empty()) {
    con_.Write(colour::kWarn, "\r\n\n Users.Bbs and/or Vusers.Bbs already exist! Running this program will truncate\r\n");
    con_.Write(colour::kWarn, "both files and create new ones.\r\n");
    for (const auto& f : existing) con_.Write(colour::kHigh, Console::Shown(f) + "\r\n");
    if (!con_.YesNo("Continue")) throw Declined{};
  }
  CommitOptions options;
  std::string outUsers = JoinPath(outDir_, MatchNameInDir(outDir_, kUsersFile));
  // The user file name is free, so it can turn out to be the output's own USERS.BBS; the original
  // is then kept as USERS.OLD instead of being replaced.
  if (SameFile(source, outUsers)) {
    // CommitPlan would refuse this as well, but only after the whole file had been converted.
    if (FileExists(JoinPath(outDir_, MatchNameInDir(outDir_, kUsersOldFile))))
      throw Declined{"\r\nThe user file is the output USERS.BBS and USERS.OLD exists: move one of them."};
    options.keepUsersAsOld = true;
  }
  con_.Write(colour::kText, "\r\n" + Console::Shown(BaseName(source)) + " \xCD\xCD\x10 USERS.BBS + VUSERS.BBS\r\n");
  con_.Write(colour::kScanning, "\r\nScanning User File...\r\n");
  // Opens the progress step that EndStep closes after the conversion; if ConvertMaximus throws,
  // RunMigrate calls EndStep instead.
  con_.Step({});
  Plan plan;
  ConvertMaximus(source, plan, con_, [&](int n, const std::string& name) { con_.UserLine(n, name); });
  con_.EndStep();
  CommitPlan(plan, outDir_, options);
  ShowNotes(plan);
  con_.Write(colour::kHigh, "\r\n\nClosing all files...\r\nMaximus user file conversion complete.\r\n");
  con_.PressAnyKey();
}

void Run::ShowNotes(const Plan& plan) {
  if (plan.notes.empty()) return;
  con_.Write(colour::kHigh, "\r\n\nNotes on the conversion:\r\n");
  for (const auto& n : plan.notes) con_.Write(colour::kText, "  " + Console::Shown(n) + "\r\n");
}

void Run::Closing() {
  con_.ClearWindow();
  if (package_ == Package::kMaximus)
    con_.Write(colour::kText,
               "\r\nOnly the Maximus user file was converted. Security levels were multiplied by 10,\r\n"
               "so the lowest Maximus level became 0 and the sysop level 100. Users with level 0\r\n"
               "are locked out and may be removed with COMPACT.\r\n");
  else
    con_.Write(colour::kText,
               "\r\nNow run the Vantorix configuration program and check every path and setting.\r\n"
               "Then look through the converted users with VNTXUSER.\r\n");
  con_.PressAnyKey();
  con_.Write(colour::kHigh, "\r\rThanks for trying Vantorix...\r\n");
}

}  // namespace

// The outer frame of the run: Go returns kExitOk itself, while each exception caught here leads to
// the common tail and kExitError. Stopped prints no message of its own.
int RunMigrate(Console& con) {
  Run run(con);
  try {
    return run.Go();
  } catch (const Stopped&) {
  } catch (const Declined& d) {
    if (!d.what.empty()) con.Write(colour::kText, d.what + "\r\n");
  } catch (const Refusal& r) {
    con.Write(colour::kWarn, "\r\n" + Console::Shown(r.what) + "\r\n");
  } catch (const DosError& e) {
    con.ErrorLine(e);
  } catch (const std::bad_alloc&) {
    con.Write(colour::kErrorMark, "\r\nNot enough memory\r\n");
  }
  // The exception may have left a progress step open, so it is closed before the error text.
  con.EndStep();
  con.Write(colour::kText, kErrorExitText);
  // A stop during this last wait must not escape the function; the run still ends with kExitError.
  try {
    con.PressAnyKey();
  } catch (const Stopped&) {
  }
  return kExitError;
}

}  // namespace vntx::migrate
