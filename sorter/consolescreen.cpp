/*
 * Puts LINEUP's output on the shared screen model. Begin and End bracket a run: begun_ makes a
 * repeated call do nothing, so the End in the destructor is harmless after an explicit one. In
 * between, the pen goes back to light grey at line ends and clears.
 */
#include "sorter/consolescreen.h"

#include "console/screenwriter.h"
#include "platform/consolestart.h"
#include "platform/terminal.h"

namespace vntx::lineup {

void ConsoleScreen::Begin() {
  if (begun_) return;
  begun_ = true;
  // Saved before the change, so that End can restore the caller's cursor.
  savedShape_ = GetCursorShape();
  SetCursorShape(NormalCursor());
  Screen& s = TheScreen();
  s.SetTextAttr(attr::kLightGrey);
  s.ClrScr();
}

void ConsoleScreen::End() {
  if (!begun_) return;
  begun_ = false;
  TheScreen().SetTextAttr(attr::kLightGrey);
  SetCursorShape(savedShape_);
  if (!terminal_) return;
  // The terminal is given back; the run's lines stay on it.
  EndConsole();
  terminal_ = false;
}

void ConsoleScreen::Write(std::string_view text, std::uint8_t attr) {
  Screen& s = TheScreen();
  s.SetTextAttr(attr);
  s.Write(text);
}

void ConsoleScreen::EndLine() {
  Screen& s = TheScreen();
  s.SetTextAttr(attr::kLightGrey);
  s.WriteLn();
}

void ConsoleScreen::FreshLine() {
  if (TheScreen().WhereX() > 1) EndLine();
}

void ConsoleScreen::WriteAtColumn(int column, std::string_view text, std::uint8_t attr) {
  Screen& s = TheScreen();
  vntx::WriteAt(column, s.CursorRow(), attr, text);
  if (terminal_) Present();
}

void ConsoleScreen::ClearLine() {
  Screen& s = TheScreen();
  s.GotoXY(1, s.WhereY());
  s.SetTextAttr(attr::kLightGrey);
  s.ClrEol();
  if (terminal_) Present();
}

std::optional<int> ConsoleScreen::WaitKey(int ms) {
  if (!terminal_) return std::nullopt;
  auto e = ReadEvent(ms);
  // Another kind of event also ends the wait, so an empty result does not prove that ms have
  // passed.
  if (e && e->kind == InputEvent::Kind::kKey) return static_cast<int>(e->key);
  return std::nullopt;
}

}  // namespace vntx::lineup
