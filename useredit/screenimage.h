// Packed screen images: the two record screens are kept in the program as
// byte strings and drawn by one decoder.
//
// Codes, read from the top-left corner with attribute 0:
//   0-15   foreground := b, blink off, background kept
//   16-23  background := b - 16, foreground and blink kept
//   24     first column of the row after the one the last 24 (or the image)
//          started on
//   25 c   c + 1 spaces
//   26 c x c + 1 copies of character x
//   27     blink bit toggled
//   28-255 the byte as a character
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace vntx::useredit {

inline constexpr int kScreenCols = 80;
inline constexpr int kScreenRows = 25;

// A character-and-attribute picture of the whole text screen.
struct CellScreen {
  std::array<std::uint8_t, kScreenCols * kScreenRows> ch{};
  std::array<std::uint8_t, kScreenCols * kScreenRows> attr{};

  CellScreen() { ch.fill(' '); }
  static int Index(int col, int row) { return (row - 1) * kScreenCols + (col - 1); }
  // Writes text at (col,row) (1-based), clipped at the screen edge.
  void Put(int col, int row, std::uint8_t a, std::string_view text);
  void Fill(int col, int row, int count, std::uint8_t a, std::uint8_t c);
  friend bool operator==(const CellScreen&, const CellScreen&) = default;
};

// Draws an image into the screen; writes past the last cell are dropped and
// a code cut off by the end of the image does nothing.
void DecodeScreenImage(std::span<const std::uint8_t> image, CellScreen& screen);

// Packs rows 1..rows of a screen; cells after the last one that is not a
// space in attribute 0 are left out of each row.
std::vector<std::uint8_t> PackScreenImage(const CellScreen& screen, int rows);

// Brings a packed image to exactly `size` bytes without changing what it
// draws (space runs written out, then attribute codes that change nothing).
// Returns false when the image is already longer.
bool PadScreenImage(std::vector<std::uint8_t>& image, std::size_t size);

}  // namespace vntx::useredit
