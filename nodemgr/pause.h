// The short pauses after a message on row 1 (2 or 3 seconds), shown first.
#pragma once

namespace vntx::nodemgr {

void PauseSeconds(int seconds);

}  // namespace vntx::nodemgr
