/*
 * Shows the pending screen, then sleeps or runs the hook in place of sleeping.
 */
#include "pause.h"

#include <ctime>

#include "platform/terminal.h"

namespace vntx::nodemgr {
namespace {
std::function<void(int)>& Hook() {
  static std::function<void(int)> hook;
  return hook;
}
}  // namespace

void PauseSeconds(int seconds) {
  Present();
  if (Hook()) {
    Hook()(seconds);
    return;
  }
  struct timespec ts {seconds, 0};
  // An interrupted nanosleep leaves the remaining time in ts for the next try.
  while (nanosleep(&ts, &ts) != 0) {}
}

void SetPauseHookForTests(std::function<void(int)> hook) { Hook() = std::move(hook); }

}  // namespace vntx::nodemgr
