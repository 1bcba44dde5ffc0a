#include "pause.h"

#include <ctime>

#include "platform/terminal.h"

namespace vntx::nodemgr {

void PauseSeconds(int seconds) {
  Present();
  struct timespec ts {seconds, 0};
  while (nanosleep(&ts, &ts) != 0) {}
}

}  // namespace vntx::nodemgr
