// Where the node manager finds its files, and its own settings.
//
//   NodeManagerPaths p = FindPaths(SystemDirectory());   // throws StartFailure
//   EditorSetting e = LoadEditorCommand(p.systemDir);    // VNETMGR.CFG
//   RemoteSettings r = ParseRemoteSettings(text);        // VNETMGR.CTL
//
// VNETMGR.CTL is a text file of "Name = value" lines; a line starting with
// ";" is a comment, and so is whatever follows ";" on a Node line:
//
//   DownConfirm = <the 18-character line the nodes expect after /DOWN>
//   Node 3 = 192.168.1.23          ; host or address, ":port" when not 139
//   Node 4 = [::1]:1139
#pragma once

#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace vntx::nodemgr {

inline constexpr const char* kEditorSettingFile = "VNETMGR.CFG";
inline constexpr const char* kRemoteSettingFile = "VNETMGR.CTL";
inline constexpr int kMaxNodes = 100;

// A start that cannot go on: the message goes to row 1 and to the shell.
struct StartFailure : std::runtime_error {
  using std::runtime_error::runtime_error;
};

struct NodeManagerPaths {
  std::string systemDir;  // host path ending in "/"
  std::string nodeDir;    // host path ending in "/"
  std::string nodeDirShown;  // as the sysop wrote it in VCONFIG.BBS, no trailing "\"
};

// Reads VCONFIG.BBS in the system directory for the node directory.
NodeManagerPaths FindPaths(const std::string& systemDir);

// "TOLINE3" in the node directory.
std::string CommandFilePath(const NodeManagerPaths& p, int node);

struct NodeAddress {
  std::string host;
  int port = 139;
};

struct RemoteSettings {
  std::string downConfirm;  // empty: not set, D refuses
  std::map<int, NodeAddress> nodes;
  std::vector<std::string> problems;  // "line 4: ..." for lines not understood
};

RemoteSettings ParseRemoteSettings(std::string_view text);
// The file in the system directory; a missing file gives empty settings.
RemoteSettings LoadRemoteSettings(const std::string& systemDir);

// "host", "host:port", "[v6]", "[v6]:port"; nothing when malformed.
std::optional<NodeAddress> ParseNodeAddress(std::string_view text);

// Record 0 of VNETMGR.CFG: the editor command (a str[127]); nothing when
// the file cannot be opened or read.
std::optional<std::string> LoadEditorCommand(const std::string& systemDir);
void SaveEditorCommand(const std::string& systemDir, std::string_view command);
// The first Q.EXE along PATH (host directories), or nothing.
std::optional<std::string> FindDefaultEditor(std::string_view pathVariable);

}  // namespace vntx::nodemgr
