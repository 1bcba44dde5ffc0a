// The interactive node list: one row per node from VUSERON.BBS, tags, and
// the commands on the selected or tagged nodes.
//
//   NodeList list(paths, std::move(statusFile), remote /* nullptr: no R, B */, env);
//   list.Draw();      // the whole list, no keys
//   list.Run();       // keys until Esc
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/fileio.h"
#include "records/nodes.h"
#include "remote.h"
#include "settings.h"

namespace vntx::nodemgr {

struct NodeListEnv {
  std::string currentDir;  // TEMPMSG lives here
  std::string editorCommand;
  std::string shell;
  std::string downConfirm;  // empty: D refuses
};

class NodeList {
 public:
  static constexpr int kVisible = 19;
  static constexpr int kFirstRow = 5;
  static constexpr int kRedrawMs = 5000;

  NodeList(NodeManagerPaths paths, RecordFile<NodeStatusRecord> status, RemoteControl* remote,
           NodeListEnv env);

  int Count() const { return count_; }
  void Draw();
  void Run();

 private:
  void DrawHelp();
  void DrawRow(int node);
  void DrawAllRows();
  void Select(int node);
  std::vector<int> Targets() const;
  void SendMessage();
  void SendDown();
  void RunShell();
  void TakeOver();
  void Reboot();

  NodeManagerPaths paths_;
  RecordFile<NodeStatusRecord> status_;
  RemoteControl* remote_;
  NodeListEnv env_;
  int count_ = 0;
  int selected_ = 1;
  int top_ = 1;
  std::array<bool, 101> tags_{};
  std::uint64_t lastRedraw_ = 0;
};

// Runs a command line through sh -c with the terminal handed over; the exit
// status (127 when it could not be run).
int RunCommandLine(const std::string& commandLine, const std::string& dir);

}  // namespace vntx::nodemgr
