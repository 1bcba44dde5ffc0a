#include "utils/screen.h"

#include <string>

namespace vntx::util {
namespace {

// PC text colour (0..15) as a terminal colour sequence.
std::string ColourSequence(int colour) {
  static const int kAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};  // PC order to ANSI order
  int base = 30 + kAnsi[colour & 7];
  return std::string("\x1b[") + ((colour & 8) ? "1;" : "0;") + std::to_string(base) + "m";
}

}  // namespace

void UtilScreen::Put(std::string_view cp437) { out_ << EncodeCp437(cp437, charset_, true); }

void UtilScreen::Clear() {
  if (terminal_) out_ << "\x1b[2J\x1b[H";
  open_ = false;
}

void UtilScreen::EndLine() {
  if (open_) out_ << '\n';
  open_ = false;
}

void UtilScreen::Line(std::string_view text) {
  EndLine();
  Put(text);
  out_ << '\n';
  out_.flush();
}

void UtilScreen::Text(std::string_view text) {
  Put(text);
  open_ = true;
  out_.flush();
}

void UtilScreen::AtRow(int row, std::string_view text) {
  if (terminal_)
    out_ << "\x1b[" << row << ";1H";
  else
    EndLine();
  Put(text);
  if (terminal_) out_ << "\x1b[K";
  open_ = true;
  out_.flush();
}

void UtilScreen::ColourLine(int colour, std::string_view text) {
  EndLine();
  if (terminal_)
    out_ << ColourSequence(colour);
  Put(text);
  out_ << (terminal_ ? "\x1b[0m\n" : "\n");
  out_.flush();
}

}  // namespace vntx::util
