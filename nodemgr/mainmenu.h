// The menu bar of the node manager: "Node manager", "Today callers",
// "Last 15 callers", "Exit", also chosen by their first letters.
#pragma once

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
  int current_ = 0;
};

}  // namespace vntx::nodemgr
