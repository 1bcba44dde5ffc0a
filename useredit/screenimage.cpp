/*
 * Translates between a grid of characters with attributes and a compact byte stream. Decoding
 * walks the stream once, carrying the current attribute, the write position and the start of the
 * current row. Packing walks the grid row by row, tracks the same attribute so that it emits only
 * changes, and leaves out blank row ends. The decoder never clears cells, so those gaps come out
 * right only on a freshly constructed screen. Padding rewrites a finished stream to a fixed length
 * using codes that leave the picture unchanged.
 */
#include "screenimage.h"

#include <algorithm>
#include <string>

namespace vntx::useredit {

void CellScreen::Put(int col, int row, std::uint8_t a, std::string_view text) {
  // Clipping is per character, so text starting left of column 1 still shows its visible tail.
  for (std::size_t i = 0; i < text.size(); ++i) {
    int c = col + static_cast<int>(i);
    if (c < 1 || c > kScreenCols || row < 1 || row > kScreenRows) continue;
    ch[static_cast<std::size_t>(Index(c, row))] = static_cast<std::uint8_t>(text[i]);
    attr[static_cast<std::size_t>(Index(c, row))] = a;
  }
}

void CellScreen::Fill(int col, int row, int count, std::uint8_t a, std::uint8_t c) {
  // A negative count is raised to 0, because its cast to size_t would ask for a huge string.
  Put(col, row, a, std::string(static_cast<std::size_t>(std::max(count, 0)), static_cast<char>(c)));
}

void DecodeScreenImage(std::span<const std::uint8_t> image, CellScreen& screen) {
  constexpr std::size_t kCells = kScreenCols * kScreenRows;
  std::uint8_t attr = 0;
  std::size_t pos = 0, rowStart = 0;
  auto put = [&](std::uint8_t c, int n) {
    // Runs are not clipped at the row end; they flow into the next row and stop after the last
    // cell.
    for (int i = 0; i < n && pos < kCells; ++i, ++pos) {
      screen.ch[pos] = c;
      screen.attr[pos] = attr;
    }
  };
  for (std::size_t i = 0; i < image.size(); ++i) {
    std::uint8_t b = image[i];
    if (b <= 15) {
      attr = static_cast<std::uint8_t>((attr & 0x70) | b);
    } else if (b <= 23) {
      attr = static_cast<std::uint8_t>((attr & 0x8F) | ((b - 16) << 4));
    } else if (b == 24) {
      // Counts from the row start, not from pos, so a row whose blank end was left out still
      // advances by exactly one row.
      rowStart += kScreenCols;
      pos = rowStart;
    } else if (b == 25) {
      if (i + 1 >= image.size()) break;
      put(' ', image[++i] + 1);
    } else if (b == 26) {
      if (i + 2 >= image.size()) break;
      int n = image[i + 1] + 1;
      put(image[i + 2], n);
      i += 2;
    } else if (b == 27) {
      attr ^= 0x80;
    } else {
      put(b, 1);
    }
  }
}

namespace {

// Codes that move the current attribute to the wanted one.
void EmitAttr(std::vector<std::uint8_t>& out, std::uint8_t& cur, std::uint8_t want) {
  if (cur == want) return;
  std::uint8_t fg = want & 0x0F, bg = (want >> 4) & 0x07;
  bool blink = want & 0x80;
  // A foreground code also clears blink, so it is sent even for an unchanged foreground when blink
  // must go: 0x8A to 0x0A emits just 10.
  if ((cur & 0x0F) != fg || ((cur & 0x80) && !blink)) {
    out.push_back(fg);
    cur = static_cast<std::uint8_t>((cur & 0x70) | fg);
  }
  if (((cur >> 4) & 0x07) != bg) {
    out.push_back(static_cast<std::uint8_t>(16 + bg));
    cur = static_cast<std::uint8_t>((cur & 0x8F) | (bg << 4));
  }
  if (static_cast<bool>(cur & 0x80) != blink) {
    out.push_back(27);
    cur ^= 0x80;
  }
}

}  // namespace

std::vector<std::uint8_t> PackScreenImage(const CellScreen& s, int rows) {
  std::vector<std::uint8_t> out;
  std::uint8_t cur = 0;
  for (int row = 1; row <= rows; ++row) {
    if (row > 1) out.push_back(24);
    int base = (row - 1) * kScreenCols;
    // end becomes the number of columns worth storing; an entirely blank row gives 0 and adds only
    // its row code.
    int end = kScreenCols;
    while (end > 0 && s.ch[static_cast<std::size_t>(base + end - 1)] == ' ' &&
           s.attr[static_cast<std::size_t>(base + end - 1)] == 0)
      --end;
    for (int col = 0; col < end;) {
      std::uint8_t c = s.ch[static_cast<std::size_t>(base + col)];
      std::uint8_t a = s.attr[static_cast<std::size_t>(base + col)];
      int n = 1;
      // The limit of 256 keeps n - 1 within the one count byte.
      while (col + n < end && n < 256 && s.ch[static_cast<std::size_t>(base + col + n)] == c &&
             s.attr[static_cast<std::size_t>(base + col + n)] == a)
        ++n;
      EmitAttr(out, cur, a);
      if (c == ' ' && n >= 2) {
        out.insert(out.end(), {25, static_cast<std::uint8_t>(n - 1)});
      } else if (n >= 3 || c < 28) {
        out.insert(out.end(), {26, static_cast<std::uint8_t>(n - 1), c});
      } else {
        out.insert(out.end(), static_cast<std::size_t>(n), c);
      }
      col += n;
    }
  }
  return out;
}

bool PadScreenImage(std::vector<std::uint8_t>& image, std::size_t size) {
  if (image.size() > size) return false;
  // Write short space runs out as plain spaces while that does not overshoot.
  for (std::size_t i = 0; i + 1 < image.size() && image.size() < size;) {
    std::uint8_t b = image[i];
    if (b == 25) {
      std::size_t n = static_cast<std::size_t>(image[i + 1]) + 1;
      // The two code bytes become n spaces. Code 25 with count byte 4 turns into five spaces,
      // growing the image by 3, and is skipped if fewer than 3 bytes are still needed.
      if (image.size() - 2 + n <= size) {
        image.erase(image.begin() + static_cast<std::ptrdiff_t>(i), image.begin() + static_cast<std::ptrdiff_t>(i) + 2);
        image.insert(image.begin() + static_cast<std::ptrdiff_t>(i), n, ' ');
        i += n;
        continue;
      }
      i += 2;
    } else if (b == 26) {
      // Steps over the count and the character, which could otherwise be mistaken for codes.
      i += 3;
    } else {
      ++i;
    }
  }
  // The rest: background codes that repeat the final background, which
  // change nothing at all.
  std::uint8_t attr = 0;
  for (std::size_t i = 0; i < image.size(); ++i) {
    std::uint8_t b = image[i];
    if (b <= 15) attr = static_cast<std::uint8_t>((attr & 0x70) | b);
    else if (b <= 23) attr = static_cast<std::uint8_t>((attr & 0x8F) | ((b - 16) << 4));
    else if (b == 25) ++i;
    else if (b == 26) i += 2;
    else if (b == 27) attr ^= 0x80;
  }
  image.resize(size, static_cast<std::uint8_t>(16 + ((attr >> 4) & 7)));
  return true;
}

}  // namespace vntx::useredit
