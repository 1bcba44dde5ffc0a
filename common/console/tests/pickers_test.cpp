/*
 * Checks the list box, the multi-column pick list, the file picker built around DOS masks, and the
 * mask matching itself. The two list pickers number items from 1, fetch each text through a
 * callback and return the chosen number, or 0 after Esc. The file picker instead returns a status
 * code and puts the chosen name in its last argument. Scripted keys drive the pickers, and OnEmpty
 * callbacks look at the screen while a picker waits.
 */
#include "console/pickers.h"

#include <filesystem>
#include <fstream>

#include "console/screenwriter.h"
#include "console_fixture.h"
#include "platform/freememory.h"

namespace vntx {
namespace {

namespace fs = std::filesystem;
using PickersTest = ConsoleTest;

// The third value is the attribute of ordinary rows and the fourth that of the current item.
// Negative values in the first two give a box without a frame.
const std::int16_t kColours[4] = {0x1F, 0x1E, 0x70, 0x0F};

std::string Item(int i) { return " item " + std::to_string(i); }

TEST_F(PickersTest, ListBoxFewItemsLeaveRowsEmpty) {
  S().Fill(1, 1, 80, 25, '#', 0x07);
  auto before = S().Cells();
  bool checked = false;
  T().OnEmpty([&] {
    if (checked) return false;
    checked = true;
    EXPECT_EQ(Text(11, 6, 7), " item 1");
    EXPECT_EQ(S().Get(11, 6).attr, 0x0F);  // current item highlighted
    EXPECT_EQ(S().Get(11, 7).attr, 0x70);
    EXPECT_EQ(Text(11, 9, 10), "          ");  // rows past the items: empty
    EXPECT_EQ(S().Get(11, 9).attr, 0x70);
    T().PushKeys({key::kDown, key::kDown, key::kDown, key::kEnter});
    return true;
  });
  EXPECT_EQ(ListBox(10, 5, 30, 12, 3, " T ", kColours, Item), 3);  // stops at the last
  EXPECT_EQ(S().Cells(), before);
  // The callback is removed so that the second call is driven by the queued Esc alone.
  T().OnEmpty(nullptr);
  T().PushKey(key::kEsc);
  EXPECT_EQ(ListBox(10, 5, 30, 12, 3, " T ", kColours, Item), 0);
}

TEST_F(PickersTest, ListBoxEndShowsAFullLastPage) {
  // Six visible rows, 20 items.
  T().PushKey(key::kEnd);
  bool checked = false;
  T().OnEmpty([&] {
    if (checked) return false;
    checked = true;
    EXPECT_EQ(Text(11, 6, 8), " item 15");
    EXPECT_EQ(Text(11, 11, 8), " item 20");
    EXPECT_EQ(S().Get(11, 11).attr, 0x0F);
    // Six rows are visible, so PgUp goes from 20 to 14, and Up then gives 13.
    T().PushKeys({key::kPgUp, key::kUp, key::kEnter});
    return true;
  });
  EXPECT_EQ(ListBox(10, 5, 30, 12, 20, " T ", kColours, Item), 13);
  // PgDn adds six and is held at the last item: 1, 7, 13, 19, then 20 instead of 25. Seven Downs
  // reach item 8, beyond the first page, so the list has to scroll. Up on item 1 stays there.
  struct { std::vector<KeyCode> keys; int result; } cases[] = {
      {{key::kPgDn}, 7}, {{key::kPgDn, key::kPgDn, key::kPgDn, key::kPgDn}, 20},
      {{key::kEnd, key::kHome}, 1}, {{key::kUp}, 1},
      {{key::kDown, key::kDown, key::kDown, key::kDown, key::kDown, key::kDown, key::kDown}, 8}};
  T().OnEmpty(nullptr);
  for (auto& c : cases) {
    for (KeyCode k : c.keys) T().PushKey(k);
    T().PushKey(key::kEnter);
    EXPECT_EQ(ListBox(10, 5, 30, 12, 20, " T ", kColours, Item), c.result);
  }
}

TEST_F(PickersTest, ListBoxWithoutFrameUsesTheWholeArea) {
  const std::int16_t plain[4] = {-1, -1, 0x70, 0x0F};
  bool checked = false;
  T().OnEmpty([&] {
    if (checked) return false;
    checked = true;
    EXPECT_EQ(Text(30, 10, 7), " item 1");
    EXPECT_EQ(Text(30, 14, 7), " item 5");
    T().PushKey(key::kEsc);
    return true;
  });
  EXPECT_EQ(ListBox(30, 10, 48, 14, 5, "", plain, Item), 0);
}

// The pickers count from 1, hence i - 1. The leading space of " Tee" must not hide it from the
// letter search.
std::string Names(int i) {
  static const char* n[] = {"Alpha", "Tango", "Bravo", "Tiger", "Echo", " Tee", "Zulu"};
  return n[i - 1];
}

// Items run along the rows, so 1 to 5 fill the first row and item 6 stands below item 1.
TEST_F(PickersTest, PickListLayoutAndMoves) {
  // 7 items in 5 columns: two rows; Right on the fifth moves to the sixth.
  bool checked = false;
  T().OnEmpty([&] {
    if (checked) return false;
    checked = true;
    // Width (61 - 10 - 1) div 5 = 10; the right edge moves to 10 + 50 + 1.
    EXPECT_EQ(Text(11, 6, 10), "Alpha     ");
    EXPECT_EQ(Text(11, 7, 10), " Tee      ");
    EXPECT_EQ(Text(61, 5, 1), "╗");
    EXPECT_EQ(Text(10, 8, 1), "╚");  // two item rows only
    T().PushKeys({key::kRight, key::kRight, key::kRight, key::kRight, key::kRight, key::kEnter});
    return true;
  });
  EXPECT_EQ(PickList(10, 5, 61, 20, 5, 7, " Pick ", Names), 6);
  EXPECT_FALSE(PickCancelled);
  T().OnEmpty(nullptr);
  // A letter moves to the next item starting with it, whatever its case, and wraps: 2, 4, 6, then
  // 2 again. Down adds five, so 1 goes to 6, and a second Down stays because there is no item 11.
  // Up from 7 gives 2, and Left on item 1 stays.
  struct { std::vector<KeyCode> keys; int result; } cases[] = {
      {{'t'}, 2}, {{'t', 'T'}, 4}, {{'t', 't', 't'}, 6}, {{'t', 't', 't', 't'}, 2},
      {{'a'}, 1},  // stays: no other item begins with A
      {{key::kEnd}, 7}, {{key::kDown}, 6}, {{key::kDown, key::kDown}, 6},
      {{key::kEnd, key::kUp}, 2}, {{key::kRight, key::kLeft, key::kLeft}, 1}};
  for (auto& c : cases) {
    for (KeyCode k : c.keys) T().PushKey(k);
    T().PushKey(key::kEnter);
    EXPECT_EQ(PickList(10, 5, 61, 20, 5, 7, " Pick ", Names), c.result);
  }
  T().PushKey(key::kEsc);
  EXPECT_EQ(PickList(10, 5, 61, 20, 5, 7, " Pick ", Names), 0);
  // The flag follows the last call: a choice leaves it false, Esc sets it.
  EXPECT_TRUE(PickCancelled);
}

TEST_F(PickersTest, PickListScrollsByRows) {
  // 3 columns, 2 visible rows, 20 items.
  auto num = [](int i) { return std::to_string(i); };
  // Down adds one row of three items: 1, 4, 7, 10. A page is two rows, so PgDn goes from 1 to 7
  // and PgUp from 20 to 14.
  T().PushKeys({key::kDown, key::kDown, key::kDown, key::kEnter});
  EXPECT_EQ(PickList(1, 1, 32, 4, 3, 20, "", num), 10);
  T().PushKeys({key::kPgDn, key::kEnter});
  EXPECT_EQ(PickList(1, 1, 32, 4, 3, 20, "", num), 7);
  T().PushKeys({key::kEnd, key::kPgUp, key::kEnter});
  EXPECT_EQ(PickList(1, 1, 32, 4, 3, 20, "", num), 14);
}

class PickFileTest : public ConsoleTest {
 protected:
  void SetUp() override {
    ConsoleTest::SetUp();
    // The process id keeps test processes that run side by side out of each other's directory.
    dir_ = fs::path(::testing::TempDir()) / ("pickfile-" + std::to_string(getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "sub1");
    fs::create_directories(dir_ / "Sub2");
    for (const char* f : {"MAIN.MNU", "ALPHA.MNU", "NOTES.TXT", "ZED.MNU"})
      std::ofstream(dir_ / f) << "x";
    std::ofstream(dir_ / "sub1" / "INNER.MNU") << "x";
    // The options are global and one test changes them, so each test starts from the defaults.
    PickFileOptions = PickFileSettings{};
  }
  void TearDown() override {
    fs::remove_all(dir_);
    // The free memory figure is global too and would otherwise carry over to later tests.
    SetFreeMemoryForTests(std::nullopt);
    ConsoleTest::TearDown();
  }
  std::string D() const { return dir_.string() + "/"; }
  fs::path dir_;
};

TEST_F(PickFileTest, ListsDirectoriesFirstThenFilesWithoutExtension) {
  std::string path;
  bool checked = false;
  T().OnEmpty([&] {
    if (checked) return false;
    checked = true;
    std::string all = S().Text();
    // Items: "..", SUB1, SUB2 (upper case, with "\"), then alpha main zed.
    EXPECT_NE(all.find(" ..\\"), std::string::npos) << all;
    EXPECT_NE(all.find(" SUB1\\"), std::string::npos) << all;
    EXPECT_NE(all.find(" SUB2\\"), std::string::npos) << all;
    EXPECT_NE(all.find(" alpha "), std::string::npos) << all;
    EXPECT_EQ(all.find("notes"), std::string::npos) << all;
    EXPECT_LT(all.find("SUB2"), all.find("alpha"));
    // End stands on "zed" and Left on "main". The returned path has the name as stored on disk,
    // not the lower-case form shown in the list.
    T().PushKeys({key::kEnd, key::kLeft, key::kEnter});  // "main"
    return true;
  });
  EXPECT_EQ(PickFile(D() + "*.MNU", dosattr::kDirectory, 2, 2, 20, 4, path), 0);
  EXPECT_EQ(path, D() + "MAIN.MNU");
}

TEST_F(PickFileTest, WalkingIntoADirectory) {
  std::string path;
  // Without wildcards the mask is a directory; "*.*" is searched.
  PickFileOptions.showExtensions = true;
  // The letter only moves to SUB1; Enter then lists that directory within the same call.
  T().PushKeys({'s', key::kEnter});          // SUB1
  T().PushKeys({key::kEnd, key::kEnter});    // INNER.MNU after ".."
  EXPECT_EQ(PickFile(dir_.string(), dosattr::kDirectory, 2, 2, 20, 3, path), 0);
  EXPECT_EQ(path, D() + "sub1/INNER.MNU");
  // Esc also returns 0, so a caller has to look for an empty path to tell it from a choice.
  T().PushKey(key::kEsc);
  EXPECT_EQ(PickFile(D() + "*.MNU", dosattr::kDirectory, 2, 2, 20, 3, path), 0);
  EXPECT_EQ(path, "");
}

// No keys are queued, as each of these calls must return without waiting. A name without wildcards
// is looked up directly: 0 if it exists in any case, 3 if only its directory does, with the path
// filled in both times. Code 1 means a missing directory and 2 an empty result. The attribute 0
// matters there, since listed directories would count as items.
TEST_F(PickFileTest, StatusCodes) {
  std::string path;
  EXPECT_EQ(PickFile(D() + "NEW.MNU", 0, 2, 2, 20, 3, path), 3);
  EXPECT_EQ(path, D() + "NEW.MNU");
  EXPECT_EQ(PickFile(D() + "main.mnu", 0, 2, 2, 20, 3, path), 0);
  EXPECT_EQ(path, D() + "MAIN.MNU");
  EXPECT_EQ(PickFile(D() + "nodir/X.MNU", 0, 2, 2, 20, 3, path), 1);
  EXPECT_EQ(PickFile(D() + "*.XYZ", 0, 2, 2, 20, 3, path), 2);
  fs::create_directories(dir_ / "empty");
  EXPECT_EQ(PickFile(D() + "empty/", 0, 2, 2, 20, 3, path), 2);
  EXPECT_EQ(PickFile(D() + "*.MNU", 0, 75, 2, 20, 3, path), 5);
  // The low figure stays in force until TearDown, so no further PickFile call may follow that
  // expects a list.
  SetFreeMemoryForTests(1000);
  EXPECT_EQ(PickFile(D() + "*.MNU", 0, 2, 2, 20, 3, path), 4);
  EXPECT_TRUE(DosFileExists(D() + "sub1"));
  EXPECT_TRUE(DosFileExists(D() + "main.mnu"));
  EXPECT_FALSE(DosFileExists(D() + "none"));
}

// Case is ignored and the whole name must match, so a trailing extra letter fails. A ".*" at the
// end also accepts a name without a dot.
TEST(DosWildcard, Matches) {
  EXPECT_TRUE(MatchDosWildcard("*.MNU", "main.mnu"));
  EXPECT_FALSE(MatchDosWildcard("*.MNU", "main.mnux"));
  EXPECT_TRUE(MatchDosWildcard("*.*", "README"));
  EXPECT_TRUE(MatchDosWildcard("A?C.*", "abc"));
  EXPECT_TRUE(MatchDosWildcard("A?C.*", "ABC.TXT"));
  EXPECT_FALSE(MatchDosWildcard("A?C", "ABCD"));
}

}  // namespace
}  // namespace vntx
