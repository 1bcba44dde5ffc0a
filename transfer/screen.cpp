/*
 * Keeps the status window as an in-memory grid, turning 1-based columns and rows into 0-based
 * indexes.
 */
#include "transfer/screen.h"

namespace vntx::transfer {

// The column advances even off the grid, so text starting at column 0 loses just its first
// character.
void CellScreen::Put(int col, int row, std::uint8_t attr, std::string_view text) {
  if (row < 1 || row > kRows) return;
  for (char c : text) {
    if (col >= 1 && col <= kCols) cells_[static_cast<std::size_t>(row - 1)][static_cast<std::size_t>(col - 1)] = {c, attr};
    ++col;
  }
}

// Copies from the top down, so each row is read before it is overwritten. The rectangle must lie
// within the grid.
void CellScreen::ScrollUp(int left, int top, int right, int bottom, std::uint8_t attr) {
  for (int r = top; r < bottom; ++r)
    for (int c = left; c <= right; ++c)
      cells_[static_cast<std::size_t>(r - 1)][static_cast<std::size_t>(c - 1)] =
          cells_[static_cast<std::size_t>(r)][static_cast<std::size_t>(c - 1)];
  for (int c = left; c <= right; ++c) cells_[static_cast<std::size_t>(bottom - 1)][static_cast<std::size_t>(c - 1)] = {' ', attr};
}

void CellScreen::Clear(std::uint8_t attr) {
  for (auto& row : cells_)
    for (auto& cell : row) cell = {' ', attr};
}

std::string CellScreen::Text(int row, int from, int to) const {
  std::string s;
  for (int c = from; c <= to; ++c) s += At(c, row).ch;
  return s;
}

}  // namespace vntx::transfer
