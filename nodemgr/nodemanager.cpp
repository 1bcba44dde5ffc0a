/*
 * Starts the sysop's console, runs its menu until Exit and clears the screen on the way out.
 * Remote settings are read first, then the node directory is found and the status file opened; a
 * StartFailure there returns 1 before the banner or menu appears. Next comes the editor command,
 * asked for when none is stored. One NodeList is built from all this and serves each visit from
 * the menu.
 */
#include "nodemanager.h"

#include <cctype>
#include <optional>

#include "console/fields.h"
#include "console/screenwriter.h"
#include "console/textutil.h"
#include "mainmenu.h"
#include "nodelist.h"
#include "callers.h"
#include "platform/dospath.h"
#include "platform/fileio.h"
#include "platform/terminal.h"

namespace vntx::nodemgr {
namespace {

constexpr const char* kVersion = "1.0";
constexpr std::uint8_t kBannerAttr = 0x70;

void DrawBanner() { TheScreen().WriteAt(1, 25, kBannerAttr, CenterText(BannerText(), ' ', 80)); }

// Looks at the first argument only, which must be exactly two characters: /R and /r match, /RX or
// a /R in second place does not.
bool RemoteRefused(const std::vector<std::string>& args) {
  if (args.empty()) return false;
  std::string a = args[0];
  return a.size() == 2 && a[0] == '/' && std::toupper(static_cast<unsigned char>(a[1])) == 'R';
}

// VNETMGR.CFG is missing: the sysop names his editor once.
std::string AskEditorCommand(const NodeManagerOptions& o) {
  Screen& s = TheScreen();
  s.Fill(1, 1, 80, 24, ' ', 0x07);
  auto q = FindDefaultEditor(o.pathVariable);
  std::string example = q ? *q + " TEMPMSG" : "C:\\UTILS\\QEDIT\\Q.EXE TEMPMSG";
  const char* lines[] = {"VNETMGR.CFG not found!", "Now you have to choose your text editor,",
                         "editing filename must be TEMPMSG",
                         "For example command line for Q.EXE would be :", nullptr,
                         "If you want to change editor in the future, just delete file VNETMGR.CFG."};
  // The null entry, index 4, stands for the example and lands on row 7; the six lines fill rows 3
  // to 8.
  for (int i = 0; i < 6; ++i) s.WriteAt(1, 3 + i, 0x0E, lines[i] ? lines[i] : example);
  s.WriteAt(1, 10, 0x0F, "Editor cmd : ");
  // The field starts with the example only when an editor was found, otherwise empty.
  std::string cmd = q ? example : std::string();
  do {
    // A blank line asks again, with what was typed offered back.
    cmd = EditLine(14, 10, 127, 62, cmd);
  } while (cmd.find_first_not_of(' ') == std::string::npos);
  SaveEditorCommand(o.systemDir, cmd);
  s.Fill(1, 1, 80, 24, ' ', 0x07);
  return cmd;
}

}  // namespace

std::string BannerText() { return std::string("VNETMGR v") + kVersion + "  Vantorix node manager"; }

int RunNodeManager(const NodeManagerOptions& o, std::string* failure) {
  Screen& s = TheScreen();
  SetCursorShape(cursor::kHidden);
  SetFieldVariant(FieldVariant::kNodeManager);

  std::optional<RemoteSettings> remoteSettings;
  if (!RemoteRefused(o.args)) {
    RemoteSettings r = LoadRemoteSettings(o.systemDir);
    // Remote control needs a node to call; without one it is not offered.
    if (!r.nodes.empty()) {
      s.WriteAt(1, 1, 0x07, "\xFE Initializing netbios, please wait...");
      Present();
      remoteSettings = std::move(r);
    }
  }

  NodeManagerPaths paths;
  std::optional<RecordFile<NodeStatusRecord>> status;
  try {
    paths = FindPaths(o.systemDir);
    auto f = File::TryOpen(MapDosPath(JoinPath(paths.nodeDir, kNodeStatusFile)), OpenMode::kRead);
    // Thrown to the handler below, so a status file that does not open takes the same way out as a
    // StartFailure from FindPaths.
    if (!f) throw StartFailure("Can't open " + paths.nodeDirShown + "\\VUSERON.BBS");
    status.emplace(std::move(*f));
  } catch (const StartFailure& e) {
    s.WriteAt(1, 1, 0x0F, PadRight(e.what(), ' ', 80));
    Present();
    if (failure) *failure = e.what();
    return 1;
  }

  DrawBanner();
  auto editor = LoadEditorCommand(o.systemDir);
  if (!editor || editor->find_first_not_of(' ') == std::string::npos) editor = AskEditorCommand(o);
  DrawBanner();

  // Declared before the list, which is given a bare pointer to it, so that it is destroyed after
  // the list.
  std::optional<RemoteControl> remote;
  if (remoteSettings) remote.emplace(*remoteSettings);
  // The down confirmation does not depend on remote control: with /R, or with no nodes listed, the
  // settings are read here just for it.
  NodeListEnv env{o.currentDir, *editor, o.shell, remoteSettings ? remoteSettings->downConfirm
                                                                 : LoadRemoteSettings(o.systemDir).downConfirm};
  NodeList list(paths, std::move(*status), remote ? &*remote : nullptr, env);
  list.Draw();

  MainMenu menu;
  for (bool done = false; !done;) {
    switch (menu.Choose()) {
      case MenuChoice::kNodeList: list.Run(); break;
      case MenuChoice::kTodayCallers: ShowCallers(o.systemDir, CallerList::kToday); break;
      case MenuChoice::kLast15Callers: ShowCallers(o.systemDir, CallerList::kLast15); break;
      case MenuChoice::kExit: done = true; break;
    }
    DrawBanner();
  }

  s.SetTextAttr(0x07);
  s.Window(1, 1, 80, 25);
  s.ClrScr();
  s.WriteAt(1, 1, 0x0D, BannerText());
  s.WriteAt(1, 2, 0x0D, "The sysop's console of a Vantorix multi-node system");
  s.SetCursor(1, 3);
  SetCursorShape(cursor::kNormal);
  return 0;
}

}  // namespace vntx::nodemgr
