// Environment and the system directory.
#pragma once

#include <string>
#include <string_view>

namespace vntx {

// The variable's value, or an empty text when it is not set.
std::string GetEnv(std::string_view name);

// The current directory as a host path ending in "/".
std::string CurrentDirectory();

// The system directory named by VNTX (a DOS or host path), normalised to a
// host path ending in "/"; the current directory when VNTX is empty.
std::string SystemDirectory();

// Directory of the running executable, ending in "/".
std::string ProgramDirectory();

}  // namespace vntx
