// The window stack: framed windows with a centred title that save the
// screen under them and give it back exactly when they close.
//
//   OpenWindow(25, 10, 54, 12, " Title ", 0x70, 0x70);  // framed
//   OpenWindow(1, 1, 80, 25, "", -1, -1);               // unframed, saves only
//   ... the text window is now the inside of the frame ...
//   CloseWindow();   // screen, text window and cursor as before
//
// The window on top has a double-line frame with its title in the title
// attribute; covered windows have single lines and their title in the
// frame attribute. CloseWindow with no open window does nothing.
#pragma once

#include <cstdint>
#include <string_view>

namespace vntx {

void OpenWindow(int left, int top, int right, int bottom, std::string_view title,
                int titleAttr, int frameAttr);
void CloseWindow();
int OpenWindowCount();
// Closes every open window (a program's way out).
void CloseAllWindows();

// Frame characters in the order top-left, top, top-right, left, right,
// bottom-left, bottom, bottom-right.
inline constexpr char kDoubleFrame[9] = "\xC9\xCD\xBB\xBA\xBA\xC8\xCD\xBC";
inline constexpr char kSingleFrame[9] = "\xDA\xC4\xBF\xB3\xB3\xC0\xC4\xD9";
// Draws a frame without touching the inside.
void DrawFrame(int left, int top, int right, int bottom, const char* chars, std::uint8_t attr);

}  // namespace vntx
