// The screen writer: direct writes of characters and attributes, the
// cursor shape, and the pause that gives time back while waiting.
//
// Everything goes to the program's screen model (platform/terminal.h,
// TheScreen()); the terminal backend shows it when the program next waits
// for a key or calls Present().
//
//   WriteAt(10, 5, 0x1E, "text");     // 1-based column, row; no cursor move
//   SetCursorShape(cursor::kInsert);  // BIOS shape words, screen.h
//   std::uint16_t s = GetCursorShape();
//   NormalCursor()                    // the shape found at start-up
//   GotoXY / Write / ClrScr ... of the text window: TheScreen().Write(...)
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/screen.h"
#include "platform/terminal.h"

namespace vntx {

void WriteAt(int col, int row, std::uint8_t attr, std::string_view text);
void SetCursorShape(std::uint16_t shape);
std::uint16_t GetCursorShape();
// The normal cursor kept at start-up, and the insert-mode half block.
std::uint16_t NormalCursor();
std::uint16_t InsertCursor();
void HideCursor();
// Places the hardware cursor (absolute, 1-based).
void PlaceCursor(int col, int row);
// Gives the rest of the time slice away: shows the screen and yields.
void IdlePause();

}  // namespace vntx
