// The command types a menu line can carry: their names and groups in the
// command picker, hot letters, parameter hints, and the pseudo entries that
// stand for a command number with a fixed Data text.
//
//   int key = PickerKeyOf(line);            // 258 for 75 + "/s"
//   int chosen = ChooseFromMenu(CommandPickerTree(), 7, 4, key);
//   std::string_view hint = CommandHint(23); // "Board # or /M [...]"
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "console/menubar.h"
#include "records/menus.h"

namespace vntx::menuedit {

namespace pickerkey {
inline constexpr int kOtherType = 257;
inline constexpr int kStatusOfOtherLines = 258;
inline constexpr int kPickFileArea = 259;
inline constexpr int kTodayCallers = 260;
inline constexpr int kDeleteConference = 261;
}  // namespace pickerkey

// Picker key 0 is "Text line" (command 0); ChooseFromMenu returns 0 for
// Esc, so the tree carries command 0 under this stand-in key.
inline constexpr int kTextLineKey = 256;

// Root list and submenus, in picker order.
const std::vector<MenuItem>& CommandPickerTree();

// The parameter hint of a command number; empty when it takes none,
// "Unknown" for numbers without an entry.
std::string_view CommandHint(int command);

// The picker key a line stands for: a pseudo entry when its Command and
// its Data (upper-cased, whole) match one, else its Command.
int PickerKeyOf(const MenuLine& line);

// A pseudo entry's stored command and fixed data (nullptr for other keys).
struct PseudoEntry {
  int key;
  int command;
  const char* data;
};
const PseudoEntry* FindPseudoEntry(int pickerKey);

// The command a picker key stores.
int CommandOfPickerKey(int pickerKey);

// Name of a command for the hint box and the manual ("" when it has none).
std::string CommandName(int command);

}  // namespace vntx::menuedit
