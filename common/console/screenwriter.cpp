/*
 * Free functions that pass screen and cursor requests on to the shared TheScreen() or return fixed
 * cursor shapes.
 */
#include "screenwriter.h"

#include <sched.h>

namespace vntx {

void WriteAt(int col, int row, std::uint8_t attr, std::string_view text) {
  TheScreen().WriteAt(col, row, attr, text);
}

void SetCursorShape(std::uint16_t shape) { TheScreen().SetCursorShape(shape); }
std::uint16_t GetCursorShape() { return TheScreen().CursorShape(); }
std::uint16_t NormalCursor() { return cursor::kNormal; }
std::uint16_t InsertCursor() { return cursor::kInsert; }
void HideCursor() { SetCursorShape(cursor::kHidden); }
void PlaceCursor(int col, int row) { TheScreen().SetCursor(col, row); }

// Present comes first, so pending writes are shown before the processor is given up.
void IdlePause() {
  Present();
  sched_yield();
}

}  // namespace vntx
