// Where the status window is drawn: a grid of 80 x 25 cells of code-page
// 437 characters and PC text attributes (background * 16 + foreground).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace vntx::transfer {

class StatusScreen {
 public:
  virtual ~StatusScreen() = default;
  // Writes code-page 437 text from 1-based (col,row); text past column 80 is cut.
  virtual void Put(int col, int row, std::uint8_t attr, std::string_view text) = 0;
  // Scrolls the rectangle up one line; the bottom line becomes blanks in attr.
  virtual void ScrollUp(int left, int top, int right, int bottom, std::uint8_t attr) = 0;
  // Clears the whole screen to blanks in attr.
  virtual void Clear(std::uint8_t attr) = 0;
  // Writes a line of text below everything else (a message to the sysop).
  virtual void Line(std::string_view text) = 0;
  virtual void Flush() {}
};

// The screen as cells in memory; tests read it back.
class CellScreen : public StatusScreen {
 public:
  static constexpr int kCols = 80, kRows = 25;
  struct Cell {
    char ch = ' ';
    std::uint8_t attr = 7;
  };
  void Put(int col, int row, std::uint8_t attr, std::string_view text) override;
  void ScrollUp(int left, int top, int right, int bottom, std::uint8_t attr) override;
  void Clear(std::uint8_t attr) override;
  void Line(std::string_view text) override { lines_ += std::string(text) + "\n"; }

  const Cell& At(int col, int row) const { return cells_[static_cast<std::size_t>(row - 1)][static_cast<std::size_t>(col - 1)]; }
  // The characters of one row, columns from..to (1-based, inclusive).
  std::string Text(int row, int from = 1, int to = kCols) const;
  const std::string& lines() const { return lines_; }

 private:
  std::array<std::array<Cell, kCols>, kRows> cells_{};
  std::string lines_;
};

// No screen: FERRIX runs silently.
class NullScreen : public StatusScreen {
 public:
  void Put(int, int, std::uint8_t, std::string_view) override {}
  void ScrollUp(int, int, int, int, std::uint8_t) override {}
  void Clear(std::uint8_t) override {}
  void Line(std::string_view) override {}
};

}  // namespace vntx::transfer
