// VNTXUSER's program frame: start-up, the key loop of the record screen and
// the exit. The operations behind the keys live in the files named after
// them (display, dialogs, colours, editing, search).
#pragma once

#include "records/userbase_txn.h"

#include <optional>
#include <string>
#include <vector>

#include "helpfile.h"
#include "platform/keycodes.h"
#include "records/areas.h"
#include "records/sysfiles.h"
#include "settings.h"
#include "userfiles.h"

namespace vntx::useredit {

struct EditorOptions {
  // CONFIG.BBS, VCONFIG.BBS, VNTXUSER.CFG, VNTXUSER.HLP, VIP.CTL and
  // TRASHCAN.CTL are here (the directory the sysop started VNTXUSER in).
  std::string currentDir;
  // The user files, SYSINFO.BBS and MSGINFO.BBS.
  std::string systemDir;
  // Where the help file is looked for when the current directory has none.
  std::string programDir;
  std::vector<std::string> args;
};

// Runs the editor on the installed terminal; returns the errorlevel. Lines
// the program leaves for the shell (failure texts) are put in *farewell.
int RunUserEditor(const EditorOptions& options, std::vector<std::string>* farewell = nullptr);

// Thrown to end the program from anywhere with an errorlevel.
struct ProgramExit {
  int code;
};

class UserEditor {
 public:
  explicit UserEditor(EditorOptions options) : opt_(std::move(options)) {}
  int Run();
  const std::vector<std::string>& farewell() const { return farewell_; }

 private:
  friend struct EditorAccess;
  // editor.cpp
  void StartUp();
  void KeyLoop();
  bool HandleKey(KeyCode k);  // true: leave the program
  void Exit();
  [[noreturn]] void EndWithText(const std::vector<std::string>& lines, int code);
  void LoadCurrent();
  void Reload();
  void Step(int to);
  void IdleTick();
  void ScheduleClock();
  void AskAboutMissingExtUsers();
  void RemoveHooks();

  // display.cpp
  void DrawScreen(int screen);
  void DrawHeader();
  void DrawClock(bool force);
  void DrawBar(int bar);
  void ChooseBar();
  void ShowUser();
  void ShowField(int no, std::uint8_t attr);
  void ShowComputed();
  void ShowMarks();
  void ShowSystemInfo();

  // dialogs.cpp
  int Confirm(const std::string& title, const std::string& question, int helpContext);
  void MessageBox(int left, int top, int right, int bottom, const std::string& title,
                  const std::vector<std::string>& lines, bool waitKey = true);
  void WaitAnyKey();
  void ShowRecoveryNote(RecoveryResult r);
  void OpenHelp();
  void ShowHelp();
  void HelpViewer(int topic);
  int HelpIndex(int current);
  void AddToList(const char* fileName, const std::string& question, int helpContext);
  void ShowAnswers(const std::string& fileName);
  void AnswersFromOtherFile();
  void EditSystemInfo();
  void ExtRecordQuestion();
  void NameCaseField(bool alias);
  void ToggleDeleted();

  // colours.cpp
  void EditColours();

  // editing.cpp
  void AddUserQuestion();
  void EditRecord();
  void EditFlags();
  void EditAttributes();
  void NewSecurity();
  void PasswordLock();

  // search.cpp
  void Search();
  void Jump(KeyCode digit);

  EditorOptions opt_;
  EditorSettings settings_;
  std::optional<UserFiles> files_;
  SysInfo sysInfo_;
  MsgInfo msgInfo_;
  std::optional<HelpFile> help_;
  std::vector<std::string> farewell_;

  int pointer_ = 0;
  int count_ = 0;
  int screen_ = 1;
  bool needLoad_ = true;
  LoadedUser user_;
  int helpContext_ = 1;
  int bar_ = 0;
  int clockMinute_ = -1;
  int clockHook_ = 0;
  int barHook_ = 0;
  bool inKeyLoop_ = false;
};

}  // namespace vntx::useredit
