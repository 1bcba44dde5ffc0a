// The local console: the status window drawn on the controlling terminal
// and the keys read from it, when there is a terminal that is not the
// caller's line.
#pragma once

#include <memory>
#include <vector>

#include "transfer/line.h"
#include "transfer/screen.h"

namespace vntx::transfer {

class LocalConsole {
 public:
  virtual ~LocalConsole() = default;
  virtual StatusScreen& screen() = 0;
  virtual KeyPoll keys() = 0;
};

// The controlling terminal, unless it is the line itself (one of the
// line's descriptors) or there is none: then nothing.
std::unique_ptr<LocalConsole> OpenLocalConsole(const std::vector<int>& lineFds);

// The status window and keys on whatever terminal backend is installed
// (the real one, or a headless one in tests); removes it at the end.
std::unique_ptr<LocalConsole> ConsoleOnInstalledTerminal();

}  // namespace vntx::transfer
