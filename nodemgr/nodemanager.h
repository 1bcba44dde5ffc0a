// VNETMGR: the sysop's console for a multi-node system. It shows every
// node's state from VUSERON.BBS, today's and the last 15 callers from
// CALLERS.BBS, sends messages and down commands to nodes through their
// command files TOLINE<n>, and takes over or reboots a node (remote.h).
//
//   NodeManagerOptions o;  o.args = {"/R"};  o.systemDir = SystemDirectory(); ...
//   std::string failure;
//   int code = RunNodeManager(o, &failure);   // on the installed terminal
//   // failure: the start-up message, for the shell once the terminal is back
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace vntx::nodemgr {

struct NodeManagerOptions {
  std::vector<std::string> args;
  std::string systemDir;     // host path ending in "/"
  std::string currentDir;    // where TEMPMSG lives
  std::string pathVariable;  // PATH, searched for the default editor
  std::string shell;         // Alt-J runs it
};

// 0 after Exit, 1 after a failed start (the message in *failure too).
int RunNodeManager(const NodeManagerOptions& options, std::string* failure);

// The banner of row 25 and of the way out.
std::string BannerText();

}  // namespace vntx::nodemgr
