#include "migrate/console.h"

#include <chrono>
#include <cstdio>
#include <thread>

#include "console/fields.h"
#include "platform/cp437.h"
#include "platform/keycodes.h"
#include "platform/terminal.h"

namespace vntx::migrate {

namespace {

constexpr char kMark = '\xFE';  // the small square in front of progress lines
// The turning bar: record i shows character i mod 8.
constexpr char kBar[] = "||//--\\\\";
// Drawing every record's bar costs more than the record; the screen is
// brought up to date this often.
constexpr std::int64_t kPresentEvery = 512;

Screen& S() { return TheScreen(); }

}  // namespace

Console::Console(bool terminal) : terminal_(terminal) {}

void Console::Write(std::uint8_t colour, std::string_view text) {
  S().SetTextAttr(colour);
  S().Write(text);
  if (terminal_) Present();
}

std::string Console::Shown(std::string_view host) { return Utf8ToCp437(host); }

void Console::UseRows(int top, int bottom) {
  S().Window(1, top, 80, bottom);
  ClearWindow();
}

void Console::ClearWindow() {
  if (!terminal_) return;
  S().SetTextAttr(colour::kText);
  S().ClrScr();
  Present();
}

void Console::TitleScreen() {
  if (!terminal_) {
    Write(colour::kHigh, "MIGRATE - converts QuickBBS 2.75, Remote Access 1.10+ and Maximus 2.x files\r\n");
    Write(colour::kHigh, "to the Vantorix format.\r\n");
    return;
  }
  Screen& s = S();
  s.Window(1, 1, 80, 25);
  s.SetTextAttr(colour::kText);
  s.ClrScr();
  s.Fill(1, 1, 80, 1, ' ', colour::kBar);
  const char* logo[] = {
      "\xC9\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD"
      "\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xBB",
      "\xBA   V A N T O R I X      M I G R A T E    \xBA",
      "\xC8\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD"
      "\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xBC",
  };
  for (int i = 0; i < 3; ++i) s.WriteAt(19, 8 + i, 0x1F, logo[i]);
  s.WriteAt(8, 14, colour::kHigh, "This program converts files from the QuickBBS 2.75, Remote Access 1.10+");
  s.WriteAt(8, 15, colour::kHigh, "and Maximus 2.x formats to the Vantorix format.");
  s.WriteAt(1, 25, colour::kBar, "Press any key to continue...");
  s.SetCursor(29, 25);
  Present();
  Key();
}

void Console::Banner() {
  if (terminal_) {
    S().Window(1, 1, 80, 25);
    S().SetTextAttr(colour::kText);
    S().ClrScr();
  }
  Write(11, "MIGRATE v1.0 - Vantorix import from other BBS packages\r\n");
  Write(colour::kRule, std::string(terminal_ ? 80 : 79, '\xC4'));
  if (!terminal_) Write(colour::kRule, "\r\n");
  if (terminal_) S().Window(1, 3, 80, 24);
}

void Console::Pause(int ms) {
  if (terminal_) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

std::uint16_t Console::Key() {
  if (!CurrentTerminal()) throw Stopped{};
  KeyCode k = ReadKey();
  if (k == key::kEsc) throw Stopped{};
  return k;
}

std::string Console::AnswerLine(bool ownLine) {
  std::string line;
  for (;;) {
    KeyCode k = Key();
    if (k == key::kEnter) break;
    if (k == key::kBackspace) {
      if (!line.empty()) line.pop_back();
    } else if (k >= 0x20 && k <= 0xFF) {
      line += static_cast<char>(k);
    }
  }
  // Echoed, so that a log of the run shows what was answered.
  Write(colour::kHigh, ownLine ? line + "\r\n" : line);
  return line;
}

char Console::ChoosePackage() {
  for (;;) {
    if (!terminal_) {
      std::string a = AnswerLine();
      if (a.empty()) return 0;
      if (a.size() == 1 && a[0] >= '1' && a[0] <= '3') return a[0];
      continue;
    }
    KeyCode k = Key();
    if (k == key::kEnter) return 0;
    if (k >= '1' && k <= '3') return static_cast<char>(k);
  }
}

std::string Console::InputLine(std::string_view prompt, int n) {
  Write(colour::kText, prompt);
  Write(colour::kRule, "[");
  if (!terminal_) {
    std::string a = AnswerLine(false);
    Write(colour::kRule, "]\r\n");
    return a;
  }
  int col = S().WhereX(), row = S().WhereY();
  Write(colour::kField, std::string(static_cast<std::size_t>(n), ' '));
  Write(colour::kRule, "]");
  FieldStyleRec saved = FieldStyle;
  FieldStyle.EditAttr = colour::kField;
  FieldStyle.DoneAttr = colour::kField;
  FieldStyle.ExitMask = exitmask::kEnter | exitmask::kEsc;
  if (!CurrentTerminal()) throw Stopped{};
  std::string text = EditLine(col, row, n, n, "");
  bool cancelled = FieldExit == 1;
  FieldStyle = saved;
  Write(colour::kText, "\r\n");
  if (cancelled) throw Stopped{};
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

bool Console::YesNo(std::string_view question) {
  Write(colour::kText, question);
  Write(colour::kHigh, " [Y/N]? ");
  for (;;) {
    char c = 0;
    if (terminal_) {
      c = static_cast<char>(Key() & 0xFF);
    } else {
      std::string a = AnswerLine();
      c = a.empty() ? 0 : a[0];
    }
    if (c == 'y' || c == 'Y' || c == 'n' || c == 'N') {
      bool yes = c == 'y' || c == 'Y';
      if (terminal_) Write(colour::kHigh, yes ? "Yes\r\n" : "No\r\n");
      return yes;
    }
  }
}

void Console::PressAnyKey() {
  Write(colour::kText, "\r\nPress any key to continue . . .");
  if (terminal_) Key();
  Write(colour::kText, "\r\n");
}

void Console::ErrorLine(const DosError& e) {
  Write(colour::kText, "\r\n");
  Write(colour::kErrorMark, "\xFE ");
  std::string text(DosErrorText(e.code()));
  if (!e.detail().empty()) text += " (" + e.detail() + ")";
  Write(colour::kRule, "Error: '" + Shown(e.file()) + "' -=> " + Shown(text) + "\r\n");
}

void Console::Step(const std::vector<std::string>& lines) {
  for (const auto& l : lines) Write(colour::kText, std::string("\r\n") + kMark + " " + Shown(l));
  if (terminal_) {
    savedShape_ = S().CursorShape();
    S().SetCursorShape(cursor::kHidden);
  }
}

void Console::Tick(std::int64_t i) {
  if (!terminal_) return;
  S().SetTextAttr(colour::kText);
  char bar[3] = {kBar[i % 8], '\b', 0};
  S().Write(bar);
  if (i % kPresentEvery == 0) Present();
}

void Console::EndStep() {
  if (!terminal_) return;
  S().Write(" \b");
  S().SetCursorShape(savedShape_ ? savedShape_ : cursor::kNormal);
  Present();
}

void Console::UserLine(int n, const std::string& name) {
  if (!terminal_) return;
  char buf[64];
  std::snprintf(buf, sizeof buf, "User : #%04d .. ", n);
  S().SetTextAttr(colour::kText);
  S().ClrEol();
  S().Write(std::string(buf) + name + "\r");
  if (n % kPresentEvery == 1) Present();
}

}  // namespace vntx::migrate
