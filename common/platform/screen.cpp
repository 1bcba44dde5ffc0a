/*
 * Keeps the screen as one row-major vector of cells that can be drawn on in two ways. Direct calls
 * take absolute positions and leave the cursor alone, while the text-window calls turn the
 * window-relative x, y in win_ into absolute positions and store through Put, whose bounds check
 * covers them. SyncCursor copies the window cursor to the hardware cursor after a move.
 */
#include "screen.h"

#include <cstdio>

#include "cp437.h"

namespace vntx {

// The high byte is the first scan line of the cursor and the low byte the last. 0607h gives 7 - 6
// = 1, an underline; 0407h gives 3, a block.
bool cursor::IsBlock(std::uint16_t shape) {
  int start = (shape >> 8) & 0x1F;
  int end = shape & 0x1F;
  return end - start >= 2;
}

Screen::Screen(int rows) : rows_(rows), cells_(static_cast<std::size_t>(kCols * rows)) {
  win_.bottom = rows_;
}

void Screen::SetRows(int rows) {
  // Any other row count falls back to 25.
  if (rows != 25 && rows != 43 && rows != 50) rows = 25;
  rows_ = rows;
  cells_.assign(static_cast<std::size_t>(kCols * rows), Cell{});
  // This also puts the text attribute back to 07h; cursor shape, sink and bell hook stay.
  win_ = TextWindowState{};
  win_.bottom = rows_;
  curCol_ = curRow_ = 1;
}

Cell Screen::Get(int col, int row) const {
  if (!Inside(col, row)) return Cell{};
  return cells_[static_cast<std::size_t>((row - 1) * kCols + col - 1)];
}

void Screen::Put(int col, int row, std::uint8_t ch, std::uint8_t attr) {
  if (!Inside(col, row)) return;
  cells_[static_cast<std::size_t>((row - 1) * kCols + col - 1)] = Cell{ch, attr};
}

void Screen::WriteAt(int col, int row, std::uint8_t attr, std::string_view text) {
  if (col < 1 || row < 1) return;
  // A linear offset makes the text run on by itself: three characters from column 79 of row 1 fill
  // offsets 78, 79 and 80, the last being column 1 of row 2. Text past the last cell is dropped,
  // without scrolling.
  long off = static_cast<long>(row - 1) * kCols + col - 1;
  for (char c : text) {
    if (off >= static_cast<long>(cells_.size())) break;
    cells_[static_cast<std::size_t>(off++)] = Cell{static_cast<std::uint8_t>(c), attr};
  }
}

void Screen::WriteCells(int col, int row, const std::vector<Cell>& cells) {
  if (col < 1 || row < 1) return;
  long off = static_cast<long>(row - 1) * kCols + col - 1;
  for (const Cell& c : cells) {
    if (off >= static_cast<long>(cells_.size())) break;
    cells_[static_cast<std::size_t>(off++)] = c;
  }
}

void Screen::Fill(int left, int top, int right, int bottom, std::uint8_t ch, std::uint8_t attr) {
  for (int r = top; r <= bottom; ++r)
    for (int c = left; c <= right; ++c) Put(c, r, ch, attr);
}

std::vector<Cell> Screen::SaveArea(int left, int top, int right, int bottom) const {
  std::vector<Cell> out;
  // Off-screen positions are saved as blanks, so the cell order still matches when RestoreArea
  // walks the same rectangle.
  for (int r = top; r <= bottom; ++r)
    for (int c = left; c <= right; ++c) out.push_back(Get(c, r));
  return out;
}

void Screen::RestoreArea(int left, int top, int right, int bottom,
                         const std::vector<Cell>& cells) {
  std::size_t i = 0;
  for (int r = top; r <= bottom; ++r)
    for (int c = left; c <= right; ++c, ++i)
      if (i < cells.size()) Put(c, r, cells[i].ch, cells[i].attr);
}

// Leaves win_ alone, so the next window write continues from the window's own cursor.
void Screen::SetCursor(int col, int row) {
  curCol_ = col;
  curRow_ = row;
}

void Screen::SetTextWindow(const TextWindowState& w) {
  win_ = w;
  SyncCursor();
}

void Screen::Window(int left, int top, int right, int bottom) {
  if (left < 1 || top < 1 || right > kCols || bottom > rows_ || left > right || top > bottom)
    return;
  win_.left = left;
  win_.top = top;
  win_.right = right;
  win_.bottom = bottom;
  win_.x = win_.y = 1;
  SyncCursor();
}

void Screen::GotoXY(int x, int y) {
  if (x < 1 || y < 1 || x > win_.right - win_.left + 1 || y > win_.bottom - win_.top + 1) return;
  win_.x = x;
  win_.y = y;
  SyncCursor();
}

void Screen::SyncCursor() {
  curCol_ = win_.left + win_.x - 1;
  curRow_ = win_.top + win_.y - 1;
}

void Screen::ScrollWindowUp() {
  // Goes top down so that each row is read before it is overwritten.
  for (int r = win_.top; r < win_.bottom; ++r)
    for (int c = win_.left; c <= win_.right; ++c) {
      Cell below = Get(c, r + 1);
      Put(c, r, below.ch, below.attr);
    }
  Fill(win_.left, win_.bottom, win_.right, win_.bottom, ' ', win_.attr);
}

void Screen::Write(std::string_view text) {
  // The sink gets the text raw, control characters included.
  if (sink_) sink_(text);
  const int width = win_.right - win_.left + 1;
  const int height = win_.bottom - win_.top + 1;
  auto lineFeed = [&] {
    // The column is kept, so a new line needs CR as well.
    if (win_.y < height) ++win_.y;
    else ScrollWindowUp();
  };
  for (char ch : text) {
    switch (ch) {
      case '\r': win_.x = 1; break;
      case '\n': lineFeed(); break;
      case '\b': if (win_.x > 1) --win_.x; break;
      case '\a': if (bell_) bell_(); break;
      default:
        Put(win_.left + win_.x - 1, win_.top + win_.y - 1, static_cast<std::uint8_t>(ch),
            win_.attr);
        // Wraps as soon as the last column is filled: 80 characters and CR LF in a full-width
        // window move down two lines, and filling the bottom right cell scrolls.
        if (++win_.x > width) {
          win_.x = 1;
          lineFeed();
        }
    }
  }
  SyncCursor();
}

void Screen::WriteLn(std::string_view text) {
  Write(text);
  Write("\r\n");
}

void Screen::ClrScr() {
  Fill(win_.left, win_.top, win_.right, win_.bottom, ' ', win_.attr);
  win_.x = win_.y = 1;
  SyncCursor();
}

void Screen::ClrEol() {
  int row = win_.top + win_.y - 1;
  Fill(win_.left + win_.x - 1, row, win_.right, row, ' ', win_.attr);
}

void Screen::InsLine() {
  int row = win_.top + win_.y - 1;
  // Goes bottom up, the reverse of DelLine, or the cursor row would be copied into every row
  // below.
  for (int r = win_.bottom; r > row; --r)
    for (int c = win_.left; c <= win_.right; ++c) {
      Cell above = Get(c, r - 1);
      Put(c, r, above.ch, above.attr);
    }
  Fill(win_.left, row, win_.right, row, ' ', win_.attr);
}

void Screen::DelLine() {
  int row = win_.top + win_.y - 1;
  for (int r = row; r < win_.bottom; ++r)
    for (int c = win_.left; c <= win_.right; ++c) {
      Cell below = Get(c, r + 1);
      Put(c, r, below.ch, below.attr);
    }
  Fill(win_.left, win_.bottom, win_.right, win_.bottom, ' ', win_.attr);
}

std::string Screen::RowBytes(int row) const {
  std::string s;
  for (int c = 1; c <= kCols; ++c) s += static_cast<char>(Get(c, row).ch);
  return s;
}

std::string Screen::RowText(int row) const { return Cp437ToUtf8(RowBytes(row)); }

std::string Screen::Text() const {
  std::string s;
  for (int r = 1; r <= rows_; ++r) s += RowText(r) + "\n";
  return s;
}

std::string Screen::RowAttrs(int row) const {
  std::string s;
  char buf[4];
  for (int c = 1; c <= kCols; ++c) {
    std::snprintf(buf, sizeof buf, "%02X", Get(c, row).attr);
    s += buf;
  }
  return s;
}

std::string Screen::AreaText(int left, int top, int right, int bottom) const {
  std::string s;
  for (int r = top; r <= bottom; ++r) {
    std::string bytes;
    for (int c = left; c <= right; ++c) bytes += static_cast<char>(Get(c, r).ch);
    // The separator comes before each row but the first, so unlike Text there is no final newline.
    if (r > top) s += "\n";
    s += Cp437ToUtf8(bytes);
  }
  return s;
}

}  // namespace vntx
