// What the keyboard and mouse deliver: keys as BIOS codes with the
// keyboard flags that were held, mouse clicks on text cells, and changes of
// the modifier state alone (Shift pressed or released without another key).
#pragma once

#include <cstdint>

#include "platform/keycodes.h"

namespace vntx {

struct MouseEvent {
  int col = 0, row = 0;  // 1-based text cell
  int button = 0;        // 0 left, 1 middle, 2 right, 64/65 wheel up/down
  bool press = true;     // false: released
};

struct InputEvent {
  enum class Kind { kKey, kMouse, kModifiers };
  Kind kind = Kind::kKey;
  KeyCode key = 0;
  std::uint16_t flags = 0;  // BIOS keyboard flags (kbflag::...)
  MouseEvent mouse;

  static InputEvent Key(KeyCode k, std::uint16_t f = 0) {
    InputEvent e;
    e.key = k;
    e.flags = f;
    return e;
  }
  bool operator==(const InputEvent& o) const {
    return kind == o.kind && key == o.key && flags == o.flags && mouse.col == o.mouse.col &&
           mouse.row == o.mouse.row && mouse.button == o.mouse.button &&
           mouse.press == o.mouse.press;
  }
};

}  // namespace vntx
