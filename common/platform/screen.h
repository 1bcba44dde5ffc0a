// The PC text screen as the programs see it: 80 columns by 25 rows (43 or
// 50 for the node manager's remote view) of character + attribute cells,
// a hardware cursor with a position and a BIOS shape word, and the
// CRT-style text window that Write/WriteLn/ClrScr/ClrEol work in.
//
// Programs draw only into this model; a terminal backend (terminal.h) shows
// it. Coordinates are 1-based, column first, as on the PC. Characters are
// CP437 bytes; attributes are PC text attributes (background * 16 +
// foreground, bit 7 bright background or blink).
//
//   Screen s;                       // 80 x 25, blank in attribute 07h
//   s.WriteAt(10, 3, 0x1E, "Hello");  // direct write, cursor stays
//   s.Window(5, 5, 40, 10);         // CRT text window (corners inclusive)
//   s.SetTextAttr(0x70); s.ClrScr(); s.Write("wraps and scrolls\r\n");
//   s.RowText(3) -> UTF-8 text of row 3, s.Get(10, 3).attr -> 0x1E
//
// A line sink (SetLineSink) receives everything written through the text
// window, which is how a program runs in line mode when its output is not
// a terminal (lineout.h).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace vntx {

struct Cell {
  std::uint8_t ch = ' ';
  std::uint8_t attr = 0x07;
  bool operator==(const Cell&) const = default;
};

// BIOS cursor shape words.
namespace cursor {
inline constexpr std::uint16_t kNormal = 0x0607;      // underline, colour adapter
inline constexpr std::uint16_t kInsert = 0x0407;      // half block, colour adapter
inline constexpr std::uint16_t kInsertMono = 0x070C;  // half block, monochrome
inline constexpr std::uint16_t kHidden = 0x2000;
inline constexpr bool IsHidden(std::uint16_t shape) { return (shape & 0x2000) != 0; }
// Whether a terminal should show a block rather than an underline.
bool IsBlock(std::uint16_t shape);
}  // namespace cursor

// The CRT text window: corners (absolute, inclusive), cursor relative to the
// window (1-based), text attribute.
struct TextWindowState {
  int left = 1, top = 1, right = 80, bottom = 25;
  int x = 1, y = 1;
  std::uint8_t attr = 0x07;
};

class Screen {
 public:
  static constexpr int kCols = 80;

  explicit Screen(int rows = 25);

  int Rows() const { return rows_; }
  int Cols() const { return kCols; }
  // Switches to 25, 43 or 50 rows; the screen is cleared and the text window
  // becomes the whole screen.
  void SetRows(int rows);

  // Cells. Positions outside the screen read as a blank and ignore writes.
  Cell Get(int col, int row) const;
  void Put(int col, int row, std::uint8_t ch, std::uint8_t attr);
  // Writes the text with one attribute from (col,row) on, continuing on the
  // next row past column 80 as video memory does; no control characters.
  void WriteAt(int col, int row, std::uint8_t attr, std::string_view text);
  // Writes cells with their own attributes (a saved area, a received screen).
  void WriteCells(int col, int row, const std::vector<Cell>& cells);
  void Fill(int left, int top, int right, int bottom, std::uint8_t ch, std::uint8_t attr);
  std::vector<Cell> SaveArea(int left, int top, int right, int bottom) const;
  void RestoreArea(int left, int top, int right, int bottom, const std::vector<Cell>& cells);
  const std::vector<Cell>& Cells() const { return cells_; }

  // Hardware cursor (absolute position) and shape.
  int CursorCol() const { return curCol_; }
  int CursorRow() const { return curRow_; }
  void SetCursor(int col, int row);
  std::uint16_t CursorShape() const { return shape_; }
  void SetCursorShape(std::uint16_t shape) { shape_ = shape; }

  // CRT text window, as Turbo-style programs use it.
  const TextWindowState& TextWindow() const { return win_; }
  void SetTextWindow(const TextWindowState& w);  // restore a saved state
  void Window(int left, int top, int right, int bottom);  // ignored when invalid
  void GotoXY(int x, int y);  // relative to the window; ignored outside it
  int WhereX() const { return win_.x; }
  int WhereY() const { return win_.y; }
  std::uint8_t TextAttr() const { return win_.attr; }
  void SetTextAttr(std::uint8_t attr) { win_.attr = attr; }
  // Writes at the window cursor: CR, LF, BS and BEL act, other characters
  // are put, wrapping at the right edge and scrolling at the bottom.
  void Write(std::string_view text);
  void WriteLn(std::string_view text = {});
  void ClrScr();
  void ClrEol();
  void InsLine();
  void DelLine();

  void SetLineSink(std::function<void(std::string_view)> sink) { sink_ = std::move(sink); }
  void SetBellHook(std::function<void()> bell) { bell_ = std::move(bell); }

  // Read-back for tests and diagnostics.
  std::string RowText(int row) const;       // UTF-8, glyphs as shown
  std::string RowBytes(int row) const;      // CP437 bytes
  std::string Text() const;                 // all rows, "\n" after each
  std::string RowAttrs(int row) const;      // two hex digits per cell
  // Text of a rectangle, rows joined by "\n", trailing blanks kept.
  std::string AreaText(int left, int top, int right, int bottom) const;

 private:
  bool Inside(int col, int row) const {
    return col >= 1 && col <= kCols && row >= 1 && row <= rows_;
  }
  void ScrollWindowUp();
  void SyncCursor();

  int rows_;
  std::vector<Cell> cells_;
  int curCol_ = 1, curRow_ = 1;
  std::uint16_t shape_ = cursor::kNormal;
  TextWindowState win_;
  std::function<void(std::string_view)> sink_;
  std::function<void()> bell_;
};

}  // namespace vntx
