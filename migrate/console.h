// MIGRATE's dialogue with the sysop: coloured text in a CRT window, the
// input line, yes/no questions and the progress lines.
//
// On a terminal it is drawn as the PC program drew it and read key by key.
// In line mode (output into a pipe or a file) the same texts come out as
// plain lines, nothing waits for "any key", and every answer is one line
// of the piped-in text (or of the terminal the sysop sits at): the package
// number, a path, Y or N. Input that runs out, and Esc, stop the run.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "migrate/plan.h"

namespace vntx::migrate {

// The sysop stopped the dialogue (Esc, or the piped answers ran out).
struct Stopped {};

namespace colour {
inline constexpr std::uint8_t kText = 7, kHigh = 11, kRule = 14, kWarn = 12, kField = 27, kBar = 113,
                              kErrorMark = 140, kScanning = 139;
}

class Console : public Progress {
 public:
  explicit Console(bool terminal);
  bool terminal() const { return terminal_; }

  // Text (CP437, with CR LF) in a colour through the text window.
  void Write(std::uint8_t colour, std::string_view text);
  // A host text (a path) shown in CP437.
  static std::string Shown(std::string_view host);
  // The text window: rows top..bottom of the screen, cleared.
  void UseRows(int top, int bottom);
  void ClearWindow();
  void TitleScreen();
  void Banner();
  void Pause(int ms);

  // The package key: '1', '2' or '3'; 0 for a blank answer.
  char ChoosePackage();
  // The input line of n characters after `prompt`; the answer as typed.
  std::string InputLine(std::string_view prompt, int n);
  bool YesNo(std::string_view question);
  void PressAnyKey();

  // A failed file operation: "■ Error: 'file' -=> text".
  void ErrorLine(const DosError& e) override;
  void Step(const std::vector<std::string>& lines) override;
  void Tick(std::int64_t i) override;
  void EndStep() override;
  // The Maximus scan line of user number n.
  void UserLine(int n, const std::string& name);

 private:
  std::uint16_t Key();
  // One answer line, echoed (on a line of its own unless !ownLine).
  std::string AnswerLine(bool ownLine = true);
  bool terminal_;
  std::uint16_t savedShape_ = 0;
};

}  // namespace vntx::migrate
