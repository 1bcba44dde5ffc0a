// The whole menu editor, for main and for tests on the headless terminal.
#pragma once

#include <string>
#include <vector>

namespace vntx::menuedit {

// Runs from start-up to the end procedure; `systemDir` is the directory
// the program was started in. Returns the exit code; *farewell gets the
// lines to print after the terminal is given back.
int RunMenuEditor(const std::string& systemDir, const std::vector<std::string>& args,
                  std::vector<std::string>* farewell);

}  // namespace vntx::menuedit
