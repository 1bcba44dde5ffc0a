// What LINEUP needs of the screen, and the message-line conventions.
//
// LINEUP prints lines like a DOS command-line program: text in colours at
// the cursor, a progress bar and a countdown redrawn on the current line.
// On a terminal that goes through the console's CRT-style output; when
// stdout is a pipe or a file it becomes plain lines.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace vntx::lineup {

namespace attr {
inline constexpr std::uint8_t kLightGrey = 0x07;
inline constexpr std::uint8_t kWhite = 0x0F;
inline constexpr std::uint8_t kLightRed = 0x0C;
inline constexpr std::uint8_t kBlinkRed = 0x84;
inline constexpr std::uint8_t kYellowOnBlue = 0x1E;
}  // namespace attr

// Key codes as the console reads them.
inline constexpr int kEscape = 0x1B;

class LineupScreen {
 public:
  virtual ~LineupScreen() = default;
  // False when output goes to a pipe or a file: no colours, no redrawing,
  // no waiting for keys.
  virtual bool IsTerminal() const = 0;
  // Normal cursor, blink bit as bright background, cleared screen.
  virtual void Begin() = 0;
  // Cursor shape and blinking as they were; safe to call more than once.
  virtual void End() = 0;
  // True on a monochrome screen, where the banner has no colour.
  virtual bool IsMonochrome() const { return false; }
  // CP437 text at the cursor, which moves on.
  virtual void Write(std::string_view text, std::uint8_t attr) = 0;
  // Ends the current line.
  virtual void EndLine() = 0;
  // Ends the current line only when something stands on it.
  virtual void FreshLine() = 0;
  // Text at a 1-based column of the current line; the cursor stays.
  virtual void WriteAtColumn(int column, std::string_view text, std::uint8_t attr) = 0;
  // Blanks the current line and puts the cursor at its start.
  virtual void ClearLine() = 0;
  // Waits up to ms milliseconds for a key; the key code, or nothing.
  virtual std::optional<int> WaitKey(int ms) = 0;
};

// CP437 glyphs of the message texts.
inline constexpr std::string_view kSquare = "\xFE";      // message-line mark
inline constexpr std::string_view kBullet = "\xF9";      // saving step mark
inline constexpr std::string_view kFullBlock = "\xDB";   // progress done
inline constexpr std::string_view kLightShade = "\xB0";  // progress to do
inline constexpr std::string_view kVertical = "\xB3";    // usage column rule

// "■ " in light grey, the text in white, end of line.
void MessageLine(LineupScreen& s, std::string_view text);
// A line of text in one colour.
void TextLine(LineupScreen& s, std::string_view text, std::uint8_t attr = attr::kLightGrey);

// The progress bar on the current line: twenty cells from column 3 and the
// percentage behind them, redrawn only when a cell fills; the line is
// cleared when done reaches total. Plain output gets a line at each
// quarter instead.
class ProgressBar {
 public:
  ProgressBar(LineupScreen& s, std::int64_t total);
  void Update(std::int64_t done);

 private:
  LineupScreen& screen_;
  std::int64_t total_;
  int lastCells_ = -1;
  int lastPercent_ = -1;
  int lastQuarter_ = 0;
  bool finished_ = false;
};

// Percent done, to the nearest whole number.
int Percent(std::int64_t done, std::int64_t total);

}  // namespace vntx::lineup
