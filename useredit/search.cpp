// F4 search and the jump to a pointer.
#include "console/pickers.h"
#include "console/recordsort.h"
#include "console/screenwriter.h"
#include "console/textutil.h"
#include "console/userfields.h"
#include "console/windows.h"
#include "editor.h"
#include "helpcontext.h"
#include "platform/terminal.h"
#include "searchcore.h"


namespace vntx::useredit {
namespace {

constexpr std::uint8_t kBox = 0x70;

}  // namespace

// Runs the search in three steps: choose a field, type the text, then collect and sort the
// matches. A single match is jumped to at once, while several are offered in a list. Each way out
// closes the window it opened and puts the help context back to the record screen.
void UserEditor::Search() {
  helpContext_ = help::kSearch;
  HideCursor();
  OpenWindow(20, 5, 60, 16, " Search user ", kBox, kBox);
  Screen& s = TheScreen();
  s.SetTextAttr(kBox);
  s.ClrScr();
  s.WriteLn();
  s.Write("     Choose a field to search by : ");
  static const char* kItems[] = {"   Name search", "   City search", "   Alias search", "   Sec. search", "   Exit"};
  const std::int16_t menuColours[4] = {-1, -1, kBox, 0x0F};
  int choice = ListBox(30, 10, 48, 14, 5, "", menuColours, [](int i) { return std::string(kItems[i - 1]); });
  CloseWindow();
  // Besides a choice outside the list, this catches the fifth item, Exit, so choice - 1 is a valid
  // index into kinds below.
  if (choice < 1 || choice > 4) {
    helpContext_ = help::kRecordScreen;
    return;
  }
  const SearchKind kinds[] = {SearchKind::kName, SearchKind::kCity, SearchKind::kAlias, SearchKind::kSecurity};
  const char* words[] = {"Name", "City", "Alias"};
  SearchKind kind = kinds[choice - 1];

  helpContext_ = help::kSearchText;
  OpenWindow(5, 3, 75, 6, " Search User ", kBox, kBox);
  s.SetTextAttr(kBox);
  s.ClrScr();
  // words has no entry for the security search; testing the kind first keeps choice 4 from reading
  // past its end.
  std::string prompt = kind == SearchKind::kSecurity ? "Enter the sec. lvl. to search for: "
                                                     : std::string("Enter Part of ") + words[choice - 1] +
                                                           " to Search for: ";
  s.Write(prompt);
  // The edit colours are globals shared with other input fields, so they are saved here and
  // restored before the exit code is examined.
  std::uint8_t savedEdit = uedit::EditAttr, savedDone = uedit::DoneAttr;
  uedit::EditAttr = uedit::DoneAttr = kBox;
  SetCursorShape(NormalCursor());
  int col = static_cast<int>(prompt.size()) + 1;
  // The visible width shrinks with the prompt so that the field ends by column 69. The name prompt
  // is 34 characters long, so col is 35 and all 35 columns fit; the alias prompt leaves 34.
  std::string text = uedit::EditLine(col, 1, 35, std::min(35, 69 - col + 1), "", kBox);
  uedit::EditAttr = savedEdit;
  uedit::DoneAttr = savedDone;
  HideCursor();
  // Exit code 3 abandons the search, leaving the pointer and needLoad_ as they were.
  if (uedit::FieldExit == 3) {
    CloseWindow();
    helpContext_ = help::kRecordScreen;
    return;
  }
  s.ClrScr();
  s.Write("Searching " + UpperNational(text) + "...");
  Present();

  std::vector<SearchHit> hits;
  int err = 0;
  hits.reserve(kMaxHits);
  // The first callback feeds matches to the sorter, the second orders two raw records, and the
  // third reads them back in order.
  err = SortRecords(
      static_cast<int>(SearchHit::kSize),
      [&] { CollectHits(*files_, kind, text, [](const SearchHit& h) { SortPut(h.raw.data()); }); },
      [](const std::uint8_t* a, const std::uint8_t* b) {
        // The sorter hands over bare bytes, so they are copied into hit records before HitLess can
        // compare them.
        SearchHit x, y;
        std::copy_n(a, SearchHit::kSize, x.raw.begin());
        std::copy_n(b, SearchHit::kSize, y.raw.begin());
        return HitLess(x, y);
      },
      [&] {
        while (!SortEnd() && hits.size() < static_cast<std::size_t>(kMaxHits)) {
          SearchHit h;
          SortGet(h.raw.data());
          hits.push_back(h);
        }
      });
  if (err != 0) {
    CloseWindow();
    MessageBox(20, 10, 60, 13, " Error! ", {" Error occured while sorting data ", " Press Any Key to Continue"});
  } else if (hits.empty()) {
    s.ClrScr();
    s.WriteLn("Search string not found not found.");
    WaitAnyKey();
    CloseWindow();
    needLoad_ = true;
  } else if (hits.size() == 1) {
    CloseWindow();
    int p = hits[0].Pointer();
    // The pointer comes from stored data, in an alias search from the extended record, so it is
    // checked against the number of users before use.
    if (p >= 0 && p < files_->Count()) pointer_ = p;
    needLoad_ = true;
  } else {
    s.ClrScr();
    s.WriteLn("Use <Up>, <Down>, <PgDn>, <PgUp>, <End>, <Home> Keys to Select User,");
    s.Write("<ENTER> Jump to selected user, <ESC> Abort");
    helpContext_ = help::kUserList;
    const std::int16_t listColours[4] = {0x1E, 0x1F, 0x1F, 0x70};
    // The list counts its lines from 1 and the vector from 0, hence the i - 1 here and the chosen
    // - 1 below.
    int chosen = ListBox(8, 7, 72, 18, static_cast<int>(hits.size()), " Select user ", listColours,
                         [&](int i) { return HitLine(hits[static_cast<std::size_t>(i - 1)]); });
    if (chosen > 0) {
      int p = hits[static_cast<std::size_t>(chosen - 1)].Pointer();
      if (p >= 0 && p < files_->Count()) pointer_ = p;
    }
    CloseWindow();
    // Set even when nothing was chosen, so a reload is requested after the list in either case.
    needLoad_ = true;
  }
  helpContext_ = help::kRecordScreen;
}

// Opens a small input field that already holds the digit whose key started the jump.
void UserEditor::Jump(KeyCode digit) {
  helpContext_ = help::kJump;
  HideCursor();
  OpenWindow(18, 8, 46, 10, " Jump To ", kBox, kBox);
  Screen& s = TheScreen();
  s.SetTextAttr(kBox);
  s.ClrScr();
  s.Write(" Enter User Pointer:");
  std::uint8_t savedEdit = uedit::EditAttr, savedDone = uedit::DoneAttr;
  bool savedInsert = uedit::InsertMode;
  uedit::EditAttr = uedit::DoneAttr = kBox;
  // The digit is already typed: the next ones go after it.
  uedit::InsertMode = false;
  SetCursorShape(NormalCursor());
  std::string text = uedit::EditLine(22, 1, 5, 5, std::string(1, static_cast<char>(digit)), kBox);
  uedit::InsertMode = savedInsert;
  uedit::EditAttr = savedEdit;
  uedit::DoneAttr = savedDone;
  HideCursor();
  CloseWindow();
  if (uedit::FieldExit != 3) {
    // A text that is no number or names no existing user gives no target, and the current user
    // stays selected without a message.
    if (auto p = JumpTarget(text, files_->Count())) {
      pointer_ = *p;
      needLoad_ = true;
    }
  }
  helpContext_ = help::kRecordScreen;
}

}  // namespace vntx::useredit
