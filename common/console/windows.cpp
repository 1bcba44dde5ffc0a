/*
 * Keeps a last-in, first-out stack of screen windows. Opening one records the text window, the
 * cursor position and the cells it will cover; closing takes the top one off and puts these back.
 * A framed window opening over another first redraws that one's frame as covered, and closing
 * redraws the window that is now on top.
 */
#include "windows.h"

#include <memory>
#include <string>
#include <vector>

#include "platform/terminal.h"

namespace vntx {
namespace {

struct WindowNode {
  int left, top, right, bottom;
  std::string title;
  std::uint8_t titleAttr = 0, frameAttr = 0;
  bool framed = false;
  TextWindowState savedText;
  int savedCurCol = 1, savedCurRow = 1;
  std::uint16_t savedShape = 0;
  std::vector<Cell> saved;
};

std::vector<std::unique_ptr<WindowNode>>& Stack() {
  static std::vector<std::unique_ptr<WindowNode>> stack;
  return stack;
}

void DrawTitle(const WindowNode& w, std::uint8_t attr) {
  int width = w.right - w.left + 1;
  // Two columns stay free for the corners; max() keeps a tiny width from turning into a huge
  // unsigned length.
  std::string t = w.title.substr(0, static_cast<std::size_t>(std::max(width - 2, 0)));
  if (t.empty()) return;
  // In columns 25 to 54 a title of 7 characters starts at 25 + (30 - 7) / 2 = 36.
  int col = w.left + (width - static_cast<int>(t.size())) / 2;
  TheScreen().WriteAt(col, w.top, attr, t);
}

void Redraw(const WindowNode& w, bool onTop) {
  if (!w.framed) return;
  DrawFrame(w.left, w.top, w.right, w.bottom, onTop ? kDoubleFrame : kSingleFrame, w.frameAttr);
  DrawTitle(w, onTop ? w.titleAttr : w.frameAttr);
}

}  // namespace

void DrawFrame(int left, int top, int right, int bottom, const char* chars, std::uint8_t attr) {
  Screen& s = TheScreen();
  auto ch = [&](int i) { return static_cast<std::uint8_t>(chars[i]); };
  s.Put(left, top, ch(0), attr);
  for (int c = left + 1; c < right; ++c) s.Put(c, top, ch(1), attr);
  s.Put(right, top, ch(2), attr);
  for (int r = top + 1; r < bottom; ++r) {
    s.Put(left, r, ch(3), attr);
    s.Put(right, r, ch(4), attr);
  }
  s.Put(left, bottom, ch(5), attr);
  for (int c = left + 1; c < right; ++c) s.Put(c, bottom, ch(6), attr);
  s.Put(right, bottom, ch(7), attr);
}

void OpenWindow(int left, int top, int right, int bottom, std::string_view title,
                int titleAttr, int frameAttr) {
  Screen& s = TheScreen();
  auto node = std::make_unique<WindowNode>();
  node->left = left;
  node->top = top;
  node->right = right;
  node->bottom = bottom;
  node->title = std::string(title);
  // Tested on the int arguments, because the casts below turn -1 into 255.
  node->framed = titleAttr != -1 && frameAttr != -1;
  node->titleAttr = static_cast<std::uint8_t>(titleAttr);
  node->frameAttr = static_cast<std::uint8_t>(frameAttr);
  // This comes before SaveArea, so that where the two windows overlap the saved cells already show
  // the covered frame.
  if (node->framed && !Stack().empty()) Redraw(*Stack().back(), false);
  // Recorded before Window() below replaces the text window.
  node->savedText = s.TextWindow();
  node->savedCurCol = s.CursorCol();
  node->savedCurRow = s.CursorRow();
  node->savedShape = s.CursorShape();
  s.Window(left, top, right, bottom);
  node->saved = s.SaveArea(left, top, right, bottom);
  if (node->framed) {
    Redraw(*node, true);
    s.Window(left + 1, top + 1, right - 1, bottom - 1);
  }
  Stack().push_back(std::move(node));
}

void CloseWindow() {
  if (Stack().empty()) return;
  Screen& s = TheScreen();
  std::unique_ptr<WindowNode> node = std::move(Stack().back());
  Stack().pop_back();
  s.RestoreArea(node->left, node->top, node->right, node->bottom, node->saved);
  s.SetTextWindow(node->savedText);
  s.SetCursor(node->savedCurCol, node->savedCurRow);
  // The restored cells may show this frame as covered, so it is drawn again as the top one; done
  // before the restore, it could be overwritten.
  if (!Stack().empty()) Redraw(*Stack().back(), true);
}

int OpenWindowCount() { return static_cast<int>(Stack().size()); }

void CloseAllWindows() {
  while (!Stack().empty()) CloseWindow();
}

}  // namespace vntx
