// The menu bar of the node manager: "Node manager", "Today callers",
// "Last 15 callers", "Exit", also chosen by their first letters. The bar
// (rows 1-3) is drawn while the sysop chooses and gives the screen under it
// back before the choice is carried out.
#pragma once

#include <memory>

namespace vntx::nodemgr {

enum class MenuChoice { kNodeList, kTodayCallers, kLast15Callers, kExit };

class MainMenu {
 public:
  MainMenu();
  ~MainMenu();
  MainMenu(const MainMenu&) = delete;
  MainMenu& operator=(const MainMenu&) = delete;
  // Esc on the bar stays on the bar.
  MenuChoice Choose();

 private:
  struct Bar;
  std::unique_ptr<Bar> bar_;
};

}  // namespace vntx::nodemgr
