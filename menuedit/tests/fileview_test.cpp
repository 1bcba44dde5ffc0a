// Display files on the screen model: each control code and sequence, and
// the real scene art of the ansilove examples.
#include "fileview.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace vntx::menuedit {
namespace {

// What is left after one file was shown: the screen, how often the view asked to wait, and whether
// the file's end mark was met.
struct Shown {
  Screen screen;
  int waits = 0;
  bool ended = false;
};

// Feeds the bytes in one piece. The view is gone on return, so Ended has to be copied out, while
// the screen lives on in s.
void Show(Shown& s, std::string_view bytes) {
  DisplayFileView v(s.screen, [&] { ++s.waits; });
  v.Feed(bytes);
  s.ended = v.Ended();
}

// The attribute byte holds blink in 80, the background in 70, bright in 08 and the foreground in
// 07. ESC[5;42;30m gives 80 + 20 + 00 = A0. Colour numbers change on the way: red is 31 in the
// sequence but 4 in the byte, so bright red is 0C.
TEST(DisplayFileView, CodesAndSequences) {
  // Members left out of a case are zero, which switches the attribute or cursor check off; real
  // columns start at 1.
  struct Case {
    const char* what;
    std::string bytes;
    int row;
    std::string text;      // row text from column 1
    int attrCol = 0;       // 0: no attribute check
    std::uint8_t attr = 0;
    int curX = 0, curY = 0;
  } cases[] = {
      {"plain text", "Hello", 1, "Hello", 1, 0x07, 6, 1},
      {"Ctrl-D and Ctrl-E skipped", "a\x04" "b\x05" "c", 1, "abc"},
      {"Ctrl-F and Ctrl-K take the next byte", "x\x06" "Ay\x0b" "Bz", 1, "x??y??z"},
      {"Tab is nine spaces", "a\tb", 1, "a         b"},
      {"LF moves down only", "ab\ncd", 2, "  cd"},
      {"CR LF", "ab\r\ncd", 2, "cd"},
      {"Ctrl-L clears", "junk\x0cok", 1, "ok  "},
      {"Ctrl-Z ends the file", "ab\x1a" "SAUCE00", 1, "ab     "},
      {"Ctrl-V is a glyph", "\x16", 1, "\xE2\x96\xAC"},
      {"bright red", "\x1b[1;31mR", 1, "R", 1, 0x0C},
      {"30-37 keep the bright bit", "\x1b[1m\x1b[34mB", 1, "B", 1, 0x09},
      {"background and blink", "\x1b[5;42;30mG", 1, "G", 1, 0xA0},
      {"reverse", "\x1b[7mV", 1, "V", 1, 0x70},
      {"reset", "\x1b[1;31m\x1b[0mN", 1, "N", 1, 0x07},
      {"clear screen", "old\x1b[2Jnew", 1, "new", 0, 0, 4, 1},
      {"goto row and column", "\x1b[3;5Hx", 3, "    x"},
      {"f goes too, 0 counts as 1", "\x1b[0;0fx", 1, "x"},
      {"missing row", "\x1b[;4Hx", 1, "   x"},
      {"cursor right stops at the edge", "\x1b[200Cx", 1, std::string(79, ' ') + "x"},
      {"ESC[255D is column 1", "abcdef\x1b[255Dx", 1, "xbcdef"},
      {"up stops at row 1", "\x1b[99Ax", 1, "x"},
      {"down stops at row 25", "\x1b[99Bx", 25, "x"},
      {"save and restore", "ab\x1b[s\r\n\r\ncd\x1b[ux", 1, "abx"},
      {"K clears to the end", "abcdef\x1b[3D\x1b[K", 1, "abc   "},
      {"2K returns to column 1 first", "abcdef\x1b[2Kx", 1, "x     "},
      {"unknown sequence skipped at its final byte", "\x1b[?7hText", 1, "Text"},
      {"unknown with many parameters", "\x1b[1;2;3;4;5;6;7;8;9;10;11;12zA", 1, "A"},
      {"huge number saturates", "\x1b[99999999999999999999Cx", 1, std::string(79, ' ') + "x"},
      {"ESC without [ takes one byte", "\x1b" "7ab", 1, "ab"},
      {"control inside a sequence abandons it", "\x1b[12\r\nx", 2, "x"},
      {"80 columns then CR LF leaves an empty row", std::string(80, 'a') + "\r\nb", 3, "b"},
      {"bell does not print", "a\x07" "b", 1, "ab"},
  };
  for (const auto& c : cases) {
    // A full row has already moved the cursor on: after 80 letters it stands in row 2, the CR LF
    // takes it to row 3, and the b lands there.
    SCOPED_TRACE(c.what);
    Shown s;
    Show(s, c.bytes);
    // Compares just as many characters as the case gives. Trailing blanks in a case therefore
    // matter: "ok  " proves that the last two letters of "junk" are gone.
    EXPECT_EQ(s.screen.AreaText(1, c.row, 80, c.row).substr(0, c.text.size()), c.text);
    if (c.attrCol) {
      EXPECT_EQ(s.screen.Get(c.attrCol, c.row).attr, c.attr);
    }
    if (c.curX) {
      EXPECT_EQ(s.screen.WhereX(), c.curX);
      EXPECT_EQ(s.screen.WhereY(), c.curY);
    }
  }
}

TEST(DisplayFileView, CtrlAWaitsAndCtrlZEnds) {
  Shown s;
  // Three Ctrl-A but two waits, since the third stands behind the Ctrl-Z and is no longer read.
  Show(s, "a\x01" "b\x01\x1a\x01");
  EXPECT_EQ(s.waits, 2);
  EXPECT_TRUE(s.ended);
}

// A file may be fed in pieces, so the view has to remember a half-read sequence, or a Ctrl-F still
// waiting for its byte, from one Feed to the next. The cuts fall at each byte, inside sequences
// too.
TEST(DisplayFileView, AnySplitGivesTheSameScreen) {
  std::string art = "\x1b[1;33;44mHead\x1b[0m\r\n\x1b[10C\x06Xz\x1b[?25lq\x1b[3;7Hw";
  Shown whole;
  Show(whole, art);
  // Cut 0 and cut size() make one piece empty, which must change nothing.
  for (std::size_t cut = 0; cut <= art.size(); ++cut) {
    SCOPED_TRACE(cut);
    Screen screen;
    DisplayFileView v(screen, [] {});
    v.Feed(std::string_view(art).substr(0, cut));
    v.Feed(std::string_view(art).substr(cut));
    EXPECT_EQ(screen.Cells(), whole.screen.Cells());
  }
}

// Binary mode keeps CR, LF and Ctrl-Z as they are in the file. A file that cannot be opened gives
// an empty string.
std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The scene art that ships with ansilove: 80-column pieces with colours
// and cursor moves. Shown on a screen tall enough to keep every row, no
// sequence may leak into the text and every row stays within 80 columns.
TEST(DisplayFileView, AnsiloveExamples) {
  const std::string dir = "/usr/share/doc/ansilove/examples";
  if (!std::filesystem::exists(dir)) GTEST_SKIP() << "ansilove examples not installed";
  int files = 0;
  for (const auto& e : std::filesystem::recursive_directory_iterator(dir)) {
    if (e.path().extension() != ".ans") continue;
    ++files;
    SCOPED_TRACE(e.path().string());
    std::string bytes = ReadAll(e.path().string());
    Shown s;
    s.screen.SetRows(50);
    Show(s, bytes);
    // A file holding a Ctrl-Z must have been ended by it; one without may simply run out of bytes.
    EXPECT_TRUE(s.ended || bytes.find('\x1a') == std::string::npos);
    std::string all = s.screen.Text();
    EXPECT_EQ(all.find('\x1b'), std::string::npos);
    // "[0;" on the screen would be the rest of a sequence that lost its ESC. The message is built
    // only on failure, when find has a hit; it starts up to 200 characters before it, but not
    // below 0.
    EXPECT_EQ(all.find("[0;"), std::string::npos) << all.substr(all.find("[0;") > 200 ? all.find("[0;") - 200 : 0, 300);
    // Something in colour was drawn.
    int coloured = 0;
    // 07 is the attribute of untouched cells, so this counts the cells drawn in another one.
    for (const Cell& c : s.screen.Cells()) coloured += c.attr != 0x07;
    EXPECT_GT(coloured, 200);
  }
  // Fails if the loop found nothing to check; the number is that of the .ans files the examples
  // directory is expected to hold.
  EXPECT_EQ(files, 5);
}

}  // namespace
}  // namespace vntx::menuedit
