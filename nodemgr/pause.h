// The short pauses after a message on row 1 (2 or 3 seconds), shown first.
#pragma once

#include <functional>

namespace vntx::nodemgr {

void PauseSeconds(int seconds);
// Tests look at the screen instead of waiting: the hook runs in place of
// the pause (nullptr: pauses again).
void SetPauseHookForTests(std::function<void(int seconds)> hook);

}  // namespace vntx::nodemgr
