// VNTXUTIL's output: lines, two fixed screen rows and two colours, on the
// console's text screen.
//
// On a terminal (CRT output) the progress lines of INITFILEAREAS stay on
// their rows and are overwritten; in line mode (a file or a pipe) every row
// becomes a plain line, so that a log of a batch run reads top to bottom.
#pragma once

#include <string_view>

#include "platform/screen.h"

namespace vntx::util {

class UtilScreen {
 public:
  // `positioned`: the screen is shown on a terminal, rows can be revisited.
  UtilScreen(Screen& screen, bool positioned) : screen_(screen), positioned_(positioned) {}

  void Clear();
  // A whole line: starts a new line when one is open.
  void Line(std::string_view text = {});
  // Text on the open line.
  void Text(std::string_view text);
  // Ends the open line, if any.
  void EndLine();
  // Text at the start of screen row `row` (1-based), the rest of the row
  // cleared; the line stays open for more text.
  void AtRow(int row, std::string_view text);
  // A whole line in a text colour (15 bright white, 14 yellow).
  void ColourLine(std::uint8_t colour, std::string_view text);

 private:
  void Show();
  Screen& screen_;
  bool positioned_;
  bool open_ = false;
};

}  // namespace vntx::util
