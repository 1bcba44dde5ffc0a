// VNTXUTIL's output: lines, two fixed screen rows and two colours.
//
// On a terminal the progress lines of INITFILEAREAS stay on their rows and
// are overwritten; into a file or a pipe every row becomes a plain line, so
// that a log of a batch run reads top to bottom.
#pragma once

#include <ostream>
#include <string_view>

#include "platform/cp437.h"

namespace vntx::util {

class UtilScreen {
 public:
  // Texts are CP437, as the data files hold them; they reach the output in
  // its charset.
  UtilScreen(std::ostream& out, bool terminal, Charset charset = Charset::kUtf8)
      : out_(out), terminal_(terminal), charset_(charset) {}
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
  void Put(std::string_view cp437);
  std::ostream& out_;
  bool terminal_;
  Charset charset_;
  bool open_ = false;
};

}  // namespace vntx::util
