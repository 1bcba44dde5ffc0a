// The menu editor's state for one run, and the operations the screens
// share: loading and saving menus and the setup, choosing a language,
// running the sysop's programs.
//
//   Session s;
//   s.systemDir = CurrentDirectory();
//   if (!StartUp(s, args)) return;     // language, directories, first menu
//   RunCommandTable(s);                // until Alt-X or "Exit to dos"
//
// Paths are host paths: directories end in "/", the menu name is a full
// path. A save that fails is reported on the screen with the file and the
// error, and the menu stays marked changed; callers that needed the save
// (leave, load another menu, a simulated goto) stop when it returns false.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "records/menus.h"

namespace vntx::menuedit {

inline constexpr const char* kProgramName = "VNTXMENU";
// The banner's two lines.
const char* BannerLine1();
const char* BannerLine2();

inline constexpr int kGosubDepth = 30;

struct Session {
  std::string systemDir;     // where LANGUAGE.CTL and VMCONFIG.BBS live
  std::string configMenuPath, configTextPath;  // from CONFIG.BBS, as stored
  std::string menuDir, textDir;
  std::string menuName;      // empty: no menu loaded yet
  MenuTable menu;
  bool changed = false;
  MenuEditorSetup setup = MenuEditorSetup::Defaults();

  // Command table cursor: row 1..lineCount+1, column 1 Type .. 5 Flags.
  int row = 1, col = 1, firstRow = 1;

  // Simulated caller, kept for the whole run.
  std::int32_t simSecurity = 32500;
  std::uint8_t simFlags[4] = {0xFF, 0xFF, 0xFF, 0xFF};
  // Whole menu names (Linux names may be longer than 8); the oldest drops
  // out when a push finds it full.
  std::deque<std::string> gosub;

  // Lines for the shell after the terminal is given back.
  std::vector<std::string> farewell;
  bool quit = false;
};

// Menu name completion: menu directory, "*" for a missing name, ".MNU".
std::string CompleteMenuName(const Session& s, const std::string& name);
// Name and extension of a path ("TOP.MNU").
std::string NamePart(const std::string& path);

// Loads a menu file into the session. A file that cannot be read leaves
// everything as it was and gives its DOS error (2 when missing). When the
// file holds more than a save keeps (records past the 99th, an incomplete
// last record) the sysop is told and asked; NO leaves the menu unloaded
// (error -1).
int LoadMenu(Session& s, const std::string& path, bool askAboutDrops = true);
// Saves to the current name (asking for one for NONAME.MNU); false when
// cancelled or failed (reported).
bool SaveMenu(Session& s);
// Asks " Save Changes? " for a changed menu: false when the sysop pressed
// Esc or a save failed, so the caller must not go on.
bool OfferSave(Session& s);
// The empty menu of "New menu".
void NewMenu(Session& s);

// Reads VMCONFIG.BBS (defaults when missing or short) / writes it whole;
// a failed write is reported.
void LoadSetup(Session& s);
bool SaveSetup(Session& s);

// CONFIG.BBS from the current directory, else from VNTX.
void ReadConfigPaths(Session& s);

// Language choice: 0 chosen (directories set, now in the menu directory),
// 1 Esc, 2 the menu directory is missing (*missingDir names it; nothing
// changed).
int ChooseLanguage(Session& s, std::string* missingDir);

// Start-up after the screen is ready: false when the program must end.
bool StartUp(Session& s, const std::vector<std::string>& args);
// The end: banner lines for the shell, back to the system directory.
void Finish(Session& s);

// A message box that waits for a key.
void ShowMessage(const std::string& title, const std::string& text);
// A message naming the file and the DOS error.
void ReportFileError(const std::string& what, const std::string& path, int dosError);

}  // namespace vntx::menuedit
