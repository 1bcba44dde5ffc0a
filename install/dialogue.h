// The installer's conversation with the sysop, CRT style.
//
// On a terminal the screens are drawn as the DOS installer drew them: text
// colour 15, a banner on row 1 and the text in rows 3 to 25, keys read one
// at a time. With the output going to a pipe or file the same text comes
// out as plain lines; answers piped in are taken a line at a time (a
// question that wants one key takes the first key of its line, an empty
// line being Enter), so "printf 'y\n\n...' | INSTALL" answers one question
// per line. At the end of the piped answers every question gets Esc, which
// ends the installation as a "no" would.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "platform/consolestart.h"
#include "platform/keycodes.h"

namespace vntx::install {

class Dialogue {
 public:
  Dialogue();  // starts the console
  ~Dialogue();
  Dialogue(const Dialogue&) = delete;
  Dialogue& operator=(const Dialogue&) = delete;

  // Clears the screen and draws the banner; text continues on row 3.
  void NewScreen();
  void Line(std::string_view text = {});
  void Text(std::string_view text);

  // Y (either case) and Enter are yes.
  bool AskYes(std::string_view question);
  // True for Enter, false for any other key.
  bool AskEnter();
  // A line of text, at most maxLen characters; Enter alone takes `def`.
  // Nothing when the sysop pressed Esc.
  std::optional<std::string> AskText(std::string_view prompt, std::string_view def, std::size_t maxLen);

  // Whether answers come a line at a time (not from a terminal).
  bool LinedAnswers() const { return lined_; }

 private:
  KeyCode Key();
  // One key answer: on a terminal the key, from a pipe the first key of
  // the line (the rest of the line is dropped).
  KeyCode AnswerKey();

  ConsoleMode mode_;
  bool lined_;
};

}  // namespace vntx::install
