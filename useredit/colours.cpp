// F7: the user's ten colours, each shown on a sample of what it colours.
#include "console/screenwriter.h"
#include "console/windows.h"
#include "editor.h"
#include "helpcontext.h"
#include "platform/terminal.h"
#include "screenlayout.h"

namespace vntx::useredit {
namespace {

// Lets the sysop try out the ten colours on a copy of the user's extended record. Each key press
// redraws the samples from that copy, then moves the field or changes one colour in it. Leaving
// with Q passes the copy to SaveExt(), while Esc just drops it, and both ways end in Reload().
constexpr std::uint8_t kBox = 0x70;

// Left: one darker, round from 1 to 15; Right: one lighter, round from 15
// to 1. A colour outside 1-15 (a background, or none) starts over.
std::uint8_t Darker(std::uint8_t c) { return c <= 1 || c > 15 ? 15 : static_cast<std::uint8_t>(c - 1); }
// Neither function returns anything outside 1-15. A colour of 0 becomes 1 here but 15 in Darker().
std::uint8_t Lighter(std::uint8_t c) { return c == 0 || c >= 15 ? 1 : static_cast<std::uint8_t>(c + 1); }

// Where field f (0..9) has its number, for the cursor.
struct Spot {
  int col, row;
};
// These follow the layout in DrawSamples(): the row 16 text starts in column 4 with four blanks,
// so its 7 stands in column 8. Moving a number there means changing its entry here.
constexpr Spot kSpots[10] = {{4, 6},  {4, 8},  {4, 9},  {4, 10}, {4, 12},
                             {4, 14}, {8, 16}, {21, 16}, {31, 16}, {46, 16}};

void DrawSamples(const UserExtRecord& e) {
  auto c = [&](int i) { return e.Colour(i); };
  Screen& s = TheScreen();
  s.SetTextAttr(kBox);
  s.ClrScr();
  const std::uint8_t w = 0x7F;  // field numbers in white
  WriteAt(4, 6, w, "1. ");
  WriteAt(7, 6, c(0), "Message #1 \"Vantorix\" (Public)");
  WriteAt(7, 7, c(0), "   Date : 24-Dec-90 00:00");
  WriteAt(4, 8, w, "2. ");
  WriteAt(7, 8, c(1), "From : Tero Esimerkki");
  WriteAt(4, 9, w, "3. ");
  WriteAt(7, 9, c(2), "To   : Ari Malli");
  WriteAt(4, 10, w, "4. ");
  WriteAt(7, 10, c(3), std::string("Subj : Vantorix ") + kVersion + " ");
  WriteAt(4, 12, w, "5. ");
  WriteAt(7, 12, c(4), std::string("Vantorix ") + kVersion + " " + " is now ready !");
  WriteAt(4, 14, w, "6. ");
  WriteAt(7, 14, c(5), "<A>gain, <N>ext, <B>ack, <R>eply, <S>top ?");
  WriteAt(4, 16, w, "    7.           8.        9.              0.");
  WriteAt(4, 17, c(6), "VNTX_110.ZIP   ");
  WriteAt(19, 17, c(7), "314128  ");
  WriteAt(27, 17, c(8), "24-Dec-1990  ");
  WriteAt(40, 17, c(9), "The Newest versio of Vantorix");
  WriteAt(4, 19, kBox, "Press Left/Right Arrows to change colors or <0 - 9> to select field.");
  WriteAt(4, 20, kBox, "<Q>uit and Save Changes, <D>efault Colors, <ESC> Quit and Abort Changes.");
}

}  // namespace

void UserEditor::EditColours() {
  if (!user_.hasExt) {
    MessageBox(16, 3, 64, 6, " Error ! ", {" You can't edit this user's colors"});
    return;
  }
  int saved = helpContext_;
  helpContext_ = help::kColours;
  OpenWindow(3, 5, 78, 21, " Change Colors ", kBox, kBox);
  SetCursorShape(NormalCursor());
  UserExtRecord edited = user_.ext;
  int field = 0;
  bool save = false;
  for (;;) {
    DrawSamples(edited);
    PlaceCursor(kSpots[field].col, kSpots[field].row);
    KeyCode k = ReadKey();
    if (k == key::kEsc) break;
    if (k == 'q' || k == 'Q') {
      save = true;
      break;
    }
    // The arrows stop at the first and last field. The digit keys jump: '3' gives '3' - '1' = 2,
    // and '0' stands for the tenth field, 9.
    if (k == key::kUp && field > 0) --field;
    else if (k == key::kDown && field < 9) ++field;
    else if (k >= '1' && k <= '9') field = k - '1';
    else if (k == '0') field = 9;
    else if (k == key::kLeft) edited.SetColour(field, Darker(edited.Colour(field)));
    else if (k == key::kRight) edited.SetColour(field, Lighter(edited.Colour(field)));
    else if (k == 'd' || k == 'D') {
      // The defaults go into the copy only, so Esc still discards them.
      for (int i = 0; i < 10; ++i) edited.SetColour(i, settings_.defaultColours[static_cast<std::size_t>(i)]);
    } else if (k == key::kF1) {
      ShowHelp();
    }
  }
  HideCursor();
  CloseWindow();
  // SaveExt() gets the record as loaded beside the edited one, so user_.ext must stay untouched
  // while the keys are handled.
  if (save) files_->SaveExt(user_.main.ExtPointer(), user_.ext, edited);
  helpContext_ = saved;
  Reload();
}

}  // namespace vntx::useredit
