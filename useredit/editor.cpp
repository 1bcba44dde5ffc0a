/*
 * Runs the sysop's session on the user records from start-up to the return of an errorlevel. Run
 * goes through StartUp, KeyLoop and Exit in turn, and EndWithText can break off any of them by
 * throwing ProgramExit, which Run turns into its result. pointer_ names the record on screen and
 * needLoad_ says that user_ no longer matches it; Step only changes these two, and KeyLoop does
 * the loading before it waits for the next key. Between keys an idle hook keeps the clock going
 * and re-reads the record.
 */
#include "editor.h"

#include "records/userbase_txn.h"

#include <sys/stat.h>

#include <cerrno>

#include "console/screenwriter.h"
#include "console/userfields.h"
#include "console/windows.h"
#include "helpcontext.h"
#include "platform/clock.h"
#include "platform/doserror.h"
#include "platform/dospath.h"
#include "platform/fileio.h"
#include "platform/terminal.h"
#include "platform/textwrap.h"
#include "screenlayout.h"
#include "sidefiles.h"
#include "systeminfo.h"
#include "usercalc.h"

namespace vntx::useredit {
namespace {

// Announces a repair of a user's link before anything is written, and
// what came of it; the window waits for a key at both points, so that the
// sysop reads it.
struct RepairWindow : RepairObserver {
  void RepairStarted() override {
    OpenWindow(15, 9, 65, 15, " Error! ", 0x4E, 0x4F);
    Screen& s = TheScreen();
    s.SetTextAttr(0x4F);
    s.ClrScr();
    s.WriteLn(" Your user files are corrupted: the link between");
    s.WriteLn(" USERS.BBS and VUSERS.BBS of this user is broken.");
    s.Write(" Press any key to fix it...");
    open = true;
    ReadKey();
    s.WriteLn();
  }
  void RepairSucceeded() override { TheScreen().WriteLn(" Problem fixed, you may continue..."); }
  void RepairUnlinked() override {
    TheScreen().WriteLn(" No extended record found; the link is cleared.");
  }
  void RepairEnded() override {
    // Without a started repair there is no window, so this end call must neither wait for a key
    // nor close anything.
    if (!open) return;
    TheScreen().Write(" Press any key to continue");
    ReadKey();
    CloseWindow();
    open = false;
  }
  bool open = false;
};

}  // namespace

// The farewell lines are fetched after Run, since both Exit and EndWithText fill them on the way
// out. A null farewell means that the caller does not want them.
int RunUserEditor(const EditorOptions& options, std::vector<std::string>* farewell) {
  UserEditor editor(options);
  int code = editor.Run();
  if (farewell) *farewell = editor.farewell();
  return code;
}

int UserEditor::Run() {
  // Whatever way the editor ends, nothing of it stays behind in the console
  // layer (a runtime error passes through here on its way out).
  struct Cleanup {
    UserEditor* editor;
    ~Cleanup() {
      uedit::Masked = false;
      editor->RemoveHooks();
    }
  } cleanup{this};
  try {
    StartUp();
    KeyLoop();
    Exit();
    return 0;
  } catch (const ProgramExit& e) {
    CloseAllWindows();
    return e.code;
  }
}

// Does not return: the throw unwinds to Run, so callers need no code for what follows. The same
// lines go on the screen and into farewell_, from which RunUserEditor hands them on.
void UserEditor::EndWithText(const std::vector<std::string>& lines, int code) {
  CloseAllWindows();
  Screen& s = TheScreen();
  s.Window(1, 1, 80, 25);
  s.SetTextAttr(0x07);
  s.ClrScr();
  for (const auto& l : lines) s.WriteLn(l);
  SetCursorShape(NormalCursor());
  Present();
  farewell_ = lines;
  throw ProgramExit{code};
}

// A packer or sorter run that was killed is finished or undone before the
// editor reads a record; the sysop is told which.
void UserEditor::ShowRecoveryNote(RecoveryResult r) {
  std::string_view note = RecoveryNote(r);
  if (note.empty()) return;
  std::vector<std::string> lines{""};
  std::size_t start = 0;
  while (start < note.size()) {
    std::size_t end = note.find(' ', start);
    if (end == std::string_view::npos) end = note.size();
    std::string_view word = note.substr(start, end - start);
    // The 1 counts the blank before the word. A line of 54 characters takes a word of 5 (54 + 1 +
    // 5 = 60), one of 55 does not and a new line begins. A word longer than 60 is not cut; it gets
    // a line to itself.
    if (!lines.back().empty() && lines.back().size() + 1 + word.size() > 60) lines.emplace_back();
    if (!lines.back().empty()) lines.back() += ' ';
    lines.back() += word;
    start = end + 1;
  }
  // Top row 8, the text lines and the bottom border: three lines give 9 + 3 = 12, so the text
  // fills rows 9 to 11.
  int bottom = 9 + static_cast<int>(lines.size());
  MessageBox(8, 8, 71, bottom, " User base ", lines);
}

void UserEditor::StartUp() {
  Screen& s = TheScreen();
  s.Window(1, 1, 80, 25);
  s.SetTextAttr(0x07);
  s.ClrScr();
  HideCursor();
  ScheduleClock();
  uedit::SetHelpProc([this] { ShowHelp(); });
  sysInfo_ = LoadSysInfo(opt_.systemDir);
  msgInfo_ = LoadMsgInfo(opt_.systemDir);
  OpenHelp();
  settings_ = LoadEditorSettings(opt_.currentDir);
  // The lock comes before recovery and before the user files are opened, so nothing in them is
  // touched until it has been passed. An empty password means no lock.
  if (!settings_.editorPassword.empty()) PasswordLock();
  if (DirectoryExists(opt_.systemDir)) ShowRecoveryNote(RecoverUserBase(opt_.systemDir));
  // Has to come before UserFiles::Open, so that a refusal ends the program while nothing has been
  // made yet.
  AskAboutMissingExtUsers();
  try {
    files_ = UserFiles::Open(opt_.systemDir);
  } catch (const UserFilesOpenError& e) {
    EndWithText({CantCreateText(e.which())}, 0);
  }
  std::vector<std::string> notes = files_->PartialRecordNotes();
  if (!notes.empty()) {
    std::vector<std::string> lines;
    for (const auto& n : notes)
      for (const auto& l : WrapAtBlanks(n, 60)) lines.push_back(" " + l);
    lines.push_back(" Press any key to continue");
    MessageBox(8, 8, 71, 9 + static_cast<int>(lines.size()), " User files ", lines);
  }
  count_ = files_->Count();
  DrawScreen(1);
  DrawBar(1);
  pointer_ = StartPointer(opt_.args.empty() ? "" : opt_.args[0], count_);
  // The key loop needs at least one user: with a count of 0 it would set pointer_ to -1. So an
  // empty user base either gets its first user here or ends the program with errorlevel 1.
  if (count_ == 0) {
    AddUserQuestion();
    count_ = files_->Count();
    if (count_ == 0) EndWithText({"User files not found !"}, 1);
  }
}

// Users without their extended records would all lose their links to
// them: a missing VUSERS.BBS next to users is never made anew unasked.
void UserEditor::AskAboutMissingExtUsers() {
  const std::string& dir = opt_.systemDir;
  std::string users = JoinPath(dir, MatchNameInDir(dir, kUsersFile));
  std::string ext = JoinPath(dir, MatchNameInDir(dir, kExtUsersFile));
  struct stat st {};
  // A user file that is missing or shorter than one record holds no links that could be lost, so
  // there is nothing to ask.
  if (::stat(users.c_str(), &st) != 0 || st.st_size < static_cast<off_t>(UserRecord::kSize)) return;
  // lstat does not follow a symbolic link, so a link whose target is gone still counts as present.
  // Only a plain "no such file" leads to the question; other errors are left for the opening of
  // the files.
  if (::lstat(ext.c_str(), &st) == 0 || errno != ENOENT) return;
  if (Confirm(" VUSERS.BBS not found ", " Make a new, empty VUSERS.BBS ?", help::kRecordScreen) != 1)
    EndWithText({"VUSERS.BBS not found; nothing was changed."}, 1);
}

// Replaces the pending hook, so that no second clock hook runs beside it. The delay reaches just
// past the next full minute: at second 45 it is (60 - 45) * 1000 + 50 = 15050 ms.
void UserEditor::ScheduleClock() {
  if (clockHook_) RemoveIdleHook(clockHook_);
  DateTime now = Now();
  int ms = (60 - now.second) * 1000 + 50;
  clockHook_ = AddIdleHook([this] { IdleTick(); }, ms);
}

// Runs from the idle hook. clockMinute_ starts at -1, and a tick that still finds it so draws the
// clock without reading the record again. The old value must be looked at before DrawClock is
// called.
void UserEditor::IdleTick() {
  DateTime now = Now();
  if (now.minute != clockMinute_) {
    bool minutePassed = clockMinute_ != -1;
    DrawClock(false);
    // Once a minute the user on screen is read again, so that what the
    // nodes wrote meanwhile shows up; only while nothing is being edited.
    if (minutePassed && inKeyLoop_ && OpenWindowCount() == 0) {
      count_ = files_->Count();
      DrawHeader();
      Reload();
    }
  }
  // Due again right after the next minute begins, whenever this pass ran.
  ScheduleClock();
  if (inKeyLoop_) ChooseBar();
}

// Fills user_ from the record at pointer_. needLoad_ is cleared only after a successful read; a
// failed one ends the program through EndWithText, with the repair window closed first if it is
// still up.
void UserEditor::LoadCurrent() {
  RepairWindow repair;
  try {
    user_ = files_->Load(pointer_, settings_.defaultColours, &repair);
  } catch (const UserReadError& e) {
    if (repair.open) CloseWindow();
    auto text = ReadFailureText(e.which());
    EndWithText(std::vector<std::string>(text.begin(), text.end()), 0);
  }
  needLoad_ = false;
}

void UserEditor::Reload() {
  LoadCurrent();
  DrawHeader();
  ShowUser();
}

// Wraps around at both ends: with 20 users, 20 becomes 0 and -1 becomes 19. The record is not read
// here; needLoad_ makes KeyLoop do it.
void UserEditor::Step(int to) {
  if (count_ <= 0) return;
  if (to < 0) to = count_ - 1;
  if (to >= count_) to = 0;
  pointer_ = to;
  needLoad_ = true;
}

void UserEditor::KeyLoop() {
  for (;;) {
    int n = files_->Count();
    if (n != count_) {
      count_ = n;
      DrawHeader();
    }
    // The user base may have become shorter: with pointer_ at 17 and only 15 users left, the last
    // one, 14, is shown.
    if (pointer_ >= count_) pointer_ = count_ - 1;
    if (needLoad_) Reload();
    helpContext_ = help::kRecordScreen;
    // Set only around the wait for a key. While a command runs it is false, so IdleTick cannot
    // exchange user_ under an edit.
    inKeyLoop_ = true;
    ChooseBar();
    KeyCode k = ReadKey();
    inKeyLoop_ = false;
    if (HandleKey(k)) return;
  }
}

// Commands such as F2 and F9 call Reload first, so that the edit starts from the record as it is
// on disk now and not from a copy read some time ago. Keys without a meaning fall through and
// return false.
bool UserEditor::HandleKey(KeyCode k) {
  count_ = files_->Count();  // the nodes may have added users while we waited
  switch (k) {
    case key::kRight: case key::kDown: case '+': Step(pointer_ + 1); break;
    case key::kLeft: case key::kUp: case '-': Step(pointer_ - 1); break;
    case key::kHome: case key::kCtrlHome: case key::kCtrlPgUp: Step(0); break;
    case key::kEnd: case key::kCtrlEnd: case key::kCtrlPgDn: Step(count_ - 1); break;
    case key::kCtrlRight: Step(TenOn(pointer_, count_)); break;
    case key::kCtrlLeft: Step(TenBack(pointer_, count_)); break;
    case key::kPgUp:
      if (screen_ != 1) DrawScreen(1);
      break;
    case key::kPgDn:
      if (screen_ != 2) DrawScreen(2);
      break;
    case key::kF1: ShowHelp(); break;
    case key::kF2: Reload(); EditRecord(); break;
    case key::kF3: Reload(); ShowAnswers(kNewUserAnswers); break;
    case key::kF4: Search(); break;
    case key::kF5: Reload(); AddToList(kTrashcanFile, "      Add this user to trashcan ? ", help::kTrashcan); break;
    case key::kF6: AddUserQuestion(); break;
    case key::kF7: Reload(); EditColours(); break;
    case key::kF8: Reload(); EditFlags(); break;
    case key::kF9: Reload(); EditAttributes(); break;
    case key::kF10: return true;
    case key::kEsc: return true;
    default:
      if (k >= '0' && k <= '9') {
        Jump(k);
      } else if (k == key::AltChar('x')) {
        return true;
      } else if (k == key::AltChar('f')) {
        Reload();
        EditFlags();
      } else if (k == key::AltChar('a')) {
        Reload();
        EditAttributes();
      } else if (k == key::AltChar('d')) {
        ToggleDeleted();
      } else if (k == key::AltChar('s')) {
        Reload();
        NewSecurity();
      } else if (k == key::ShiftFKey(1)) {
        Reload();
        AddToList(kVipFile, "      Add this user to VIP.CTL ? ", help::kVip);
      } else if (k == key::ShiftFKey(2)) {
        NameCaseField(false);
      } else if (k == key::ShiftFKey(3)) {
        NameCaseField(true);
      } else if (k == key::ShiftFKey(4)) {
        EditSystemInfo();
      } else if (k == key::ShiftFKey(5)) {
        Reload();
        AnswersFromOtherFile();
      } else if (k == key::ShiftFKey(10)) {
        Reload();
        ExtRecordQuestion();
      }
      break;
  }
  return false;
}

void UserEditor::RemoveHooks() {
  uedit::SetHelpProc(nullptr);
  if (clockHook_) RemoveIdleHook(clockHook_);
  if (barHook_) RemoveIdleHook(barHook_);
  // Zeroed so that a second call does nothing to the hooks: after a normal exit both Exit and the
  // cleanup in Run come here.
  clockHook_ = barHook_ = 0;
}

void UserEditor::Exit() {
  // First of all, so that no clock tick can draw on the screen being cleared.
  RemoveHooks();
  CloseAllWindows();
  Screen& s = TheScreen();
  s.Window(1, 1, 80, 25);
  s.SetTextAttr(colour::kTitle);
  s.ClrScr();
  s.WriteAt(1, 1, colour::kBanner, kBannerText);
  s.WriteAt(1, 2, colour::kBanner, " Vantorix user editor");
  s.GotoXY(1, 3);
  s.SetCursor(1, 3);
  SetCursorShape(NormalCursor());
  Present();
  farewell_ = {kBannerText, " Vantorix user editor"};
}

}  // namespace vntx::useredit
