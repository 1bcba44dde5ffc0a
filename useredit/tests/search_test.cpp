// F4 search and the list of users found, on the headless terminal.
#include <gtest/gtest.h>

#include "editorfixture.h"
#include "platform/env.h"
#include "platform/freememory.h"
#include "platform/keycodes.h"

namespace vntx::useredit {
namespace {

using testing::EditorTest;
using testing::MakeExt;
using testing::MakeUser;

// Plays whole searches through the editor and checks what the user ends up seeing. Search only
// queues keys, so it is called before Run, and the check of the first step then sees the outcome
// of the search. One hit moves straight to that user, several open a list to choose from, and no
// hit or a cancelled search leaves the current user in place.
class SearchTest : public EditorTest {
 protected:
  // F4, the field (1..4 as listed), the text, Enter.
  void Search(int field, const std::string& text) {
    term_->PushKey(key::kF4);
    // The field list opens on its first entry, so field 3 takes two presses of Down.
    for (int i = 1; i < field; ++i) term_->PushKey(key::kDown);
    term_->PushKey(key::kEnter);
    term_->Type(text);
    term_->PushKey(key::kEnter);
  }
  // Columns 16 to 35 of row 2 show the name of the current user, padded with blanks.
  std::string Shown() { return At(16, 2, 20); }
};

TEST_F(SearchTest, SeveralHitsListedAlphabetically) {
  // Three names contain "tero" in some letter case. Their file order is Zeta, Pettero, Tero, so
  // the listed order can only come from sorting.
  WriteUsers({"Zeta Tero", "Pettero", "Ari Malli", "Tero Esimerkki"});
  Search(1, "tero");
  Run({{[&] {
          EXPECT_NE(TheScreen().Text().find("Select user"), std::string::npos);
          EXPECT_EQ(At(9, 8, 20), " Pettero            ");
          EXPECT_EQ(At(9, 9, 20), " Tero Esimerkki     ");
          EXPECT_EQ(At(9, 10, 20), " Zeta Tero          ");
          EXPECT_EQ(At(46, 8, 8), "Helsinki");
          EXPECT_EQ(TheScreen().Get(9, 8).attr, 0x70);  // the current one
        },
        {key::kDown, key::kEnter}},
       {[&] { EXPECT_EQ(Shown(), "Tero Esimerkki      "); }, {key::kF10}}});
}

TEST_F(SearchTest, OneHitJumpsAtOnce) {
  WriteUsers({"Ari Malli", "Tero Esimerkki", "Pettero"});
  Search(1, "esim");
  Run({{[&] {
          EXPECT_EQ(Shown(), "Tero Esimerkki      ");
          EXPECT_EQ(TheScreen().Text().find("Select user"), std::string::npos);
        },
        {key::kF10}}});
}

TEST_F(SearchTest, NoHitSaysSo) {
  WriteUsers({"Ari Malli", "Tero Esimerkki"});
  // Moving to user 1 first shows that a failed search keeps the current user and does not go back
  // to user 0.
  term_->PushKey(key::kRight);
  Search(2, "Oulu");
  Run({{[&] { EXPECT_NE(TheScreen().Text().find("Search string not found not found."), std::string::npos); },
        {key::kEnter}},
       {[&] { EXPECT_EQ(Shown(), "Tero Esimerkki      "); }, {key::kF10}}});
}

TEST_F(SearchTest, AliasSearchJumpsToTheOwner) {
  // The pointers are crossed: "Teppo" sits in extended record 0 but belongs to user 1. A jump to
  // the number of the extended record would show Ari Malli instead.
  Write({MakeUser("Ari Malli", 1), MakeUser("Tero Esimerkki", 0)},
        {MakeExt("Tero Esimerkki", 1, "Teppo"), MakeExt("Ari Malli", 0, "Arska")});
  Search(3, "epp");
  Run({{[&] { EXPECT_EQ(Shown(), "Tero Esimerkki      "); }, {key::kF10}}});
}

TEST_F(SearchTest, SecuritySearch) {
  Write({MakeUser("A", -1, 10), MakeUser("B", -1, 20), MakeUser("C", -1, 10)}, {});
  Search(4, "20");
  Run({{[&] { EXPECT_EQ(Shown().substr(0, 2), "B "); }, {key::kF10}}});
}

TEST_F(SearchTest, EscapesLeaveTheUser) {
  WriteUsers({"Ari Malli", "Ari Two"});
  // Three ways out in turn: Esc in the field list, its last entry chosen with End and Enter, and
  // Esc at the text prompt. The search after them must still work as usual.
  term_->PushKeys({key::kF4, key::kEsc, key::kF4, key::kEnd, key::kEnter, key::kF4, key::kEnter, key::kEsc});
  Search(1, "ari");
  Run({{[&] { EXPECT_NE(TheScreen().Text().find("Select user"), std::string::npos); }, {key::kEsc}},
       {[&] {
          EXPECT_EQ(Shown(), "Ari Malli           ");
          EXPECT_EQ(TheScreen().Text().find("Search user"), std::string::npos);
        },
        {key::kF10}}});
}

TEST_F(SearchTest, SmallMemorySpillsToTheWorkFileWithTheSameOrder) {
  std::vector<std::string> names;
  // 7919 and 1000 share no factor, so the 300 names differ, and four digits each make byte order
  // equal number order. Index 0 gives 1000, 37 gives 1003 and 247 gives 1993. Index 284 gives
  // 1996, but that lies beyond the 255 hits a search collects, so 1993 ends the list.
  for (int i = 0; i < 300; ++i) names.push_back("User " + std::to_string((i * 7919) % 1000 + 1000));
  WriteUsers(names);
  SetFreeMemoryForTests(2000 + 2 * 66 + 3 * 640);
  Search(1, "user");
  Run({{[&] {
          EXPECT_EQ(At(9, 8, 10), " User 1000");
          EXPECT_EQ(At(9, 9, 10), " User 1003");
        },
        {key::kEnd}},
       {[&] { EXPECT_NE(TheScreen().Text().find(" User 1993"), std::string::npos); }, {key::kEsc, key::kF10}}});
  // The memory figure is global and would otherwise stay in force for later tests.
  SetFreeMemoryForTests(std::nullopt);
}

}  // namespace
}  // namespace vntx::useredit

#include <unistd.h>

namespace vntx::useredit {
namespace {

TEST_F(SearchTest, SortErrorIsReportedAndTheUserStays) {
  std::vector<std::string> names;
  for (int i = 0; i < 100; ++i) names.push_back("User " + std::to_string(i));
  WriteUsers(names);
  // The work file cannot be made: a directory has its name.
  std::string cwd = CurrentDirectory();
  // The sort makes its work file in the process's current directory, so the test has to move to
  // where the blocking directory is created, and back again at the end.
  ASSERT_EQ(chdir(cur_.path().c_str()), 0);
  std::filesystem::create_directory(cur_ / "SOWRK.$$$");
  SetFreeMemoryForTests(2000 + 2 * 66 + 3 * 640);
  // Starting from user 1 makes the last check meaningful: a fall back to the first user would show
  // "User 0".
  term_->PushKey(key::kRight);
  Search(1, "user");
  Run({{[&] { EXPECT_NE(TheScreen().Text().find(" Error occured while sorting data "), std::string::npos); },
        {key::kEnter}},
       {[&] { EXPECT_EQ(Shown(), "User 1              "); }, {key::kF10}}});
  SetFreeMemoryForTests(std::nullopt);
  ASSERT_EQ(chdir(cwd.c_str()), 0);
}

}  // namespace
}  // namespace vntx::useredit
