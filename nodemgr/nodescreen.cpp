/*
 * Takes messages in turn, a state and then its screen, and draws only a screen whose size fits the
 * state before it.
 */
#include "nodescreen.h"

#include <vector>

namespace vntx::nodemgr {

bool NodeScreenFeed::Take(std::string_view m, Screen& screen) {
  drawn_ = false;
  if (expectState_) {
    auto st = ParseNodeState(m);
    if (!st) return false;
    state_ = *st;
    expectState_ = false;
    return true;
  }
  // Set before the size check, so a state is expected next even when this screen is refused.
  expectState_ = true;
  if (!IsScreenOf(state_, m)) return false;
  Draw(m, screen);
  drawn_ = true;
  return true;
}

void NodeScreenFeed::Draw(std::string_view m, Screen& scr) const {
  // A 30-row node gets a 43-row local screen, of which the first 30 rows are overwritten.
  int rows = LocalRowsFor(state_.rows);
  if (scr.Rows() != rows) scr.SetRows(rows);
  std::vector<Cell> cells(m.size() / 2);
  for (std::size_t i = 0; i < cells.size(); ++i)
    cells[i] = {static_cast<std::uint8_t>(m[2 * i]), static_cast<std::uint8_t>(m[2 * i + 1])};
  scr.WriteCells(1, 1, cells);
  // A cursor off the node's screen is simply not shown.
  if (state_.cursorCol < Screen::kCols && state_.cursorRow < state_.rows) {
    scr.SetCursor(state_.cursorCol + 1, state_.cursorRow + 1);
    scr.SetCursorShape(state_.cursorShape);
  } else {
    scr.SetCursorShape(cursor::kHidden);
  }
}

}  // namespace vntx::nodemgr
