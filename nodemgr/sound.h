// The beep of the node manager's error boxes.
#pragma once

namespace vntx::nodemgr {

// A tone of `hz` for `ms`; the terminal bell where no sound output exists.
void PlayTone(int hz, int ms);

}  // namespace vntx::nodemgr
