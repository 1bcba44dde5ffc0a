/*
 * Two modal dialogs, a yes/no question and a colour grid, each open a window over the screen, loop
 * on GetKey until a key settles the matter, then close the window and hide the cursor. The first
 * answers by return value, the second through the caller's attribute byte.
 */
#include "dialogs.h"

#include "console/getkey.h"
#include "console/screenwriter.h"
#include "console/windows.h"

namespace vntx {

// Returns 1 for yes, 2 for no and 0 for Esc, so a plain truth test would take "no" as consent.
int AskYesNo(std::string_view question) {
  HideCursor();
  OpenWindow(25, 10, 54, 12, question, 0x70, 0x70);
  Screen& s = TheScreen();
  s.SetTextAttr(0x70);
  s.ClrScr();
  bool yes = true;
  int result = 0;
  for (;;) {
    // Both layouts fill columns 26 to 47 with YES at 34 and NO at 44, so each repaint wipes the
    // other's highlight.
    if (yes) {
      WriteAt(26, 11, 0x70, "      ");
      WriteAt(32, 11, 0x0E, "  YES  ");
      WriteAt(39, 11, 0x70, "     NO  ");
    } else {
      WriteAt(26, 11, 0x70, "        YES     ");
      WriteAt(42, 11, 0x0E, "  NO  ");
    }
    KeyCode k = GetKey();
    if (k == key::kLeft || k == key::kRight) { yes = !yes; continue; }
    if (k == key::kEsc) { result = 0; break; }
    if (k == 'Y' || k == 'y') { result = 1; break; }
    if (k == 'N' || k == 'n') { result = 2; break; }
    if (k == key::kEnter) { result = yes ? 1 : 2; break; }
  }
  CloseWindow();
  HideCursor();
  return result;
}

void PickColour(int col, int row, std::uint8_t& attr, std::string_view title) {
  HideCursor();
  OpenWindow(col, row, col + 17, row + 9, title, 0x1E, 0x03);
  const std::uint8_t start = attr;
  auto cellChar = [&](int f, int b) {
    // Compares with the starting colour, not the current one, so its mark stays put as the
    // selection moves.
    return static_cast<std::uint8_t>(b * 16 + f) == start ? '\xFE' : '\x07';
  };
  for (int b = 0; b < 8; ++b)
    for (int f = 0; f < 16; ++f)
      TheScreen().Put(col + 1 + f, row + 1 + b, static_cast<std::uint8_t>(cellChar(f, b)),
                      static_cast<std::uint8_t>(b * 16 + f));
  int f = attr & 0x0F;
  // Bit 7 is dropped: 0x9E starts at b=1, f=14, and Enter returns 0x1E, while Esc restores 0x9E.
  int b = (attr >> 4) & 0x07;
  for (;;) {
    TheScreen().Put(col + 1 + f, row + 1 + b, 0x08, static_cast<std::uint8_t>(b * 16 + f));
    KeyCode k = GetKey();
    int nf = f, nb = b;
    if (k == key::kLeft && f > 0) nf = f - 1;
    else if (k == key::kRight && f < 15) nf = f + 1;
    else if (k == key::kUp && b > 0) nb = b - 1;
    else if (k == key::kDown && b < 7) nb = b + 1;
    else if (k == key::kEnter || k == ' ') break;
    else if (k == key::kEsc) {
      attr = start;
      CloseWindow();
      HideCursor();
      return;
    }
    if (nf != f || nb != b) {
      TheScreen().Put(col + 1 + f, row + 1 + b, static_cast<std::uint8_t>(cellChar(f, b)),
                      static_cast<std::uint8_t>(b * 16 + f));
      f = nf;
      b = nb;
      // The caller's byte changes with every move, which is why Esc must write the start value
      // back.
      attr = static_cast<std::uint8_t>(b * 16 + f);
    }
  }
  attr = static_cast<std::uint8_t>(b * 16 + f);
  CloseWindow();
  HideCursor();
}

}  // namespace vntx
