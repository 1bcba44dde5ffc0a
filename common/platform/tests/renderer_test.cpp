// The renderer's output played into a terminal emulator (libvterm): the
// emulated screen must show what the model holds.
#include "platform/renderer.h"

#include <gtest/gtest.h>
#include <vterm.h>

#include <random>

namespace vntx {
namespace {

// PC colours have blue in bit 0 and red in bit 2, ANSI the other way round, so the table swaps
// these bits: 1 (blue) gives 4, 6 gives 3, and 5 stays 5.
constexpr int kAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// A libvterm terminal that takes the renderer's bytes through Feed and is then asked for cells,
// cursor and properties, with columns and rows counted from 1 as in Screen. libvterm keeps
// pointers to callbacks_ and to the object itself, so an Emulator must stay where it was built.
class Emulator {
 public:
  Emulator(int rows, int cols) : rows_(rows), cols_(cols) {
    vt_ = vterm_new(rows, cols);
    vterm_set_utf8(vt_, 1);
    screen_ = vterm_obtain_screen(vt_);
    callbacks_.settermprop = [](VTermProp p, VTermValue* v, void* user) {
      auto* self = static_cast<Emulator*>(user);
      if (p == VTERM_PROP_CURSORVISIBLE) self->cursorVisible = v->boolean;
      if (p == VTERM_PROP_CURSORSHAPE) self->cursorShape = v->number;
      if (p == VTERM_PROP_ALTSCREEN) self->altScreen = v->boolean;
      return 1;
    };
    // Installed before the reset, so that properties set by the reset reach the fields too.
    vterm_screen_set_callbacks(screen_, &callbacks_, this);
    vterm_screen_reset(screen_, 1);
  }
  ~Emulator() { vterm_free(vt_); }
  void Feed(const std::string& s) { vterm_input_write(vt_, s.data(), s.size()); }
  VTermScreenCell CellAt(int col, int row) const {
    VTermScreenCell c;
    // libvterm counts from 0 and names the row first: column 12, row 7 becomes {6, 11}.
    VTermPos pos{row - 1, col - 1};
    vterm_screen_get_cell(screen_, pos, &c);
    return c;
  }
  std::pair<int, int> Cursor() const {
    VTermPos pos;
    vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
    return {pos.col + 1, pos.row + 1};
  }
  std::string RowText(int row) const {
    std::string s;
    for (int c = 1; c <= cols_; ++c) {
      auto cell = CellAt(c, row);
      // A cell that was never written or was erased holds 0; it is read as a blank to keep the
      // columns in line.
      AppendUtf8(s, cell.chars[0] ? cell.chars[0] : U' ');
    }
    return s;
  }
  bool cursorVisible = true;
  int cursorShape = 0;
  bool altScreen = false;

 private:
  int rows_, cols_;
  VTerm* vt_;
  VTermScreen* screen_;
  VTermScreenCallbacks callbacks_{};
};

// Compares every cell of the model with the emulator.
void ExpectSame(const Screen& s, const Emulator& e, bool blink = false) {
  // The emulator must be at least as large as the model; cells beyond the model are not looked at.
  // A failed ASSERT ends only this function, and the calling test goes on.
  for (int r = 1; r <= s.Rows(); ++r) {
    for (int c = 1; c <= Screen::kCols; ++c) {
      Cell m = s.Get(c, r);
      auto v = e.CellAt(c, r);
      char32_t want = Cp437ToUnicode(m.ch);
      char32_t got = v.chars[0] ? v.chars[0] : U' ';
      ASSERT_EQ(got, want) << "char at " << c << "," << r;
      // The palette index compared below means something only for an indexed colour, so an RGB
      // colour has to fail first.
      ASSERT_TRUE(VTERM_COLOR_IS_INDEXED(&v.fg)) << c << "," << r;
      ASSERT_TRUE(VTERM_COLOR_IS_INDEXED(&v.bg)) << c << "," << r;
      int fg = m.attr & 15, bg = (m.attr >> 4) & 7;
      int wantFg = fg >= 8 ? 8 + kAnsi[fg - 8] : kAnsi[fg];
      // Bit 7 is either blink or a bright background. Attribute 0x9E has foreground 14, so 8 +
      // kAnsi[6] = 11, and background 1, which is 4 with blink on and 4 + 8 = 12 with it off.
      int wantBg = kAnsi[bg] + ((m.attr & 0x80) && !blink ? 8 : 0);
      ASSERT_EQ(v.fg.indexed.idx, wantFg) << "fg at " << c << "," << r;
      ASSERT_EQ(v.bg.indexed.idx, wantBg) << "bg at " << c << "," << r;
      ASSERT_EQ(v.attrs.blink != 0, blink && (m.attr & 0x80)) << c << "," << r;
    }
  }
}

// Draws from all byte values, control codes and bit 7 of the attribute included. The callers'
// fixed seeds make a failure repeatable.
void FillRandom(Screen& s, std::mt19937& rng) {
  for (int r = 1; r <= s.Rows(); ++r)
    for (int c = 1; c <= Screen::kCols; ++c)
      s.Put(c, r, static_cast<std::uint8_t>(rng() & 0xFF), static_cast<std::uint8_t>(rng() & 0xFF));
}

// The 2000 cells run through the 256 bytes more than seven times. As 7 is odd, i * 7 reaches every
// attribute as well; a given byte always meets the same one, such as 2 with 0x0E.
TEST(Renderer, FullFrameShowsEveryGlyphAndColour) {
  Screen s;
  // Every CP437 byte with every attribute at least once.
  for (int i = 0; i < 80 * 25; ++i)
    s.Put(i % 80 + 1, i / 80 + 1, static_cast<std::uint8_t>(i & 0xFF),
          static_cast<std::uint8_t>((i * 7) & 0xFF));
  Renderer r;
  Emulator e(25, 80);
  e.Feed(r.Frame(s, 80, 25));
  ExpectSame(s, e);
}

TEST(Renderer, DiffFramesKeepTheEmulatorInStep) {
  std::mt19937 rng(42);
  Screen s;
  FillRandom(s, rng);
  Renderer r;
  Emulator e(30, 100);  // a larger terminal: the screen sits top left
  // From here on each frame holds just the difference from the one before, so the emulator must be
  // fed all of them in order.
  e.Feed(r.Frame(s, 100, 30));
  ExpectSame(s, e);
  for (int round = 0; round < 20; ++round) {
    for (int k = 0; k < 40; ++k)
      s.Put(static_cast<int>(rng() % 80) + 1, static_cast<int>(rng() % 25) + 1,
            static_cast<std::uint8_t>(rng()), static_cast<std::uint8_t>(rng()));
    s.WriteAt(1, 25, 0x70, "last row, last column too");
    s.Put(80, 25, 'Z', 0x4E);
    std::string diff = r.Frame(s, 100, 30);
    // At most 40 + 25 + 1 = 66 cells change in a round, while a full redraw sends 2000 cells and
    // so at least 2000 bytes.
    EXPECT_LT(diff.size(), 2000u);  // only the changes
    e.Feed(diff);
    ExpectSame(s, e);
  }
  // Nothing changed: nothing is sent.
  EXPECT_EQ(r.Frame(s, 100, 30), "");
}

TEST(Renderer, FiftyLineScreen) {
  std::mt19937 rng(7);
  Screen s(50);
  FillRandom(s, rng);
  Renderer r;
  Emulator narrow(50, 70);
  narrow.Feed(r.Frame(s, 70, 50));  // too narrow: the notice
  EXPECT_NE(narrow.RowText(1).find("80x50"), std::string::npos);
  // 25 lines: the top 24 rows and a notice on the last line.
  Emulator small(25, 80);
  // The renderer remembers what it sent last, but the next emulator starts blank; Invalidate makes
  // it send everything again.
  r.Invalidate();
  small.Feed(r.Frame(s, 80, 25));
  EXPECT_NE(small.RowText(25).find("The screen has 50 lines"), std::string::npos);
  for (int c = 1; c <= 80; ++c)
    ASSERT_EQ(small.CellAt(c, 24).chars[0] ? small.CellAt(c, 24).chars[0] : U' ',
              Cp437ToUnicode(s.Get(c, 24).ch));
  r.Invalidate();
  Emulator e(50, 80);
  e.Feed(r.Frame(s, 80, 50));
  ExpectSame(s, e);
  // Same emulator and no Invalidate: the change of the row count must itself bring the redraw.
  s.SetRows(25);  // back to 25 lines: redrawn whole
  s.WriteAt(1, 1, 0x1F, "back");
  e.Feed(r.Frame(s, 80, 50));
  ExpectSame(s, e);
  // 0 means erased; a blank that was written would read as 0x20.
  EXPECT_EQ(e.CellAt(1, 30).chars[0], 0u);  // the rows below were cleared
}

TEST(Renderer, BlinkOption) {
  Screen s;
  // With blink on, bit 7 of 0x9E must set the blink attribute and leave the background at plain
  // blue.
  s.WriteAt(1, 1, 0x9E, "blinking yellow on blue");
  Renderer r({.blink = true});
  Emulator e(25, 80);
  e.Feed(r.Frame(s, 80, 25));
  ExpectSame(s, e, true);
}

TEST(Renderer, CursorPositionShapeAndVisibility) {
  Screen s;
  Renderer r;
  Emulator e(25, 80);
  s.SetCursor(12, 7);
  s.SetCursorShape(cursor::kNormal);
  e.Feed(r.Frame(s, 80, 25));
  EXPECT_EQ(e.Cursor(), std::make_pair(12, 7));
  EXPECT_TRUE(e.cursorVisible);
  EXPECT_EQ(e.cursorShape, VTERM_PROP_CURSORSHAPE_UNDERLINE);
  s.SetCursorShape(cursor::kInsert);
  // No cell differs from the last frame, so the renderer has to send cursor changes on their own.
  s.SetCursor(1, 25);
  e.Feed(r.Frame(s, 80, 25));
  EXPECT_EQ(e.Cursor(), std::make_pair(1, 25));
  EXPECT_EQ(e.cursorShape, VTERM_PROP_CURSORSHAPE_BLOCK);
  s.SetCursorShape(cursor::kHidden);
  e.Feed(r.Frame(s, 80, 25));
  EXPECT_FALSE(e.cursorVisible);
}

TEST(Renderer, SmallTerminalGetsANoticeThenTheScreen) {
  Screen s;
  s.WriteAt(1, 1, 0x1F, "Hello");
  Renderer r;
  Emulator e(20, 60);
  e.Feed(r.Frame(s, 60, 20));
  EXPECT_NE(e.RowText(1).find("This terminal is 60x20"), std::string::npos);
  EXPECT_FALSE(e.cursorVisible);
  EXPECT_EQ(r.Frame(s, 60, 20), "");  // shown once
  Emulator big(25, 80);
  // A new, blank emulator without an Invalidate: the new terminal size alone must bring a whole
  // frame.
  big.Feed(r.Frame(s, 80, 25));
  ExpectSame(s, big);
}

// The notice breaks between words, never inside one.
TEST(Renderer, TheNoticeWrapsAtBlanks) {
  Screen s;
  Renderer r;
  Emulator e(12, 23);
  e.Feed(r.Frame(s, 23, 12));
  std::string joined;
  for (int row = 1; row <= 12; ++row) {
    std::string text = e.RowText(row);
    while (!text.empty() && text.back() == ' ') text.pop_back();
    if (text.empty()) continue;
    // Rows are joined with one blank, so a word split over two rows would show a blank inside it
    // and fail the comparison.
    joined += (joined.empty() ? "" : " ") + text;
  }
  EXPECT_EQ(joined, "This terminal is 23x12. The program needs at least 80x25: please make the window larger.");
}

TEST(Renderer, AsciiTerminalGetsStandIns) {
  Screen s;
  // In CP437 these bytes are a double-line corner, a line, another corner and an a with two dots.
  s.WriteAt(1, 1, 0x07, "\xC9\xCD\xBB\x84");
  Renderer r({.charset = Charset::kAscii});
  std::string out = r.Frame(s, 80, 25);
  EXPECT_NE(out.find("+-+a"), std::string::npos);
  // Escape sequences pass this check, but any UTF-8 multibyte character would fail it.
  for (char c : out) EXPECT_LT(static_cast<unsigned char>(c), 0x80);
}

}  // namespace
}  // namespace vntx
