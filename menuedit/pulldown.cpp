// The pull-down bar over the command table and the dialogs of its items.
#include <sys/stat.h>

#include <cstdio>

#include "console/dialogs.h"
#include "console/fields.h"
#include "console/getkey.h"
#include "console/menubar.h"
#include "console/screenwriter.h"
#include "console/textutil.h"
#include "console/windows.h"
#include "namedialog.h"
#include "platform/doserror.h"
#include "platform/fileio.h"
#include "screens.h"

namespace vntx::menuedit {
namespace {

// The numbers PullDownBar hands back from Choose and Act switches on. 0 must stay free, as
// RunPullDown takes it for leaving the bar.
enum Item {
  kLoad = 2, kSave, kNew, kWriteTo, kRename, kCopy, kLanguage, kDosShell, kExit,
  kEditText = 12, kSimulate, kClearText, kViewText, kRunEditor,
  kEditMenu = 18, kTextDump, kMenuDump,
  kEditPrompt = 22, kPromptColours, kSetup
};

// Bytes copied at a time.
constexpr std::size_t kCopyBlock = 2048;

// A heading with a submenu carries 0; Setup has none and so carries its item number itself. Hot
// letters must differ within one submenu, hence 'a' for Language beside 'L' for Load menu.
std::vector<MenuItem> BarEntries() {
  return {
      {" File ", 'F', 0,
       {{"Load menu", 'L', kLoad}, {"Save menu", 'S', kSave}, {"New menu", 'N', kNew},
        {"Write to", 'W', kWriteTo}, {"Rename", 'R', kRename}, {"Copy", 'C', kCopy},
        {"Language", 'a', kLanguage}, {"Dos shell", 'D', kDosShell},
        {"Exit to dos", 'E', kExit}}},
      {" Text ", 'T', 0,
       {{"Edit text", 'E', kEditText}, {"Simulate text", 'S', kSimulate},
        {"Clear text", 'C', kClearText}, {"View text", 'V', kViewText},
        {"Run editor", 'R', kRunEditor}}},
      {" Commands ", 'C', 0,
       {{"Edit menu", 'E', kEditMenu}, {"Text dump\xF8", 'T', kTextDump},
        {"Menu dump\xF8", 'M', kMenuDump}}},
      {" Prompt ", 'P', 0,
       {{"Edit prompt", 'E', kEditPrompt}, {"Change colors", 'C', kPromptColours}}},
      {" Setup ", 'S', kSetup},
  };
}

MenuColours BarColours() { return MenuColours{0x0E, 0x2E, 0x03, 0x1E, 0x0B, 0x0E, 0}; }

bool IsRegular(const std::string& p) {
  struct stat st {};
  return ::stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Compares device and inode, so two spellings or links of one file count as the same. If either
// file is missing the answer is false, which lets a new target through.
bool SameFile(const std::string& a, const std::string& b) {
  struct stat sa {}, sb {};
  return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
         sa.st_ino == sb.st_ino;
}

// Source and target of Rename and Copy; empty when the sysop backed out.
bool AskSourceAndTarget(Session& s, const char* title, std::string* from, std::string* to) {
  *from = AskFileName(title, "", s.menuDir + "*.MNU", true);
  if (from->empty()) return false;
  // The default has a directory and extension but no name: typing NEW gives NEW.MNU in the menu
  // directory, while leaving the name out counts as backing out.
  std::string n = AskFileName(" Enter new name ", "", s.menuDir + ".MNU", false);
  if (n.empty()) return false;
  *to = CompleteMenuName(s, n);
  return true;
}

void RenameItem(Session& s) {
  std::string from, to;
  if (!AskSourceAndTarget(s, " Select file to rename ", &from, &to)) return;
  if (FileExists(to)) {
    // DOS refuses to rename onto an existing file; so do we.
    ShowMessage(" Not renamed ", NamePart(to) + " exists already.");
    return;
  }
  try {
    RenameFile(from, to);
  } catch (const DosError& e) {
    ReportFileError("Not renamed", from, e.code());
    return;
  }
  // When the loaded menu itself was renamed, the session must follow, or it would go on naming a
  // file that is gone.
  if (from == s.menuName) s.menuName = to;
}

void CopyItem(Session& s) {
  std::string from, to;
  if (!AskSourceAndTarget(s, " Select file to copy ", &from, &to)) return;
  // The string comparison also catches equal names of a file that does not exist, where SameFile
  // says false.
  if (from == to || SameFile(from, to)) {
    ShowMessage(" Not copied ", "A file cannot be copied onto itself.");
    return;
  }
  if (!IsRegular(from)) {
    ReportFileError("Not copied", from, dos::kFileNotFound);
    return;
  }
  try {
    File in = File::Open(from, OpenMode::kRead);
    // The whole source is read before the target is touched, so a read error leaves an existing
    // target as it was.
    std::vector<std::uint8_t> all;
    std::uint8_t buf[kCopyBlock];
    for (std::uint64_t at = 0;;) {
      std::size_t got = in.ReadSomeAt(at, buf, sizeof buf);
      if (got == 0) break;
      all.insert(all.end(), buf, buf + got);
      at += got;
    }
    ReplaceFileAtomically(to, all.data(), all.size());
  } catch (const DosError& e) {
    // The error may name its own file; if it does not, the target is reported.
    ReportFileError("Not copied", e.file().empty() ? to : e.file(), e.code());
  }
}

void EditPrompt(Session& s) {
  FieldStyleRec saved = FieldStyle;
  FieldStyle.EditAttr = FieldStyle.DoneAttr = FieldStyle.MarkerAttr = 0x70;
  OpenWindow(5, 6, 75, 8, " Enter new prompt ", 0x70, 0x70);
  TheScreen().SetTextAttr(0x70);
  TheScreen().ClrScr();
  std::string p = EditLine(2, 1, static_cast<int>(kMenuTextMax), 67, s.menu.header.Prompt());
  s.menu.header.SetPrompt(p);
  s.changed = true;
  CloseWindow();
  FieldStyle = saved;
  HideCursor();
}

void PromptColours(Session& s) {
  std::uint8_t a = s.menu.header.PromptAttr();
  PickColour(25, 7, a, " Prompt Color ");
  // This comparison has to come before the setters, which change the value it compares with.
  if (a != s.menu.header.PromptAttr()) s.changed = true;
  // The low four bits are the foreground, the next three the background: 1Eh gives 0Eh and 1. Bit
  // 7 is not passed on.
  s.menu.header.SetPromptFore(a & 0x0F);
  s.menu.header.SetPromptBack((a >> 4) & 0x07);
}

void ChangeLanguage(Session& s) {
  std::string missing;
  // Both directories are kept because ChooseLanguage may have changed them by the time it returns
  // 2 for a missing one.
  std::string oldMenu = s.menuDir, oldText = s.textDir;
  int r = ChooseLanguage(s, &missing);
  if (r == 2) {
    ShowMessage(" Language ", "Directory " + missing + " not found!");
    s.menuDir = oldMenu;
    s.textDir = oldText;
  }
}

// Carries out one item; false when the program is to end.
void Act(Session& s, int item) {
  // Exit reports through s.quit, which RunPullDown checks after each item. Backing out of a dialog
  // simply returns.
  switch (item) {
    case kLoad: {
      // Has to come before the load, which replaces the menu in memory; a refusal leaves
      // everything as it is.
      if (!OfferSave(s)) return;
      std::string p = AskFileName(" Select file to load ", "", s.menuDir + "*.MNU", true);
      if (p.empty()) return;
      int err = LoadMenu(s, p);
      if (err > 0) ReportFileError("Menu not loaded", p, err);
      // The new menu may be shorter: row 12 in a menu of 5 lines becomes 5, and an empty menu
      // still gets row 1. The first row shown is then kept from lying below the cursor row.
      s.row = std::clamp(s.row, 1, std::max(1, s.menu.lineCount));
      s.firstRow = std::min(s.firstRow, s.row);
      break;
    }
    case kSave: SaveMenu(s); break;
    case kNew:
      if (!OfferSave(s)) return;
      NewMenu(s);
      break;
    case kWriteTo: {
      std::string n = AskFileName(" Enter new name ", "", "", false);
      if (n.empty()) return;
      // The session takes the new name before saving and gets the old one back if the save fails.
      std::string old = s.menuName;
      s.menuName = CompleteMenuName(s, n);
      if (!SaveMenu(s)) s.menuName = old;
      break;
    }
    case kRename: RenameItem(s); break;
    case kCopy: CopyItem(s); break;
    case kLanguage: ChangeLanguage(s); break;
    case kDosShell: RunShell(s, false); break;
    case kExit:
      if (!OfferSave(s)) return;
      s.quit = true;
      break;
    case kEditText: RunTextEditor(s); break;
    case kSimulate: RunSimulation(s); break;
    case kClearText:
      if (AskYesNo(" Clear text? ") == 1) {
        s.menu.textCount = 0;
        s.changed = true;
      }
      break;
    case kViewText: ViewTextItem(s); break;
    case kRunEditor: RunEditorItem(s); break;
    case kEditPrompt: EditPrompt(s); break;
    case kPromptColours: PromptColours(s); break;
    case kSetup: EditSetup(s); break;
    default: break;  // the dump items do nothing
  }
}

}  // namespace

void RunPullDown(Session& s) {
  PullDownBar bar(BarEntries(), BarColours());
  // The help indicator gives way to the frame while the bar is open.
  WriteAt(62, 24, 0x03, std::string(16, '\xC4'));
  bar.Open();
  for (;;) {
    int item = bar.Choose();
    // Edit menu needs no action of its own: leaving the bar returns to the command table.
    if (item == 0 || item == kEditMenu) break;
    std::string nameBefore = s.menuName;
    // The bar closes before the cells are copied, so the copy holds the plain screen without an
    // open menu.
    bar.Close();
    auto saved = TheScreen().Cells();
    Act(s, item);
    // The bar is already closed here, so there is nothing left to undo.
    if (s.quit) return;
    // Items that can change the menu or its text need a fresh table; after the others the saved
    // cells are enough.
    if (s.menuName != nameBefore || item == kEditText || item == kSimulate ||
        item == kViewText || item == kNew || item == kClearText || item == kLoad) {
      DrawCommandTable(s);
    } else {
      TheScreen().WriteCells(1, 1, saved);
    }
    // Either way of restoring the screen can bring the help indicator back, so the frame is drawn
    // over it again before the bar opens.
    WriteAt(62, 24, 0x03, std::string(16, '\xC4'));
    bar.Open();
  }
  bar.Close();
}

void EditSetup(Session& s) {
  FieldStyleRec saved = FieldStyle;
  FieldStyle.EditAttr = 0x0E;
  FieldStyle.DoneAttr = 0x70;
  FieldStyle.MarkerAttr = 0x0E;
  FieldStyle.ExitMask = 7;
  OpenWindow(9, 7, 71, 12, " Setup ", 0x70, 0x70);
  TheScreen().SetTextAttr(0x70);
  TheScreen().ClrScr();
  // Back to full-screen coordinates: the fields below use screen rows 8 to 11, not positions
  // inside the frame.
  TheScreen().Window(1, 1, 80, 25);
  const char* labels[4] = {" Ansi editor    : ", " Ascii editor    : ", " Default prompt  : ",
                           " Use A-Z keys    : "};
  auto value = [&](int i) -> std::string {
    switch (i) {
      case 0: return s.setup.AnsiEditor();
      case 1: return s.setup.AsciiEditor();
      case 2: return s.setup.DefaultPrompt();
      default: return s.setup.UseAzKeys() ? "Yes" : "No";
    }
  };
  for (int i = 0; i < 4; ++i) {
    // 61 columns fill the frame's inside exactly, columns 10 to 70.
    WriteAt(10, 8 + i, 0x70, PadRight(labels[i], ' ', 61));
    WriteAt(29, 8 + i, 0x70, value(i).substr(0, 40));
  }
  int field = 0;
  for (;;) {
    int row = 8 + field;
    // Each value goes into s.setup as soon as its field is left, so the next pass starts from the
    // edited text.
    if (field == 0) s.setup.SetAnsiEditor(EditLine(29, row, 79, 40, s.setup.AnsiEditor()));
    else if (field == 1) s.setup.SetAsciiEditor(EditLine(29, row, 79, 40, s.setup.AsciiEditor()));
    else if (field == 2) s.setup.SetDefaultPrompt(EditLine(29, row, 75, 40, s.setup.DefaultPrompt()));
    else s.setup.SetUseAzKeys(EditYesNo(29, row, s.setup.UseAzKeys()));
    if (FieldExit == 1) break;
    // Exit code 2 goes up and the others go down, both wrapping: from field 0, (0 + 3) % 4 is 3,
    // and from field 3, (3 + 1) % 4 is 0.
    field = FieldExit == 2 ? (field + 3) % 4 : (field + 1) % 4;
  }
  FieldStyle = saved;
  FieldStyle.ExitMask = 3;
  SaveSetup(s);
  CloseWindow();
  HideCursor();
}

}  // namespace vntx::menuedit
