// VNTXUTIL's output: lines, two fixed screen rows and two colours.
//
// On a terminal the progress lines of INITFILEAREAS stay on their rows and
// are overwritten; into a file or a pipe every row becomes a plain line, so
// that a log of a batch run reads top to bottom.
#pragma once

#include <ostream>
#include <string_view>

namespace vntx::util {

class UtilScreen {
 public:
  UtilScreen(std::ostream& out, bool terminal) : out_(out), terminal_(terminal) {}
  bool terminal() const { return terminal_; }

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
  void ColourLine(int colour, std::string_view text);

 private:
  std::ostream& out_;
  bool terminal_;
  bool open_ = false;
};

}  // namespace vntx::util
