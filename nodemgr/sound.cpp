#include "sound.h"

#include "platform/sound.h"
#include "platform/terminal.h"

namespace vntx::nodemgr {

void PlayTone(int hz, int ms) {
  // Without a sound device the terminal's bell still tells the sysop.
  if (TheSound().Active()) SoundBeep(hz, ms);
  else Beep();
}

}  // namespace vntx::nodemgr
