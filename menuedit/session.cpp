/*
 * Moves the editor's state between disk and Session: menus and the setup are read and written as
 * record images, names are completed to host paths, and start-up and shutdown frame the run.
 * StartUp reads the configured paths first, ChooseLanguage then settles the directories, and the
 * setup and first menu follow, because name completion needs s.menuDir. LoadMenu builds a separate
 * table and hands it to the session once nothing can fail. Failures come back as DOS error codes
 * or are shown through ReportFileError.
 */
#include "session.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "console/dialogs.h"
#include "console/getkey.h"
#include "console/pickers.h"
#include "console/screenwriter.h"
#include "console/textutil.h"
#include "console/windows.h"
#include "namedialog.h"
#include "platform/doserror.h"
#include "platform/dospath.h"
#include "platform/env.h"
#include "platform/fileio.h"
#include "records/config.h"

namespace vntx::menuedit {
namespace {

// Enough of any LANGUAGE.CTL; a bigger file is not a language list.
constexpr std::size_t kMaxLanguageListBytes = 1 << 20;

struct Language {
  std::string name, textPath, menuPath;
};

// stat follows symbolic links, so a link to a plain file passes; directories, devices and names
// that cannot be examined do not.
bool IsRegularFile(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string InSystemDir(const Session& s, const std::string& name) {
  return MapDosPath(IsHostPath(name) ? name : JoinPath(s.systemDir, name));
}

// The default language file stands in when the list file is absent, not when the list is empty or
// cannot be opened. Names whose file is missing or whose header cannot be loaded are skipped, so
// the result may be empty; ChooseLanguage copes with that.
std::vector<Language> ReadLanguages(const Session& s) {
  std::vector<std::string> names;
  std::string ctl = InSystemDir(s, kLanguageListFile);
  if (IsRegularFile(ctl)) {
    if (auto f = File::TryOpen(ctl, OpenMode::kRead)) {
      std::string text(std::min<std::uint64_t>(f->Size(), kMaxLanguageListBytes), '\0');
      // Shrinks the buffer to the bytes really read, so a short read leaves no trailing zero bytes
      // for the parser.
      text.resize(f->ReadSomeAt(0, text.data(), text.size()));
      names = ParseLanguageList(text);
    }
  } else {
    names.push_back(kDefaultLanguageFile);
  }
  std::vector<Language> out;
  for (const auto& n : names) {
    std::string path = InSystemDir(s, n);
    if (!IsRegularFile(path)) continue;
    LanguageHeaderStart h;
    if (LoadSingleRecord(path, h) != LoadResult::kOk) continue;
    out.push_back({h.LanguageName().substr(0, kLanguageNameShown), h.LangTextPath(),
                   h.LangMenuPath()});
  }
  return out;
}

// A directory text from a language or CONFIG.BBS as a host directory; an
// empty text stays empty.
std::string DirOf(const std::string& text) { return text.empty() ? std::string() : NormaliseDir(text); }

}  // namespace

const char* BannerLine1() { return "VNTXMENU  Vantorix menu editor  version 1.0"; }
const char* BannerLine2() { return "Copyright (c) Vantorix developers"; }

std::string NamePart(const std::string& path) { return BaseName(path); }

// "MAIN" becomes menuDir + "MAIN.MNU" and an empty name "*.MNU". A name with wildcards is a
// pattern for the file picker, so it is returned without looking for a matching file.
std::string CompleteMenuName(const Session& s, const std::string& name) {
  PathParts p = SplitPath(name);
  std::string dir = p.dir.empty() ? s.menuDir : NormaliseDir(p.dir);
  std::string base = (p.name.empty() ? "*" : p.name) + (p.ext.empty() ? ".MNU" : p.ext);
  if (base.find_first_of("*?") != std::string::npos) return dir + base;
  return JoinPath(dir, MatchNameInDir(dir, base));
}

void ShowMessage(const std::string& title, const std::string& text) {
  std::string t = text.substr(0, 74);
  // The text is cut to 74 characters, so the box is 28 to 78 columns wide and fits the 80-column
  // screen. A 10-character text gives width 28 and left edge (80 - 28) / 2 + 1 = 27.
  int width = std::max(static_cast<int>(t.size()), 24) + 4;
  int left = (80 - width) / 2 + 1;
  HideCursor();
  OpenWindow(left, 10, left + width - 1, 13, title, 0x4F, 0x4E);
  TheScreen().SetTextAttr(0x4F);
  TheScreen().ClrScr();
  WriteAt(left + 2, 11, 0x4F, t);
  WriteAt(left + 2, 12, 0x4E, "Press any key");
  GetKey();
  CloseWindow();
}

void ReportFileError(const std::string& what, const std::string& path, int dosError) {
  ShowMessage(" " + what + " ", NamePart(path) + ": " + std::string(DosErrorText(dosError)) +
                                    " (" + std::to_string(dosError) + ")");
}

// The cursor in the session is not adjusted to the new line count; callers clamp it afterwards, as
// GotoMenu and KeepCursorShown do.
int LoadMenu(Session& s, const std::string& path, bool askAboutDrops) {
  if (!IsRegularFile(path)) return FileExists(path) ? dos::kAccessDenied : dos::kFileNotFound;
  int err = 0;
  auto f = File::TryOpen(path, OpenMode::kRead, &err);
  if (!f) return err;
  std::string bytes;
  try {
    // Only what a menu can hold is read; the size tells the rest.
    std::uint64_t size = f->Size();
    std::uint64_t keep = std::min<std::uint64_t>(size, kMaxMenuRecords * kMenuRecordSize);
    bytes.resize(keep);
    bytes.resize(f->ReadSomeAt(0, bytes.data(), keep));
    MenuTable t;
    MenuFileInfo info = ParseMenuFile(bytes, t);
    // Replaces the parser's figure, since the parser saw the capped bytes and not the whole file.
    // With a limit of 99, a file of 103 whole records gives 103 - 99 = 4 dropped.
    info.droppedRecords = static_cast<int>(size / kMenuRecordSize) - std::min<int>(static_cast<int>(size / kMenuRecordSize), kMaxMenuRecords);
    info.trailingBytes = static_cast<int>(size % kMenuRecordSize);
    if (askAboutDrops && (info.droppedRecords > 0 || info.trailingBytes > 0)) {
      std::string what = info.droppedRecords > 0
                             ? std::to_string(info.droppedRecords) + " records past line 98"
                             : std::to_string(info.trailingBytes) + " bytes of a broken record";
      ShowMessage(" " + NamePart(path) + " ", "A save would drop " + what + ".");
      // Esc counts as a refusal like No. The -1 lies outside the DOS errors, so callers that
      // report positive codes stay silent about it.
      if (AskYesNo(" Load anyway? ") != 1) return -1;
    }
    s.menu = t;
  } catch (const DosError& e) {
    return e.code();
  }
  s.menuName = path;
  s.changed = false;
  return 0;
}

// The NONAME.MNU test ignores case. A newly entered name is kept in the session before the write,
// so a retry after a failed write uses it without asking again.
bool SaveMenu(Session& s) {
  if (s.menuName.empty()) s.menuName = JoinPath(s.menuDir, "NONAME.MNU");
  if (UpperNational(NamePart(s.menuName)) == "NONAME.MNU") {
    std::string n = AskFileName(" Enter new name ", "", s.menuDir + ".MNU", false);
    if (n.empty()) return false;
    s.menuName = CompleteMenuName(s, n);
  }
  // Serializing works on a copy that replaces the session's table after a successful write; a
  // failed save leaves the table in memory as it was.
  MenuTable copy = s.menu;
  std::vector<std::uint8_t> bytes = SerializeMenu(copy);
  try {
    ReplaceFileAtomically(s.menuName, bytes.data(), bytes.size());
  } catch (const DosError& e) {
    ReportFileError("Menu not saved", s.menuName, e.code());
    return false;
  }
  s.menu = copy;
  s.changed = false;
  return true;
}

// AskYesNo gives 0 for Esc and 1 for Yes. A No returns true with s.changed still set, leaving the
// flag to the load or save that follows.
bool OfferSave(Session& s) {
  if (!s.changed) return true;
  int a = AskYesNo(" Save Changes? ");
  if (a == 0) return false;
  if (a == 1) return SaveMenu(s);
  return true;
}

// The NONAME.MNU name makes the first save ask for a real one, and the cleared flag lets an
// untouched new menu be left without a question.
void NewMenu(Session& s) {
  s.menu.Clear();
  s.menu.header.SetPrompt(s.setup.DefaultPrompt());
  s.menu.header.SetPromptFore(7);
  s.menu.header.SetHighlightFore(7);
  s.row = s.col = s.firstRow = 1;
  s.menuName = JoinPath(s.menuDir, "NONAME.MNU");
  s.changed = false;
}

void LoadSetup(Session& s) {
  // Reading into a local record keeps a failed load from leaving a partly filled setup in the
  // session.
  MenuEditorSetup m;
  if (LoadSingleRecord(InSystemDir(s, kMenuEditorSetupFile), m) == LoadResult::kOk) s.setup = m;
  else s.setup = MenuEditorSetup::Defaults();
}

bool SaveSetup(Session& s) {
  std::string path = InSystemDir(s, kMenuEditorSetupFile);
  try {
    ReplaceFileAtomically(path, s.setup.raw.data(), s.setup.raw.size());
  } catch (const DosError& e) {
    ReportFileError("Setup not saved", path, e.code());
    return false;
  }
  return true;
}

// The variable is consulted when the current directory gives no usable record; if both fail, the
// paths stay as they were. It has to run before ChooseLanguage, which changes the current
// directory.
void ReadConfigPaths(Session& s) {
  MainConfig c;
  bool ok = LoadSingleRecord(MapDosPath(JoinPath(CurrentDirectory(), kConfigFile)), c) == LoadResult::kOk;
  if (!ok) {
    std::string v = GetEnv("VNTX");
    if (!v.empty()) ok = LoadSingleRecord(MapDosPath(JoinPath(NormaliseDir(v), kConfigFile)), c) == LoadResult::kOk;
  }
  if (ok) {
    s.configMenuPath = c.MenuPath();
    s.configTextPath = c.TextPath();
  }
}

// No language at all leaves `chosen` empty and falls through to the configured paths; a single one
// is taken without showing the list.
int ChooseLanguage(Session& s, std::string* missingDir) {
  std::vector<Language> langs = ReadLanguages(s);
  Language chosen;
  if (langs.size() == 1) {
    chosen = langs[0];
  } else if (langs.size() > 1) {
    int n = static_cast<int>(langs.size());
    int item = PickList(9, 5, 71, std::min(n + 6, 15), 1, n, " Select language ",
                        [&](int i) { return " " + langs[static_cast<std::size_t>(i - 1)].name; });
    if (PickCancelled || item < 1) return 1;
    chosen = langs[static_cast<std::size_t>(item - 1)];
  }
  // Menu and text directory are settled separately, so a language may supply one while CONFIG.BBS
  // supplies the other.
  std::string menuDir = DirOf(chosen.menuPath), textDir = DirOf(chosen.textPath);
  if (menuDir.empty()) menuDir = DirOf(s.configMenuPath);
  if (textDir.empty()) textDir = DirOf(s.configTextPath);
  // Nothing configured anywhere: the system directory, not the root.
  if (menuDir.empty()) menuDir = s.systemDir;
  if (textDir.empty()) textDir = s.systemDir;
  // The chdir doubles as the test that the directory exists, and comes before the assignments so
  // that a failure leaves the session's directories alone.
  if (::chdir(menuDir.c_str()) != 0) {
    if (missingDir) *missingDir = menuDir;
    return 2;
  }
  s.menuDir = menuDir;
  s.textDir = textDir;
  return 0;
}

bool StartUp(Session& s, const std::vector<std::string>& args) {
  Screen& scr = TheScreen();
  scr.SetTextAttr(0x07);
  scr.ClrScr();
  WriteAt(1, 25, 0x70, PadRight(BannerLine1(), ' ', 80));
  HideCursor();
  ReadConfigPaths(s);
  std::string missing;
  int r = ChooseLanguage(s, &missing);
  if (r == 1) return false;
  if (r == 2) {
    s.farewell.push_back("Directory " + missing + " not found!");
    return false;
  }
  LoadSetup(s);
  bool loaded = false;
  if (!args.empty() && !args[0].empty()) {
    std::string name = CompleteMenuName(s, args[0]);
    if (IsRegularFile(name)) loaded = LoadMenu(s, name) == 0;
  }
  // A failure here does not stop start-up: the table opens with an empty menu name, which SaveMenu
  // turns into NONAME.MNU and asks about.
  if (!loaded) LoadMenu(s, CompleteMenuName(s, "TOP"));
  return true;
}

void Finish(Session& s) {
  CloseAllWindows();
  Screen& scr = TheScreen();
  // The full window comes back first because ClrScr and GotoXY work within the active window.
  scr.Window(1, 1, 80, scr.Rows());
  scr.SetTextAttr(0x07);
  scr.ClrScr();
  WriteAt(1, 1, 0x0D, BannerLine1());
  WriteAt(1, 2, 0x0D, BannerLine2());
  scr.GotoXY(1, 3);
  SetCursorShape(NormalCursor());
  if (::chdir(s.systemDir.c_str()) != 0) {
    // Nothing to do: the process ends right after.
  }
  // Goes in front, so a message StartUp left, such as a missing directory, follows the banner.
  s.farewell.insert(s.farewell.begin(), {BannerLine1(), BannerLine2()});
}

}  // namespace vntx::menuedit
