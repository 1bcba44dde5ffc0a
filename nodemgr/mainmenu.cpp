#include "mainmenu.h"

#include <string>

#include "console/getkey.h"
#include "console/textutil.h"
#include "platform/screen.h"

namespace vntx::nodemgr {
namespace {

struct Entry {
  const char* text;
  const char* help;
};
constexpr Entry kEntries[4] = {
    {"Node manager", "The nodemanager options"},
    {"Today callers", "Show callers today"},
    {"Last 15 callers", "Show last 15 callers"},
    {"Exit", "Exit the Vantorix node manager"},
};
// Row 4 is blank under the node list's help rows and above the caller
// lists, so the help text hides nothing (the statistics stay on 23/24).
constexpr int kBarRow = 1, kHelpRow = 4;

}  // namespace

MainMenu::MainMenu() = default;
MainMenu::~MainMenu() = default;

MenuChoice MainMenu::Choose() {
  Screen& s = TheScreen();
  auto savedBar = s.SaveArea(1, kBarRow, 80, kBarRow);
  auto savedHelp = s.SaveArea(1, kHelpRow, 80, kHelpRow);
  for (;;) {
    s.Fill(1, kBarRow, 80, kBarRow, ' ', 0x2E);
    int col = 2;
    for (int i = 0; i < 4; ++i) {
      std::string t = std::string(" ") + kEntries[i].text + " ";
      s.WriteAt(col, kBarRow, i == current_ ? 0x1E : 0x2E, t);
      s.WriteAt(col + 1, kBarRow, i == current_ ? 0x1E : 0x2B, std::string(1, kEntries[i].text[0]));
      col += static_cast<int>(t.size()) + 1;
    }
    s.WriteAt(1, kHelpRow, 0x0E, PadRight(kEntries[current_].help, ' ', 80));
    KeyCode k = GetKey();
    int chosen = -1;
    if (k == key::kLeft) current_ = (current_ + 3) % 4;
    else if (k == key::kRight) current_ = (current_ + 1) % 4;
    else if (k == key::kEnter || k == key::kDown) chosen = current_;
    else if (k < 0x100) {
      char c = UpperNationalChar(static_cast<char>(k));
      for (int i = 0; i < 4; ++i)
        if (kEntries[i].text[0] == c) chosen = i;
    }
    if (chosen >= 0) {
      current_ = chosen;
      s.RestoreArea(1, kBarRow, 80, kBarRow, savedBar);
      s.RestoreArea(1, kHelpRow, 80, kHelpRow, savedHelp);
      return static_cast<MenuChoice>(chosen);
    }
  }
}

}  // namespace vntx::nodemgr
