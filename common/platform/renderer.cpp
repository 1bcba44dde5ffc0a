#include "renderer.h"

#include "textwrap.h"

#include <cstdio>

namespace vntx {
namespace {

// PC colour order (black, blue, green, cyan, red, magenta, brown, grey) to
// the ANSI order (black, red, green, yellow, blue, magenta, cyan, white).
constexpr int kAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};

void MoveTo(std::string& out, int col, int row) {
  char buf[24];
  std::snprintf(buf, sizeof buf, "\x1b[%d;%dH", row, col);
  out += buf;
}

}  // namespace

std::string Renderer::Sgr(std::uint8_t attr) const {
  int fg = attr & 0x0F;
  int bg = (attr >> 4) & 0x07;
  bool hi = (attr & 0x80) != 0;
  std::string s = "\x1b[0";
  char buf[32];
  if (opt_.linuxConsole) {
    if (fg >= 8) s += ";1";
    if (hi) s += ";5";  // the console shows blink as a bright background
    std::snprintf(buf, sizeof buf, ";%d;%d", 30 + kAnsi[fg & 7], 40 + kAnsi[bg]);
  } else {
    if (hi && opt_.blink) s += ";5";
    int fgCode = fg >= 8 ? 90 + kAnsi[fg - 8] : 30 + kAnsi[fg];
    int bgCode = (hi && !opt_.blink) ? 100 + kAnsi[bg] : 40 + kAnsi[bg];
    std::snprintf(buf, sizeof buf, ";%d;%d", fgCode, bgCode);
  }
  s += buf;
  s += 'm';
  return s;
}

std::string Renderer::CursorShapeSeq(std::uint16_t shape) const {
  if (cursor::IsHidden(shape)) return {};
  bool block = cursor::IsBlock(shape);
  if (opt_.linuxConsole) return block ? "\x1b[?6c" : "\x1b[?2c";
  return block ? "\x1b[2 q" : "\x1b[4 q";
}

std::string Renderer::Glyph(std::uint8_t ch) const {
  char32_t u = Cp437ToUnicode(ch);
  std::string out;
  if (opt_.charset == Charset::kUtf8) AppendUtf8(out, u);
  else if (opt_.charset == Charset::kLatin1 && u >= 0xA0 && u <= 0xFF) out += static_cast<char>(u);
  else out += AsciiFallback(u);
  return out;
}

std::string Renderer::Notice(int termCols, int termRows, int rows) {
  std::string out = "\x1b[0m\x1b[2J\x1b[H\x1b[?25l";
  char buf[200];
  std::snprintf(buf, sizeof buf,
                "This terminal is %dx%d. The program needs at least 80x%d: "
                "please make the window larger.",
                termCols, termRows, rows);
  // Wrapped by hand at blanks (autowrap is off).
  int width = termCols > 0 ? termCols : 80;
  int row = 1;
  for (const auto& line : WrapAtBlanks(buf, static_cast<std::size_t>(width))) {
    if (row > std::max(termRows, 1)) break;
    MoveTo(out, 1, row++);
    out += line;
  }
  return out;
}

bool Renderer::Fits(int rows, int termCols, int termRows) {
  if (termCols < Screen::kCols) return false;
  // A 43/50-line screen shows in part on 25 lines or more.
  return termRows >= rows || (rows > 25 && termRows >= 25);
}

std::string Renderer::Frame(const Screen& s, int termCols, int termRows) {
  const int rows = s.Rows();
  // A 43/50-line screen on a terminal of 25 lines or more: as many rows as
  // fit, and a notice on the terminal's last line.
  const bool partial = rows > 25 && termRows < rows && termRows >= 25 && termCols >= Screen::kCols;
  const int shownRows = partial ? termRows - 1 : rows;
  if (!Fits(rows, termCols, termRows)) {
    valid_ = false;
    if (noticeShown_) return {};
    noticeShown_ = true;
    return Notice(termCols, termRows, rows);
  }
  noticeShown_ = false;
  const auto& cells = s.Cells();
  bool full = !valid_ || lastRows_ != rows || last_.size() != cells.size();
  std::string body;
  if (full) {
    body += "\x1b[0m\x1b[2J";
    lastCursorShape_ = -1;
  }
  int curCol = -1, curRow = -1;
  int curAttr = -1;
  for (int r = 1; r <= shownRows; ++r) {
    for (int c = 1; c <= Screen::kCols; ++c) {
      std::size_t i = static_cast<std::size_t>((r - 1) * Screen::kCols + c - 1);
      if (!full && cells[i] == last_[i]) continue;
      if (curRow != r || curCol != c) MoveTo(body, c, r);
      if (cells[i].attr != curAttr) {
        body += Sgr(cells[i].attr);
        curAttr = cells[i].attr;
      }
      body += Glyph(cells[i].ch);
      curRow = r;
      // After the last column the terminal's cursor position is not to be
      // trusted (pending wrap); move explicitly next time.
      curCol = c < Screen::kCols ? c + 1 : -1;
    }
  }
  if (curAttr != -1) body += "\x1b[0m";
  if (partial && full) {
    char note[120];
    std::snprintf(note, sizeof note,
                  " The screen has %d lines; this window shows %d. Make it taller to see all. ",
                  rows, shownRows);
    MoveTo(body, 1, termRows);
    body += "\x1b[0;7m";
    body += note;
    body += "\x1b[0m";
  }
  std::uint16_t shape = s.CursorShape();
  bool hidden = cursor::IsHidden(shape) || s.CursorCol() < 1 || s.CursorRow() < 1 ||
                s.CursorCol() > Screen::kCols || s.CursorRow() > shownRows;
  bool cursorSame = hidden == lastCursorHidden_ &&
                    (hidden || (s.CursorCol() == lastCursorCol_ && s.CursorRow() == lastCursorRow_ &&
                                static_cast<int>(shape) == lastCursorShape_));
  last_ = cells;
  lastRows_ = rows;
  valid_ = true;
  if (body.empty() && cursorSame) return {};

  std::string out;
  if (opt_.synchronized) out += "\x1b[?2026h";
  if (!body.empty() && !lastCursorHidden_) out += "\x1b[?25l";  // no flicker while drawing
  out += body;
  if (!hidden) {
    MoveTo(out, s.CursorCol(), s.CursorRow());
    if (static_cast<int>(shape) != lastCursorShape_) out += CursorShapeSeq(shape);
    lastCursorShape_ = shape;
    out += "\x1b[?25h";
    lastCursorCol_ = s.CursorCol();
    lastCursorRow_ = s.CursorRow();
  } else if (!lastCursorHidden_) {
    out += "\x1b[?25l";
  }
  lastCursorHidden_ = hidden;
  if (opt_.synchronized) out += "\x1b[?2026l";
  return out;
}

}  // namespace vntx
