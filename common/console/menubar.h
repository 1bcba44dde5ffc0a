// Pull-down menus: a horizontal bar with drop-down lists, and vertical
// menus whose items open submenus beside them (the menu editor's command
// picker). Items are chosen with the arrows and Enter, or by their hot
// letter (shown in the hot attribute); where no item has that hot letter,
// the first item starting with the letter is taken. When several items of
// one list share the letter, each press moves to the next of them and
// Enter chooses.
//
//   std::vector<MenuItem> file = {{"Load menu", 'L', 2}, {"Save menu", 'S', 3}};
//   PullDownBar bar({{" File ", 'F', 0, file}, {" Setup ", 'S', 24}});
//   bar.Open();                        // saves rows 1..3, draws the bar
//   while (int k = bar.Choose()) {     // 0 after Esc on the bar
//     ...act on key k; the bar is still drawn, its drop-down closed...
//   }
//   bar.Close();                       // the screen under the bar comes back
//
//   int k = ChooseFromMenu(commandTree, 7, 4, /*preselect=*/23);  // 0 = Esc
//
// Keys: an item's key is what Choose/ChooseFromMenu return (never 0; an
// item with `sub` entries opens them instead of returning). On the bar,
// Left/Right move between entries (an open drop-down follows), Enter, Down
// or the hot letter opens the drop-down (or returns a direct entry's key),
// Esc in a drop-down closes it, Esc on the bar returns 0. In a vertical
// menu, Right or Enter opens a submenu, Left or Esc closes it; Esc at the
// top level returns 0. Home/End go to the first/last item.
//
// Every list saves the screen under it and gives it back when it closes;
// the cursor is hidden while a menu is open and restored after.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/screen.h"

namespace vntx {

struct MenuItem {
  MenuItem(std::string text_, char hot_, int key_, std::vector<MenuItem> sub_ = {},
           std::string help_ = {})
      : text(std::move(text_)), hot(hot_), key(key_), sub(std::move(sub_)),
        help(std::move(help_)) {}
  std::string text;
  char hot = 0;                    // the hot letter as it stands in `text`; 0 none
  int key = 0;                     // returned when chosen
  std::vector<MenuItem> sub;       // a submenu (drop-down on the bar)
  std::string help;                // shown on MenuColours::helpRow, if any
  // Index of the hot letter in `text` (first exact match, else first match
  // without regard to case), or -1.
  int HotIndex() const;
};

struct MenuColours {
  std::uint8_t frame = 0x0E;
  std::uint8_t header = 0x2E;      // the bar's entries
  std::uint8_t body = 0x03;        // drop-down items
  std::uint8_t select = 0x1E;      // the highlight bar
  std::uint8_t hot = 0x0B;         // hot letters
  std::uint8_t help = 0x0E;        // help line text
  int helpRow = 0;                 // 0: no help line
};

class PullDownBar {
 public:
  // The bar spans `left`..`right` on rows `top`..`top`+2 (double frame).
  explicit PullDownBar(std::vector<MenuItem> entries, MenuColours colours = {}, int top = 1,
                       int left = 1, int right = 80);
  ~PullDownBar();
  PullDownBar(const PullDownBar&) = delete;
  PullDownBar& operator=(const PullDownBar&) = delete;

  void Open();
  // Runs until an item is chosen (its key) or Esc on the bar (0). The
  // entry and item last used are where the next call starts.
  int Choose();
  void Close();
  bool IsOpen() const { return open_; }
  // Column of entry i on the bar (for placing dialogs, and for tests).
  int EntryColumn(int i) const;

 private:
  void DrawBar() const;

  std::vector<MenuItem> entries_;
  MenuColours colours_;
  int top_, left_, right_;
  bool open_ = false;
  int current_ = 0;
  std::vector<int> lastItem_;
  std::vector<Cell> saved_;          // the screen under the bar
  std::vector<Cell> savedHelp_;      // the help row
  bool dropped_ = false;             // the drop-down was open at the last choice
  std::uint16_t savedCursor_ = 0;
};

// A vertical menu at (col,row) (its frame's top-left corner) with nested
// submenus; opens on the item whose key is `preselect` (submenus on the way
// opened), else on the first item. Returns the chosen key, 0 after Esc.
int ChooseFromMenu(const std::vector<MenuItem>& items, int col, int row, int preselect = 0,
                   const MenuColours& colours = {});

}  // namespace vntx
