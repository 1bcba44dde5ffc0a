/*
 * Turns key presses into answers, on a drawn screen or in a plain transcript. Two separate facts
 * steer it: mode_ decides how output looks and whether typing is echoed, lined_ whether a one-key
 * answer uses up its whole input line. The questions all read through Key, where a missing
 * keyboard becomes Esc.
 */
#include "install/dialogue.h"

#include <unistd.h>

#include "platform/screen.h"
#include "platform/terminal.h"

namespace vntx::install {
namespace {

using namespace key;

constexpr std::uint8_t kTextColour = 15;
constexpr std::uint8_t kBannerColour = 0x1F;
constexpr const char* kBanner = " INSTALL 1.0 \xC4 sets up a new Vantorix system in this directory ";
constexpr int kFirstTextRow = 3;

bool Printable(KeyCode k) { return k >= 0x20 && k < 0x100 && k != 0x7F; }

}  // namespace

Dialogue::Dialogue() : mode_(StartCrtOutput()), lined_(!::isatty(0)) {}

Dialogue::~Dialogue() { EndConsole(); }

void Dialogue::NewScreen() {
  Screen& s = TheScreen();
  s.Window(1, 1, 80, 25);
  s.SetTextAttr(kTextColour);
  if (mode_ == ConsoleMode::kLineMode) {
    // A transcript has no screens: a blank line and the banner stand for one.
    s.WriteLn();
    s.WriteLn(kBanner);
    s.WriteLn();
    return;
  }
  s.ClrScr();
  // Drawn while the window is still the full screen. The banner's 63 characters get 17 spaces;
  // beyond 80 the unsigned subtraction would wrap.
  s.WriteAt(1, 1, kBannerColour, std::string(kBanner) + std::string(80 - std::string_view(kBanner).size(), ' '));
  s.Window(1, kFirstTextRow, 80, 25);
  s.GotoXY(1, 1);
  Present();
}

void Dialogue::Line(std::string_view text) {
  TheScreen().WriteLn(text);
  Present();
}

void Dialogue::Text(std::string_view text) {
  TheScreen().Write(text);
  Present();
}

KeyCode Dialogue::Key() {
  try {
    return ReadKey();
  } catch (const NoTerminal&) {
    return kEsc;  // no keyboard and nothing piped in: nobody can say yes
  }
}

KeyCode Dialogue::AnswerKey() {
  KeyCode first = Key();
  // For a piped "yes", y is the answer and the rest is read away up to Enter, so the next question
  // starts on its own line. Esc also stops the loop, as input may end without Enter.
  if (lined_ && first != kEnter && first != kEsc) {
    for (KeyCode k = Key(); k != kEnter && k != kEsc; k = Key()) {
    }
  }
  return first;
}

bool Dialogue::AskYes(std::string_view question) {
  Text(question);
  KeyCode k = AnswerKey();
  bool yes = k == kEnter || k == 'y' || k == 'Y';
  Line(yes ? "Y" : "N");
  return yes;
}

bool Dialogue::AskEnter() {
  KeyCode k = AnswerKey();
  if (mode_ == ConsoleMode::kLineMode) Line(k == kEnter ? "<ENTER>" : "<abort>");
  return k == kEnter;
}

std::optional<std::string> Dialogue::AskText(std::string_view prompt, std::string_view def, std::size_t maxLen) {
  Text(std::string(prompt) + " [" + std::string(def) + "]: ");
  std::string text;
  bool echo = mode_ != ConsoleMode::kLineMode;
  for (;;) {
    KeyCode k = Key();
    if (k == kEsc) {
      Line();
      return std::nullopt;
    }
    if (k == kEnter) break;
    if (k == kBackspace || k == kCtrlBackspace) {
      if (!text.empty()) {
        text.pop_back();
        if (echo) Text("\b \b");
      }
    } else if (Printable(k) && text.size() < maxLen) {
      text += static_cast<char>(k);
      if (echo) Text(std::string(1, static_cast<char>(k)));
    }
  }
  // Echoed text is already on the screen and needs only its line end; a transcript gets the whole
  // answer here.
  Line(echo ? std::string_view() : std::string_view(text));
  return text.empty() ? std::string(def) : text;
}

}  // namespace vntx::install
