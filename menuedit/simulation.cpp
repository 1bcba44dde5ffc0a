// What a caller of a given level and flags sees of the menu, with the
// goto, gosub, display and log-out commands acted out.
#include <algorithm>
#include <cctype>
#include <cstdio>

#include "console/fields.h"
#include "console/getkey.h"
#include "console/pickers.h"
#include "console/screenwriter.h"
#include "console/textutil.h"
#include "console/windows.h"
#include "fileview.h"
#include "namedialog.h"
#include "platform/doserror.h"
#include "platform/dospath.h"
#include "screens.h"

namespace vntx::menuedit {
namespace {

// Sample texts for the characters the BBS fills in.
constexpr const char* kAtText = "Vantorix files";
constexpr const char* kGraveText = "VANTORIX";
constexpr const char* kTildeText = "60";

// Command numbers as stored in a menu line. kHotkeysDisplay is acted on while the menu is drawn,
// the others when a key is pressed; numbers not named here do nothing in the simulation.
enum Cmd {
  kGoto = 1, kGosub = 2, kReturn = 3, kClearGoto = 4, kDisplay = 5, kLogOut = 9,
  kFullPathDisplay = 39, kHotkeysDisplay = 40, kDisplayWait = 45, kChangeLanguage = 77
};

// The edits go straight into the session, so Esc cancels the simulation but does not bring back
// the earlier security and flags. FieldExit 0 accepts, 1 is Esc, and other values move to the
// other field.
bool AskSimulatedUser(Session& s) {
  FieldStyleRec saved = FieldStyle;
  FieldStyle = FieldStyleRec{0x70, 0x70, 0x70, saved.InsertMode, 7};
  OpenWindow(4, 3, 66, 5, " Enter security & flags ", 0x70, 0x70);
  TheScreen().Window(1, 1, 80, 25);
  std::string line = " Security: ";
  char num[8];
  std::snprintf(num, sizeof num, "%5d", static_cast<int>(s.simSecurity));
  line += num;
  line += "  Flags: ";
  for (int i = 0; i < 4; ++i) line += FlagByteText(s.simFlags[i]) + " ";
  WriteAt(5, 4, 0x70, PadRight(line, ' ', 61));
  int field = 0;
  bool esc = false;
  for (;;) {
    if (field == 0) s.simSecurity = EditNumber(0, 32500, s.simSecurity, 16, 4);
    else EditFlagSets(30, 4, s.simFlags);
    if (FieldExit == 0) break;
    if (FieldExit == 1) {
      esc = true;
      break;
    }
    // Switches between 0, the security number, and 1, the four flag sets.
    field = 1 - field;
  }
  CloseWindow();
  // Puts back the style the table's own fields use, since FieldStyle is shared by the editing
  // routines.
  FieldStyle = saved;
  FieldStyle.ExitMask = 3;
  return !esc;
}

// Highlighting starts switched off in each call, so an unpaired '^' does not colour the next line.
// "^M^ain" writes "M" in `high` and "ain" in `own`. A ';' is swallowed in a menu line but printed
// in the prompt.
void WriteCoded(Screen& scr, const std::string& text, std::uint8_t own, std::uint8_t high,
                bool prompt) {
  bool lit = false;
  scr.SetTextAttr(own);
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == 0x06 || c == 0x0B) {
      scr.Write("??");
      // The code takes two characters, so the one after it is skipped too; at the end of the text
      // the loop simply stops.
      ++i;
    } else if (c == ';' && !prompt) {
    } else if (c == '@') {
      scr.Write(kAtText);
    } else if (c == '`') {
      scr.Write(kGraveText);
    } else if (c == '~') {
      scr.Write(kTildeText);
    } else if (c == '^') {
      lit = !lit;
      scr.SetTextAttr(lit ? high : own);
    } else {
      scr.Write(std::string_view(&c, 1));
    }
  }
}

// "  MAIN 2" gives "MAIN". Empty or blank data gives an empty name, which GotoMenu refuses.
std::string FirstWord(const std::string& data) {
  auto b = data.find_first_not_of(' ');
  if (b == std::string::npos) return {};
  auto e = data.find(' ', b);
  return data.substr(b, e == std::string::npos ? std::string::npos : e - b);
}

// The base name without extension, as the gosub stack keeps it.
std::string StackName(const std::string& path) { return SplitPath(BaseName(path)).name; }

// True means a new menu is in the session and the screen needs redrawing. A load the sysop
// declined returns -1 and is not reported as an error.
bool GotoMenu(Session& s, const std::string& name) {
  if (name.empty()) return false;
  if (s.changed) {
    if (!OfferSave(s)) return false;
  }
  std::string path = CompleteMenuName(s, name);
  int err = LoadMenu(s, path);
  if (err > 0) ReportFileError("Menu not loaded", path, err);
  // The new menu may be shorter than the old one; lineCount + 1 stays allowed because it is the
  // table's empty row for appending.
  s.row = std::clamp(s.row, 1, s.menu.lineCount + 1);
  return err == 0;
}

}  // namespace

bool ViewDisplayFile(Session& s, const std::string& nameIn) {
  std::string name = nameIn;
  while (!name.empty() && name.back() == ' ') name.pop_back();
  if (name.empty()) return false;
  PathParts p = SplitPath(name);
  std::string dir = p.dir.empty() ? s.textDir : NormaliseDir(p.dir);
  std::string ext = p.ext.empty() ? ".ANS" : p.ext;
  auto show = [&](const std::string& e) {
    std::string path = JoinPath(dir, MatchNameInDir(dir, p.name + e));
    try {
      return ShowDisplayFile(path, TheScreen(), [] { GetKey(); });
    } catch (const DosError& err) {
      ReportFileError("File not shown", path, err.code());
      // The error has been reported, so true stops the caller from trying ".ASC" as well.
      return true;
    }
  };
  if (show(ext)) return true;
  // The fallback covers a missing extension and an explicit ".ANS" in either case; a name with
  // another extension is tried once.
  if (UpperNational(ext) == ".ANS") return show(".ASC");
  return false;
}

namespace {

void DrawSimulatedMenu(Session& s) {
  Screen& scr = TheScreen();
  scr.Window(1, 1, 80, 25);
  SetCursorShape(NormalCursor());
  scr.SetTextAttr(0x07);
  scr.ClrScr();
  const MenuTable& t = s.menu;
  std::uint8_t high = t.header.HighlightAttr();
  for (int n = 1; n <= t.lineCount; ++n) {
    const MenuLine& l = t.Line(n);
    FlagSets f = l.Flags();
    bool flagsOk = true;
    // A line needs every flag bit it names. Required 0x05 against a caller's 0x04 leaves 0x05 &
    // ~0x04 = 0x01, so the line is hidden.
    for (int i = 0; i < 4; ++i) flagsOk = flagsOk && (f.sets[i] & ~s.simFlags[i]) == 0;
    if (!flagsOk || l.Security() > s.simSecurity) continue;
    // Automatic lines show no text of their own. This test precedes the textCount one, so a
    // display command works even on a line beyond the last text.
    if (l.Key() == kAutomaticKey) {
      if (l.Command() == kHotkeysDisplay) ViewDisplayFile(s, l.Data());
      continue;
    }
    std::string text = l.Text();
    if (n > t.textCount || text == ";") continue;
    WriteCoded(scr, text, l.TextAttr(), high, false);
    // A closing ';' joins the next line to this one: "Files;" followed by "Mail" comes out as
    // "FilesMail".
    if (text.empty() || text.back() != ';') scr.Write("\r\n");
  }
  scr.SetTextAttr(0x07);
  scr.Write("\r\n");
  // Both colours are the prompt's own, so '^' is removed from the prompt without changing its
  // colour.
  WriteCoded(scr, t.header.Prompt(), t.header.PromptAttr(), t.header.PromptAttr(), true);
  scr.SetTextAttr(0x07);
}

}  // namespace

// Both sides are upper-cased, so 'g' triggers a line with key 'G'. Results are gathered in
// `redraw`, and later hits still run after an earlier one has loaded a menu, except after a
// log-out.
bool SimulateKey(Session& s, int k, int commandLimit, bool* loggedOut) {
  bool redraw = false;
  int up = std::toupper(k & 0xFF);
  // Commands act in line order; a loaded menu changes the lines, so the
  // matching lines are taken first.
  std::vector<MenuLine> hits;
  for (int n = 1; n <= s.menu.lineCount; ++n) {
    const MenuLine& l = s.menu.Line(n);
    if (std::toupper(l.Key()) == up && l.Command() < commandLimit) hits.push_back(l);
  }
  for (const MenuLine& l : hits) {
    std::string data = l.Data();
    switch (l.Command()) {
      case kGoto:
        redraw |= GotoMenu(s, FirstWord(data));
        break;
      case kGosub: {
        // Taken before GotoMenu, which replaces s.menuName with the target.
        std::string current = StackName(s.menuName);
        std::string target = FirstWord(data);
        if (target.empty() || (s.changed && !OfferSave(s))) break;
        if (static_cast<int>(s.gosub.size()) >= kGosubDepth) s.gosub.pop_front();
        s.gosub.push_back(current);
        redraw |= GotoMenu(s, target);
        break;
      }
      case kReturn: {
        std::int32_t n = 0;
        // Missing, unreadable or non-positive data means one level. With A, B, C stacked and n =
        // 2, C is dropped, B is loaded and A stays; if n exceeds the depth, the stack is emptied
        // and TOP is loaded.
        if (!ParseInt32(data, &n) || n <= 0) n = 1;
        // Asked before the stack is touched, so backing out keeps the return path.
        if (s.changed && !OfferSave(s)) break;
        std::string target;
        if (static_cast<std::int32_t>(s.gosub.size()) < n) {
          s.gosub.clear();
          target = "TOP";
        } else {
          for (int i = 1; i < n; ++i) s.gosub.pop_back();
          target = s.gosub.back();
          s.gosub.pop_back();
        }
        redraw |= GotoMenu(s, target);
        break;
      }
      case kClearGoto:
        if (s.changed && !OfferSave(s)) break;
        s.gosub.clear();
        redraw |= GotoMenu(s, FirstWord(data));
        break;
      case kDisplay:
      case kFullPathDisplay:
        TheScreen().SetTextAttr(0x07);
        TheScreen().ClrScr();
        ViewDisplayFile(s, data);
        redraw = true;
        break;
      case kDisplayWait:
        TheScreen().SetTextAttr(0x07);
        TheScreen().ClrScr();
        ViewDisplayFile(s, data);
        TheScreen().SetTextAttr(0x07);
        TheScreen().Write("Press <ENTER> to continue : ");
        GetKey();
        redraw = true;
        break;
      case kLogOut:
        if (loggedOut) *loggedOut = true;
        // Leaves at once, so hits on later lines are not carried out.
        return redraw;
      case kChangeLanguage: {
        std::string missing, oldMenu = s.menuDir, oldText = s.textDir;
        // A new language changes the directories; the loaded menu and its full path stay until the
        // next goto.
        if (ChooseLanguage(s, &missing) == 2) {
          ShowMessage(" Language ", "Directory " + missing + " not found!");
          s.menuDir = oldMenu;
          s.textDir = oldText;
        }
        redraw = true;
        break;
      }
      default:
        break;
    }
  }
  return redraw;
}

// The screen and window are saved before the dialog opens. On a normal end the table is drawn
// again over the restored cells, because a simulated goto may have loaded another menu.
void RunSimulation(Session& s) {
  auto saved = TheScreen().Cells();
  TextWindowState win = TheScreen().TextWindow();
  if (!AskSimulatedUser(s)) {
    HideCursor();
    return;
  }
  DrawSimulatedMenu(s);
  for (;;) {
    KeyCode k = GetKey();
    int c = IsExtendedKey(k) ? (k >> 8) : (k & 0xFF);
    if (c == key::kEnter || c == key::kEsc) break;
    bool out = false;
    // Commands are stored in a byte, so a limit of 256 lets them all through.
    bool redraw = SimulateKey(s, c, 256, &out);
    if (out) break;
    if (redraw) DrawSimulatedMenu(s);
  }
  TheScreen().SetTextWindow(win);
  TheScreen().WriteCells(1, 1, saved);
  HideCursor();
  DrawCommandTable(s);
}

void ViewTextItem(Session& s) {
  // A setting shared by the file pickers, switched on for this one dialog so that .ANS and .ASC
  // files can be told apart.
  PickFileOptions.showExtensions = true;
  std::string p = AskFileName(" Select file to view ", "", s.textDir + "*.A??", true);
  PickFileOptions.showExtensions = false;
  if (p.empty()) return;
  Screen& scr = TheScreen();
  scr.Window(1, 1, 80, 25);
  scr.SetTextAttr(0x07);
  scr.ClrScr();
  SetCursorShape(NormalCursor());
  try {
    ShowDisplayFile(p, scr, [] { GetKey(); });
  } catch (const DosError& e) {
    ReportFileError("File not shown", p, e.code());
    return;
  }
  // Holds the end of the file on the screen until a key is pressed.
  GetKey();
  HideCursor();
}

}  // namespace vntx::menuedit
