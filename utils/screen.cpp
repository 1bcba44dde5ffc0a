/*
 * Writes lines, rows and colours while tracking whether a line is open, so that a whole line never
 * continues unfinished text. Positioned output is presented after each write; line mode ends the
 * open line instead of moving the cursor.
 */
#include "utils/screen.h"

#include "platform/terminal.h"

namespace vntx::util {

namespace {
constexpr std::uint8_t kNormalText = 0x07;
}

void UtilScreen::Show() {
  if (positioned_) Present();
}

void UtilScreen::Clear() {
  screen_.ClrScr();
  open_ = false;
}

void UtilScreen::EndLine() {
  if (open_) screen_.WriteLn();
  open_ = false;
}

void UtilScreen::Line(std::string_view text) {
  EndLine();
  screen_.WriteLn(text);
  Show();
}

void UtilScreen::Text(std::string_view text) {
  screen_.Write(text);
  open_ = true;
  Show();
}

void UtilScreen::AtRow(int row, std::string_view text) {
  if (positioned_) {
    screen_.GotoXY(1, row);
    screen_.Write(text);
    // Without this, the tail of a longer earlier text would stay on the row.
    screen_.ClrEol();
  } else {
    EndLine();
    screen_.Write(text);
  }
  open_ = true;
  Show();
}

void UtilScreen::ColourLine(std::uint8_t colour, std::string_view text) {
  EndLine();
  screen_.SetTextAttr(colour);
  screen_.WriteLn(text);
  screen_.SetTextAttr(kNormalText);
  Show();
}

}  // namespace vntx::util
