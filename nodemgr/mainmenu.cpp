#include "mainmenu.h"

#include <memory>

#include "console/menubar.h"

namespace vntx::nodemgr {
namespace {

// Row 4 is blank under the node list's help rows and above the caller
// lists, so the help text hides nothing (the statistics stay on 23/24).
constexpr int kHelpRow = 4;

std::vector<MenuItem> Entries() {
  return {
      {" Node manager ", 'N', 1, {}, "The nodemanager options"},
      {" Today callers ", 'T', 2, {}, "Show callers today"},
      {" Last 15 callers ", 'L', 3, {}, "Show last 15 callers"},
      {" Exit ", 'E', 4, {}, "Exit the Vantorix node manager"},
  };
}

MenuColours Colours() {
  MenuColours c;
  c.helpRow = kHelpRow;
  return c;
}

}  // namespace

struct MainMenu::Bar {
  PullDownBar bar{Entries(), Colours()};
};

MainMenu::MainMenu() : bar_(std::make_unique<Bar>()) {}
MainMenu::~MainMenu() = default;

MenuChoice MainMenu::Choose() {
  for (;;) {
    bar_->bar.Open();
    int k = bar_->bar.Choose();
    bar_->bar.Close();
    if (k >= 1 && k <= 4) return static_cast<MenuChoice>(k - 1);
  }
}

}  // namespace vntx::nodemgr
