// GetKey: the one key reader of the console units. Waits (showing the
// screen, running the idle hooks, costing no CPU) and returns the BIOS key
// code (platform/keycodes.h).
#pragma once

#include "platform/keycodes.h"
#include "platform/terminal.h"

namespace vntx {

inline KeyCode GetKey() { return ReadKey(); }

}  // namespace vntx
