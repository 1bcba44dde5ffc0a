// Line-mode output: plain lines for cron, batch files and pipes.
//
// A program whose standard output is not a terminal must not send escape
// sequences. LineWriter turns CP437 text into the output's charset (UTF-8
// unless the locale says otherwise) and writes it as it comes; it never
// writes anything but the text and its line ends.
//
//   if (!StdoutIsTerminal()) UseLineMode(TheScreen());
//   TheScreen().WriteLn("Packing USERS.BBS");   // -> "Packing USERS.BBS\n"
//
// UseLineMode makes every Write/WriteLn through the screen's text window go
// to stdout as plain text (CR LF becomes LF); direct writes (WriteAt) stay
// in the model only.
#pragma once

#include <string>
#include <string_view>

#include "platform/cp437.h"
#include "platform/screen.h"

namespace vntx {

bool StdoutIsTerminal();

class LineWriter {
 public:
  explicit LineWriter(int fd = 1);
  LineWriter(int fd, Charset cs) : fd_(fd), cs_(cs) {}
  void Write(std::string_view cp437);
  void WriteLn(std::string_view cp437 = {});

 private:
  int fd_;
  Charset cs_;
  bool pendingCr_ = false;
};

// Routes the screen's text-window output to stdout as plain lines.
void UseLineMode(Screen& screen);

}  // namespace vntx
