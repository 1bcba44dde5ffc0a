// Turns the screen model into terminal output: only the cells that changed
// since the last frame, as one string to be written in one go.
//
//   Renderer r({.charset = LocaleCharset()});
//   std::string bytes = r.Frame(screen, termCols, termRows);  // diff
//   r.Invalidate();   // next frame redraws everything (resume, resize)
//
// Colours: the 16 PC foreground colours and 8 background colours; bit 7 of
// the attribute is a bright background unless blink is asked for. Glyphs
// are the CP437 pictures in UTF-8, or a Latin-1/ASCII stand-in when the
// terminal's charset is narrower. The cursor is placed, shown or hidden and
// given the shape of the BIOS shape word (underline or block). A terminal
// smaller than the screen gets a notice instead of a cut-off screen.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/cp437.h"
#include "platform/screen.h"

namespace vntx {

struct RendererOptions {
  Charset charset = Charset::kUtf8;
  bool blink = false;          // bit 7 blinks instead of brightening
  bool linuxConsole = false;   // bold/blink for bright colours, its cursor codes
  bool synchronized = true;    // wrap frames in synchronized-update marks
};

class Renderer {
 public:
  explicit Renderer(RendererOptions o = {}) : opt_(o) {}
  std::string Frame(const Screen& s, int termCols, int termRows);
  // Whether a screen of `rows` shows on a terminal of that size; when it
  // does not, Frame gives the "make the window larger" notice instead.
  static bool Fits(int rows, int termCols, int termRows);
  void Invalidate() {
    valid_ = false;
    noticeShown_ = false;
    lastCursorHidden_ = false;
  }
  const RendererOptions& Options() const { return opt_; }

  // The SGR sequence for an attribute ("\x1b[0;97;44m").
  std::string Sgr(std::uint8_t attr) const;
  // Cursor shape sequence for a BIOS shape word ("" when hidden).
  std::string CursorShapeSeq(std::uint16_t shape) const;

 private:
  std::string Notice(int termCols, int termRows, int rows);
  std::string Glyph(std::uint8_t ch) const;

  RendererOptions opt_;
  bool valid_ = false;
  bool noticeShown_ = false;
  int lastRows_ = 0;
  std::vector<Cell> last_;
  int lastCursorShape_ = -1;
  bool lastCursorHidden_ = false;  // unknown at first: hide explicitly
  int lastCursorCol_ = 0, lastCursorRow_ = 0;
};

}  // namespace vntx
