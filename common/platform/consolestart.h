// How a program meets its sysop: the one call at start and the one at end.
//
//   Full-screen programs (user editor, menu editor, node manager, ...):
//     if (!StartFullScreen()) { std::fputs("needs a terminal\n", stderr); return 1; }
//     ... draw into TheScreen(), ReadKey() ...
//     EndConsole();
//
//   CRT-style programs (a banner, lines, a progress bar, maybe a key):
//     ConsoleMode m = StartCrtOutput();
//     TheScreen().ClrScr(); TheScreen().WriteLn("LINEUP ...");
//     ... kFullScreen never; kCrt: drawn on the terminal's normal screen and
//     left there at the end; kLineMode: stdout is a pipe or file, the text
//     window's Write/WriteLn go out as plain lines; keys come from the
//     terminal when stdin is one, else from the piped-in text (pipeinput.h),
//     and KeyPressed() is false when there is nothing at all.
//     EndConsole();
//
// The terminal is also given back on every other way out (see
// ttyterminal.h), so EndConsole is only the orderly path.
#pragma once

namespace vntx {

enum class ConsoleMode { kFullScreen, kCrt, kLineMode };

bool StartFullScreen();
ConsoleMode StartCrtOutput();
void EndConsole();

}  // namespace vntx
