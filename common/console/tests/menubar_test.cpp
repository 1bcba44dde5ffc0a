/*
 * Drives the pull-down bar and the vertical menu with scripted keys and checks both the number
 * they return and what they draw. Keys are queued on the terminal object before the menu call, or
 * pushed by an OnEmpty callback, which runs while the menu waits with an empty queue and can
 * therefore inspect the screen in mid-menu. A menu call returns the number stored in the chosen
 * item, or 0 after Esc at the outermost level.
 */
#include "console/menubar.h"

#include "console/screenwriter.h"
#include "console_fixture.h"

namespace vntx {
namespace {

using MenuBarTest = ConsoleTest;

// Entries with a list carry the number 0, while " Setup " has its own number and no list, so Enter
// on it returns 24 at once. "Load menu" and "Language" both start with L but neither has L as hot
// letter, so 'l' falls back to first letters and takes the earlier one, 2.
std::vector<MenuItem> BarEntries() {
  return {
      {" File ", 'F', 0, {{"Load menu", 'L', 2}, {"Save menu", 'S', 3}, {"Language", 'a', 8},
                          {"Exit to dos", 'E', 10}}},
      {" Text ", 'T', 0, {{"Edit text", 'E', 12}, {"Simulate text", 'S', 13}}},
      {" Setup ", 'S', 24},
  };
}

// With the drop-down open, Right goes on to the list of " Text " with its first item selected, so
// Down and Enter give 13. After Esc the list stays closed while moving along the bar, and Enter is
// needed to open it again.
TEST_F(MenuBarTest, KeysChooseItems) {
  struct Case {
    const char* what;
    std::vector<KeyCode> keys;
    int result;
  } cases[] = {
      {"Esc on the bar", {key::kEsc}, 0},
      {"Enter opens, Enter takes the first item", {key::kEnter, key::kEnter}, 2},
      {"Down opens, Down moves", {key::kDown, key::kDown, key::kEnter}, 3},
      {"hot letter on the bar and in the list", {'f', 's'}, 3},
      {"hot letter that is not the first letter", {'F', 'A'}, 8},
      {"first letter where no hot letter matches", {'F', 'l'}, 2},
      {"Right follows with the drop-down open", {'F', key::kRight, key::kDown, key::kEnter}, 13},
      {"Left from the first entry wraps to a direct entry", {key::kLeft, key::kEnter}, 24},
      {"direct entry by hot letter", {'s'}, 24},
      {"Esc in the drop-down goes back to the bar", {'F', key::kEsc, key::kRight, key::kEnter, 'e'}, 12},
      {"Up wraps to the last item", {'F', key::kUp, key::kEnter}, 10},
      {"End and Home", {'F', key::kEnd, key::kHome, key::kEnter}, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh bar per case is needed because a bar remembers the drop-down and item last used,
    // which would shift the start of the next case.
    PullDownBar bar(BarEntries());
    for (KeyCode k : c.keys) T().PushKey(k);
    try {
      EXPECT_EQ(bar.Choose(), c.result);
    } catch (const HeadlessInputExhausted&) {
      ADD_FAILURE() << "waited for more keys";
    }
    // Keys left over mean the choice ended too early. They are read away afterwards so that they
    // do not feed the next case.
    EXPECT_EQ(T().Pending(), 0u);
    while (T().Pending()) ReadKey();
  }
}

TEST_F(MenuBarTest, DrawsBarAndDropDownAndRestoresTheScreen) {
  S().Fill(1, 1, 80, 25, '#', 0x07);
  SetCursorShape(cursor::kNormal);
  auto before = S().Cells();
  PullDownBar bar(BarEntries());
  bool checked = false;
  // The first call does the checks and pushes the key that ends the menu. A second call returns
  // false, so a menu that still waits does not go round for ever.
  T().OnEmpty([&] {
    if (checked) return false;
    checked = true;
    EXPECT_EQ(Text(3, 2, 6), " File ");
    EXPECT_EQ(S().Get(3, 2).attr, 0x1E);               // current entry
    // EntryColumn counts entries from 0 and gives the column of the leading space, hence + 1 for
    // the letter.
    EXPECT_EQ(S().Get(bar.EntryColumn(1) + 1, 2).attr, 0x0B);  // hot T of " Text "
    EXPECT_EQ(S().Get(1, 1).ch, 0xC9);                 // double frame
    EXPECT_EQ(S().Get(1, 1).attr, 0x0E);
    // Drop-down below the entry, first item selected, hot letters marked.
    EXPECT_EQ(Text(3, 5, 11), " Load menu ");
    EXPECT_EQ(S().Get(3, 5).attr, 0x1E);
    EXPECT_EQ(S().Get(4, 6).attr, 0x0B);   // S of "Save menu"
    EXPECT_EQ(S().Get(5, 6).attr, 0x03);
    EXPECT_EQ(S().Get(5, 7).attr, 0x0B);   // a of "Language"
    EXPECT_TRUE(cursor::IsHidden(S().CursorShape()));
    T().PushKey(key::kEnter);
    return true;
  });
  T().PushKey(key::kEnter);
  EXPECT_EQ(bar.Choose(), 2);
  // The drop-down is gone, the bar stays until closed.
  EXPECT_EQ(S().Get(3, 5).ch, '#');
  EXPECT_EQ(Text(3, 2, 6), " File ");
  // The bar outlives Choose, so the background and the cursor shape come back only with Close.
  bar.Close();
  EXPECT_EQ(S().Cells(), before);
  EXPECT_EQ(S().CursorShape(), cursor::kNormal);
}

TEST_F(MenuBarTest, NextChoiceStartsInTheDropDownLastUsed) {
  PullDownBar bar(BarEntries());
  T().PushKeys({'F', key::kDown, key::kEnter});
  EXPECT_EQ(bar.Choose(), 3);
  // The list reopens with "Save menu" selected, so Enter alone gives 3 again. Leaving then takes
  // two Escs, one for the list and one for the bar.
  T().PushKey(key::kEnter);  // same drop-down, same item
  EXPECT_EQ(bar.Choose(), 3);
  T().PushKeys({key::kEsc, key::kEsc});
  EXPECT_EQ(bar.Choose(), 0);
}

TEST_F(MenuBarTest, HelpLineShowsTheCurrentEntry) {
  MenuColours c;
  c.helpRow = 24;
  std::vector<MenuItem> e = {{"Node manager", 'N', 1, {}, "The nodemanager options"},
                             {"Exit", 'E', 4, {}, "Exit the node manager"}};
  PullDownBar bar(e, c);
  int step = 0;
  // No key is queued beforehand, so step 0 sees the bar as first drawn. Right leads to step 1, and
  // Enter there takes the direct entry 4.
  T().OnEmpty([&] {
    if (step == 0) {
      EXPECT_EQ(Text(1, 24, 24), " The nodemanager options");
      EXPECT_EQ(S().Get(2, 24).attr, 0x0E);
      T().PushKey(key::kRight);
    } else if (step == 1) {
      EXPECT_EQ(Text(1, 24, 22), " Exit the node manager");
      T().PushKey(key::kEnter);
    } else {
      return false;
    }
    ++step;
    return true;
  });
  EXPECT_EQ(bar.Choose(), 4);
  bar.Close();
  EXPECT_EQ(Text(1, 24, 5), "     ");
}

std::vector<MenuItem> Tree() {
  return {
      {"Goto & Gosub", 'G', 0, {{"Goto new menu", 'G', 1}, {"Gosub new menu", 's', 2}}},
      {"File base", 'F', 0,
       {{"Download file(s)", 'D', 32},
        {"File search", 'F', 0, {{"Keyword file search", 'K', 35}, {"List new files", 'L', 37}}},
        {"Choose QWK archiver", 'h', 92},
        {"Change lastread pointers", 'h', 84}}},
      {"Log out", 'L', 9},
      {"Other type", 'O', 257},
  };
}

// A letter that fits one item takes it or opens its list at once, but 'h' fits two items in "File
// base", so it only moves: first to 92, then to 84. A preselected 35 opens both lists above it,
// which is why two Escs are needed to reach the root. From 9, three Ups pass "File base" and "Goto
// & Gosub" and wrap to 257.
TEST_F(MenuBarTest, VerticalMenuWithSubmenus) {
  struct Case {
    const char* what;
    int preselect;
    std::vector<KeyCode> keys;
    int result;
  } cases[] = {
      {"Esc at the top", 0, {key::kEsc}, 0},
      {"root item by letter", 0, {'l'}, 9},
      {"submenu by letter", 0, {'g', 's'}, 2},
      {"nested submenu", 0, {'f', 'f', 'l'}, 37},
      {"Right opens, Left closes", 0, {key::kRight, key::kLeft, key::kDown, key::kDown, key::kEnter}, 9},
      {"shared hot letter moves, Enter takes", 0, {'f', 'h', 'h', key::kEnter}, 84},
      {"preselected nested item", 35, {key::kEnter}, 35},
      {"preselection then Esc twice back to the root", 35, {key::kEsc, key::kEsc, 'o'}, 257},
      {"preselected root item, Up wraps", 9, {key::kUp, key::kUp, key::kUp, key::kEnter}, 257},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    for (KeyCode k : c.keys) T().PushKey(k);
    try {
      EXPECT_EQ(ChooseFromMenu(Tree(), 7, 4, c.preselect), c.result);
    } catch (const HeadlessInputExhausted&) {
      ADD_FAILURE() << "waited for more keys";
      while (T().Pending()) ReadKey();
    }
    EXPECT_EQ(T().Pending(), 0u);
  }
}

TEST_F(MenuBarTest, SubmenuBesideItsItemAndScreenRestored) {
  S().Fill(1, 1, 80, 25, '.', 0x07);
  auto before = S().Cells();
  bool checked = false;
  T().OnEmpty([&] {
    if (checked) return false;
    checked = true;
    // Root frame at (7,4); "File base" on row 6; its list to the right.
    EXPECT_EQ(Text(8, 6, 11), " File base ");
    // Searching the whole row leaves the exact column of the submenu open.
    EXPECT_NE(Text(1, 7, 80).find(" Download file(s)"), std::string::npos);
    EXPECT_EQ(S().Get(7, 4).ch, 0xDA);
    T().PushKey(key::kEsc);
    T().PushKey(key::kEsc);
    return true;
  });
  T().PushKey('f');
  EXPECT_EQ(ChooseFromMenu(Tree(), 7, 4), 0);
  EXPECT_EQ(S().Cells(), before);
}

}  // namespace
}  // namespace vntx
