// The beep of the node manager's error boxes.
#pragma once

namespace vntx::nodemgr {

// A tone of `hz` for `ms` on the sound output (VNTX_SOUND); the terminal
// bell where none opens.
void PlayTone(int hz, int ms);

}  // namespace vntx::nodemgr
