// The two help screens.
#include <utility>
#include <vector>

#include "console/getkey.h"
#include "console/screenwriter.h"
#include "console/windows.h"
#include "screens.h"

namespace vntx::menuedit {
namespace {

// One line of a help screen: two key and text pairs side by side.
struct HelpRow {
  const char* key1;
  const char* text1;
  const char* key2;
  const char* text2;
};

const HelpRow kMenuHelp[] = {
    {"ALT-J", "Jump to dos", "ESC", "Pulldown menus"},
    {"ALT-X", "Edit to dos", "DEL", "Delete current field"},
    {"ALT-S", "Simulate menu", "INS", "Insert one field"},
    {"ALT-M", "Edit menutype", "END", "Last field"},
    {"ALT-D", "Edit data field", "HOME", "First field"},
    {"ALT-K", "Edit key field", "PGDN", "One screen down"},
    {"ALT-L", "Edit seclvl field", "PGUP", "One screen up"},
    {"ALT-F", "Edit flags field", "ENTER", "Edit current field"},
    {"ALT-T", "Edit text", "ALT-0", "This help (also ALT-F10)"},
};

// The last row has no second pair; its empty strings draw nothing, whereas a null pointer has a
// meaning only in the tail list.
const HelpRow kTextHelp[] = {
    {"CTRL-LEFT", "Move one word back", "HOME", "Move to first column"},
    {"CTRL-RIGHT", "Move one word forward", "END", "Move to last column"},
    {"CTRL-PGUP", "Move to first line", "PGUP", "Move to one screen up"},
    {"CTRL-PGDN", "Move to last line", "PGDN", "Move to one screen down"},
    {"CTRL-Y", "Delete current line", "ALT-C", "Edit current line's color"},
    {"CTRL-N", "Insert one line", "ALT-H", "Edit highlight color"},
    {"CTRL-T", "Delete right word", "ALT-S", "Simulate menu"},
    {"CTRL-HOME", "Increase color", "INS", "Toggle insert mode"},
    {"CTRL-END", "Decrease color", "DEL", "Delete one character"},
    {"CTRL-P", "Enter control char", "ESC", "Exit editor"},
    {"ALT-F1..F7", "Select character set", "F1-F10", "Use special character"},
    {"ALT-1..7", "The same (ALT-0: help)", "", ""},
};

// N comes from the table, but height must be kept in step by hand: table rows, plus one blank
// line, plus tail entries. The text help has 12 + 1 + 5 = 18, so its last line falls on row 23 and
// the frame's bottom on row 24.
template <std::size_t N>
void ShowHelp(const char* title, int height, const HelpRow (&rows)[N],
              const std::vector<std::pair<const char*, const char*>>& tail) {
  std::uint16_t shape = GetCursorShape();
  HideCursor();
  // A frameless window covers the whole screen first, with the titled one on top; each needs its
  // own CloseWindow below.
  OpenWindow(1, 1, 80, 25, "", -1, -1);
  OpenWindow(2, 2, 79, height + 6, title, 0x0E, 0x09);
  TheScreen().SetTextAttr(0x07);
  TheScreen().ClrScr();
  WriteAt(4, 3, 0x02, BannerLine1());
  WriteAt(4, 4, 0x02, BannerLine2());
  int row = 6;
  for (const HelpRow& r : rows) {
    WriteAt(4, row, 0x0E, r.key1);
    WriteAt(17, row, 0x03, r.text1);
    WriteAt(42, row, 0x0E, r.key2);
    WriteAt(53, row, 0x03, r.text2);
    ++row;
  }
  ++row;
  for (const auto& [k, t] : tail) {
    // A null key stands for a blank line. This test has to come before *k is read.
    if (k == nullptr) {
      ++row;
      continue;
    }
    if (*k) WriteAt(4, row, 0x0E, k);
    // Text without a key starts at the left, in column 4; with one it lines up with the table's
    // texts in column 17.
    WriteAt(*k ? 17 : 4, row, 0x07, t);
    ++row;
  }
  // The key only ends the help; its value is dropped.
  GetKey();
  CloseWindow();
  CloseWindow();
  SetCursorShape(shape);
}

}  // namespace

// Two keys open help, Alt-F10 and Alt-0.
bool IsHelpKey(unsigned k) { return k == key::kAltF10 || k == key::AltChar('0'); }

void ShowMenuHelp() {
  ShowHelp(" Help : Menu editing ", 11, kMenuHelp,
           {{"", "You can load submenus by pressing their command keys (if enabled in setup)"}});
}

void ShowTextHelp() {
  ShowHelp(" Help : Text editing ", 18, kTextHelp,
           {{";", "No CR after line"},
            {"^K,^F", "Displays a control code"},
            {"^TEXT^", "Makes text highlighted"},
            {nullptr, nullptr},
            {"", "In simulate mode you can load submenus by pressing their command keys."}});
}

}  // namespace vntx::menuedit
