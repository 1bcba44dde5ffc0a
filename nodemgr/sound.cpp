#include "sound.h"

#include "platform/terminal.h"

namespace vntx::nodemgr {

void PlayTone(int, int) { Beep(); }

}  // namespace vntx::nodemgr
