/*
 * Edits one line of text in a field that may be narrower than the text. Each turn of the loop
 * moves the view to the cursor, draws the field, reads a key, offers it to the exit test and then
 * to the special handler, and applies what is left to the string. Positions count from 1: p is the
 * cursor, up to one past the last character, and v the first character shown. The text comes back
 * as edited whatever key ended it, so cancelling is up to the caller.
 */
#include "console/lineedit.h"

#include <algorithm>

#include "console/screenwriter.h"
#include "console/textutil.h"

namespace vntx::detail {

// The editor itself, at an absolute screen position.
LineEditResult RunLineEdit(int col, int row, int maxLen, int width, std::string_view initial,
                           const LineEditConfig& cfg) {
  maxLen = std::clamp(maxLen, 1, 255);
  if (width < 1) width = 1;
  const std::string start(initial.substr(0, static_cast<std::size_t>(maxLen)));
  std::string s = start;
  int p = static_cast<int>(s.size()) + 1;
  int v = 1;
  const int w = width;
  bool localInsert = true;
  bool& insert = cfg.insertMode ? *cfg.insertMode : localInsert;
  // With insert mode on, a printable first key replaces the old text; a different first key, such
  // as an arrow, keeps it for editing.
  bool replaceFirst = insert;
  int exitCode = 0;
  const bool markers = maxLen > w;
  auto len = [&] { return static_cast<int>(s.size()); };
  auto at = [&](int i) { return (i >= 1 && i <= len()) ? s[static_cast<std::size_t>(i - 1)] : '\0'; };
  auto putChar = [&](char c) {
    if ((len() >= maxLen && insert) || p > maxLen) return;
    if (insert || p > len()) s.insert(static_cast<std::size_t>(p - 1), 1, c);
    else s[static_cast<std::size_t>(p - 1)] = c;
    ++p;
  };
  for (;;) {
    // First close the gap left by deletions, then follow the cursor. With w = 10, a length of 12
    // and v = 5, eight characters would show, so v becomes 3. The cursor may stand one cell past
    // the field, at p = v + w.
    if (len() - v + 1 < w && v > 1) v = len() > w ? len() - w + 1 : 1;
    if (p > v + w) v = (p - w <= 1) ? 1 : p - w;
    if (p < v) v = p;
    std::string shown = v <= len() ? s.substr(static_cast<std::size_t>(v - 1)) : std::string();
    if (cfg.masked) shown.assign(shown.size(), '*');
    WriteAt(col, row, cfg.editAttr, PadRight(shown, ' ', w));
    if (markers && !cfg.markersInside) {
      WriteAt(col - 1, row, cfg.markerAttr, v > 1 ? "\x11" : " ");
      WriteAt(col + w, row, cfg.markerAttr, v + w - 1 < len() ? "\x10" : " ");
    } else if (markers) {
      if (v > 1) WriteAt(col, row, cfg.markerAttr, "\x11");
      if (v + w - 1 < len()) WriteAt(col + w - 1, row, cfg.markerAttr, "\x10");
    }
    // Drawn after the outside right marker, whose cell the cursor shares at this position.
    if (cfg.cursorSpace && p - v == w) WriteAt(col + w, row, 0x0F, " ");
    PlaceCursor(col + p - v, row);
    SetCursorShape(insert ? InsertCursor() : NormalCursor());

    KeyCode k = cfg.getKey();
    bool wasReplace = replaceFirst;
    replaceFirst = false;
    int exit = cfg.exitCode ? cfg.exitCode(k) : -1;
    if (exit >= 0) {
      exitCode = exit;
      break;
    }
    if (cfg.special && cfg.special(k)) continue;
    if (k >= 32 && k <= 255) {
      if (wasReplace) {
        s.clear();
        p = 1;
      }
      putChar(static_cast<char>(k));
      continue;
    }
    switch (k) {
      // The next key is read past the exit test, so even Enter or Esc can be entered as a
      // character.
      case key::Ctrl('P'): putChar(static_cast<char>(cfg.getKey() & 0xFF)); break;
      case key::kBackspace:
        if (p > 1) {
          s.erase(static_cast<std::size_t>(p - 2), 1);
          --p;
        }
        break;
      case key::kDel:
        if (p <= len()) s.erase(static_cast<std::size_t>(p - 1), 1);
        break;
      case key::kLeft: if (p > 1) --p; break;
      case key::kRight: if (p <= len()) ++p; break;
      case key::kHome: p = 1; break;
      case key::kEnd: p = len() + 1; break;
      case key::kCtrlLeft:
        // Step off a word start first, or the cursor would stay there: in "ab cd", 4 goes to 3,
        // over the blank to 2, then to 1.
        if (p > 1 && at(p) != ' ') --p;
        while (p > 1 && at(p) == ' ') --p;
        while (p > 1 && at(p - 1) != ' ') --p;
        break;
      case key::kCtrlRight:
        while (p <= len() && at(p) != ' ') ++p;
        while (p <= len() && at(p) == ' ') ++p;
        break;
      case key::Ctrl('T'):
        if (p <= len()) {
          if (IsWordChar(at(p))) {
            while (p <= len() && IsWordChar(at(p))) s.erase(static_cast<std::size_t>(p - 1), 1);
          } else {
            s.erase(static_cast<std::size_t>(p - 1), 1);
          }
          while (p <= len() && at(p) == ' ') s.erase(static_cast<std::size_t>(p - 1), 1);
        }
        break;
      case key::Ctrl('Y'): s.clear(); p = 1; break;
      case key::Ctrl('R'): s = start; p = 1; break;
      case key::kIns: insert = !insert; break;
      default: break;
    }
  }
  if (!cfg.masked) {
    WriteAt(col, row, cfg.doneAttr, PadRight(s, ' ', w));
    if (markers && !cfg.markersInside) {
      WriteAt(col - 1, row, cfg.doneAttr, " ");
      WriteAt(col + w, row, cfg.doneAttr, " ");
    }
  }
  SetCursorShape(NormalCursor());
  return {s, exitCode};
}

}  // namespace vntx::detail
