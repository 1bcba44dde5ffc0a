// Whether another program has a file open.
//
// The nodes and the user editor open the user files deny-none; a program
// that rewrites them whole must not run under them, and on DOS its
// compatibility-mode open was refused (access denied) while they held the
// file. Here the same question is asked of the process table.
#pragma once

#include <string>
#include <vector>

namespace vntx::lineup {

// For each path, whether a process other than this one holds it open (as
// far as this user may see other processes' open files). One look at the
// process table serves all the paths.
std::vector<bool> OpenElsewhere(const std::vector<std::string>& paths);

}  // namespace vntx::lineup
