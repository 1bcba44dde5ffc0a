/*
 * Shows the nodes with their live state and carries out the sysop's commands on them. Run reads
 * keys: movement goes through Select, which keeps selected_ inside the window of kVisible rows
 * starting at top_, and DrawRow reads the status record anew each time it draws. Messages and down
 * commands go to the nodes from Targets as blocks in their command files, while takeover and
 * reboot go to remote_ for the selected node alone. Nodes count from 1, their records from 0.
 */
#include "nodelist.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>

#include "commandfile.h"
#include "console/dialogs.h"
#include "console/fields.h"
#include "console/getkey.h"
#include "console/textutil.h"
#include "pause.h"
#include "platform/clock.h"
#include "platform/doserror.h"
#include "platform/dospath.h"
#include "platform/terminal.h"

namespace vntx::nodemgr {
namespace {

constexpr std::uint8_t kWhite = 0x0F, kGrey = 0x07, kYellow = 0x0E, kMagenta = 0x0D,
                       kCyan = 0x0B, kGreen = 0x0A;

void Row1(std::string_view text) { TheScreen().WriteAt(1, 1, kWhite, PadRight(text, ' ', 80)); }

// fork + exec with the terminal handed over; 127 when nothing could run.
int RunChild(const std::string& dir, const std::vector<std::string>& argv, const std::string& greeting) {
  // Reads as exit code 127 when decoded below, so a failed fork looks the same as a failed exec.
  int status = 127 << 8;
  WithTerminalSuspended([&] {
    // Pending stdio output has to go out before the child writes to the same terminal.
    std::fflush(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
      // The directory changes in the child alone. _exit ends it without running the exit handlers
      // it inherited from the manager.
      if (!dir.empty() && chdir(dir.c_str()) != 0) _exit(127);
      if (!greeting.empty()) {
        ssize_t w = write(1, greeting.data(), greeting.size());
        (void)w;
      }
      std::vector<char*> args;
      for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
      args.push_back(nullptr);
      // execv does not search PATH, so argv[0] has to be a path; it returns only on failure.
      execv(args[0], args.data());
      _exit(127);
    }
    if (pid > 0) {
      while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
    }
  });
  // Death by a signal gives 128 plus its number, as shells do: signal 9 becomes 137.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
}

}  // namespace

int RunCommandLine(const std::string& commandLine, const std::string& dir) {
  return RunChild(dir, {"/bin/sh", "-c", commandLine}, {});
}

NodeList::NodeList(NodeManagerPaths paths, RecordFile<NodeStatusRecord> status, RemoteControl* remote,
                   NodeListEnv env)
    : paths_(std::move(paths)), status_(std::move(status)), remote_(remote), env_(std::move(env)) {
  // Counts through status_, because the parameter has already been moved from.
  count_ = static_cast<int>(std::min<std::int64_t>(status_.Count(), kMaxNodes));
}

void NodeList::DrawHelp() {
  Screen& s = TheScreen();
  Row1("Up/Down, space to (un)tag, S to send a message, D to shut down, esc = menu");
  s.Fill(1, 2, 80, 2, ' ', kGrey);
  if (remote_) s.WriteAt(1, 2, kGrey, "R to use remote computer (use CTRL-ALT-X to return), B to boot remote PC");
  s.WriteAt(1, 3, kWhite, "Nr.  Name                          Location                 Status    Bps");
}

void NodeList::DrawRow(int node) {
  // Callers may pass a node that is scrolled out of view or past the end; nothing is drawn then.
  if (node < top_ || node >= top_ + kVisible || node > count_) return;
  NodeStatusRecord r;
  try {
    r = status_.Read(node - 1);
  } catch (const DosError&) {
    return;  // a record that cannot be read leaves its row as it was
  }
  Screen& s = TheScreen();
  int row = node - top_ + kFirstRow;
  bool sel = node == selected_;
  // A tag hides the selection star, so on a tagged row the colour tells: grey when selected,
  // yellow otherwise.
  if (tags_[static_cast<std::size_t>(node)]) s.WriteAt(1, row, sel ? kGrey : kYellow, "T");
  else s.WriteAt(1, row, kGrey, sel ? "*" : " ");
  s.WriteAt(2, row, kGrey, PadRight(NumText(node), ' ', 3));
  // A state this list does not know must not leave another node's text.
  s.Fill(5, row, 80, row, ' ', kGrey);
  std::uint8_t flags = r.NodeFlags();
  if (flags & NodeStatusRecord::kWaitingForCall)
    s.WriteAt(6, row, kMagenta, PadRight("Waiting for call", ' ', 74));
  if (flags == 0) s.WriteAt(6, row, kMagenta, PadRight("Down", ' ', 70));
  // Drawn last, so a user online covers the waiting text if both flags are set.
  if (flags & NodeStatusRecord::kUserOnline) {
    s.WriteAt(6, row, kMagenta, PadRight(r.OnlineName(), ' ', 29));
    s.WriteAt(36, row, kCyan, PadRight(r.OnlineLocation(), ' ', 23));
    s.WriteAt(61, row, kGreen, PadRight(NodeActivityText(r.NodeActivity(), r.ChatNumber()), ' ', 10));
    s.WriteAt(71, row, kYellow, PadRight(NumText(r.OnlineSpeed()), ' ', 10));
  }
}

void NodeList::DrawAllRows() {
  TheScreen().Fill(1, kFirstRow, 80, kFirstRow + kVisible - 1, ' ', kGrey);
  for (int n = top_; n < top_ + kVisible && n <= count_; ++n) DrawRow(n);
  // Any full redraw restarts the wait of the idle hook in Run.
  lastRedraw_ = MonotonicMs();
}

void NodeList::Draw() {
  TheScreen().Fill(1, 1, 80, 24, ' ', kGrey);
  DrawHelp();
  DrawAllRows();
}

void NodeList::Select(int node) {
  if (count_ == 0) return;
  // Paging past either end stops at the first or last node.
  node = std::clamp(node, 1, count_);
  int old = selected_;
  selected_ = node;
  int oldTop = top_;
  if (selected_ < top_) top_ = selected_;
  // Scrolls no further than needed: if 10 rows were visible from node 1, selecting node 11 would
  // give a top_ of 11 - 10 + 1 = 2.
  if (selected_ >= top_ + kVisible) top_ = selected_ - kVisible + 1;
  if (top_ != oldTop) {
    DrawAllRows();
  } else {
    DrawRow(old);
    DrawRow(selected_);
  }
}

std::vector<int> NodeList::Targets() const {
  std::vector<int> t;
  for (int n = 1; n <= count_; ++n)
    if (tags_[static_cast<std::size_t>(n)]) t.push_back(n);
  // Without tags the selected node is the target; once one node is tagged, the selected one counts
  // only if tagged itself.
  if (t.empty() && count_ > 0) t.push_back(selected_);
  return t;
}

void NodeList::Run() {
  // Tags start afresh with each run, while selected_ and top_ keep their values.
  std::fill(tags_.begin(), tags_.end(), false);
  Draw();
  // The nodes change their records all the time; redraw every 5 seconds
  // while the sysop only watches.
  int hook = AddIdleHook([this] {
    if (MonotonicMs() - lastRedraw_ >= kRedrawMs) DrawAllRows();
  }, kRedrawMs);
  // The hook captures this, so it has to go on every way out, including an exception from a
  // command.
  struct HookGuard {
    int id;
    ~HookGuard() { RemoveIdleHook(id); }
  } guard{hook};
  for (;;) {
    KeyCode k = GetKey();
    // Folds letters to upper case for the cases below. The mask keeps characters above 0x7F from
    // turning negative; codes from 0x100 up are left alone.
    if (k < 0x100) k = static_cast<KeyCode>(UpperNationalChar(static_cast<char>(k)) & 0xFF);
    switch (k) {
      case key::kEsc: return;
      case key::kUp: Select(selected_ - 1); break;
      case key::kDown: Select(selected_ + 1); break;
      // top_ is set before Select, which then sees no scrolling and would redraw two rows at most;
      // hence the full redraw.
      case key::kHome: top_ = 1; Select(1); DrawAllRows(); break;
      case key::kEnd:
        top_ = std::max(1, count_ - kVisible + 1);
        Select(count_);
        DrawAllRows();
        break;
      case key::kPgUp: Select(selected_ - kVisible); break;
      case key::kPgDn: Select(selected_ + kVisible); break;
      case key::kSpace:
        if (count_ > 0) tags_[static_cast<std::size_t>(selected_)] = !tags_[static_cast<std::size_t>(selected_)];
        break;
      case 'S': if (count_ > 0) SendMessage(); break;
      case 'D': if (count_ > 0) SendDown(); break;
      case 'R': if (remote_ && count_ > 0) TakeOver(); break;
      case 'B': if (remote_ && count_ > 0) Reboot(); break;
      default:
        if (k == key::AltChar('j')) RunShell();
        break;
    }
    // Shows a changed tag and puts the help back over any message a command left on row 1.
    DrawRow(selected_);
    DrawHelp();
  }
}

void NodeList::SendMessage() {
  Row1("Sending the messages, please wait");
  Screen& s = TheScreen();
  auto saved = s.SaveArea(1, 1, 80, s.Rows());
  int status = RunCommandLine(env_.editorCommand, env_.currentDir);
  s.RestoreArea(1, 1, 80, s.Rows(), saved);
  // The shell returns 127 for a command it cannot find and 126 for one it cannot run. Other codes
  // pass, and a missing text shows up when the file is read.
  if (status == 126 || status == 127) {
    Row1("Can't load editor. Please exit VNETMGR and delete VNETMGR.CFG");
    PauseSeconds(3);
    return;
  }
  std::string msgPath = MapDosPath(JoinPath(env_.currentDir, kMessageFile));
  for (int n : Targets()) {
    std::vector<std::uint8_t> text;
    try {
      text = ReadWholeFile(msgPath);
    } catch (const DosError&) {
      Row1("Can't read MSGTEMP, please check your editor command line");
      PauseSeconds(3);
      return;
    }
    AppendBlock(CommandFilePath(paths_, n),
                MessageBlock(std::string_view(reinterpret_cast<const char*>(text.data()), text.size())));
  }
  // Reached after every target has its block; if an append throws, the message file is still
  // there.
  DeleteFile(msgPath);
}

void NodeList::SendDown() {
  if (env_.downConfirm.empty()) {
    Row1("No DownConfirm line in VNETMGR.CTL: no down command sent");
    PauseSeconds(3);
    return;
  }
  Row1("Press Y to force the tagged nodes down now or any other key to exit");
  KeyCode k = GetKey();
  // This key comes straight from GetKey, without the folding in Run, so both cases are tested.
  if (k != 'Y' && k != 'y') return;
  Row1("");
  std::int32_t level = EditNumber(1, 255, 0, 29, 1, "Enter the exit errorlevel : ");
  if (FieldExit == 1) return;  // Esc: the sysop changed his mind
  for (int n : Targets()) AppendBlock(CommandFilePath(paths_, n), DownBlock(level, env_.downConfirm));
}

void NodeList::RunShell() {
  Screen& s = TheScreen();
  auto saved = s.SaveArea(1, 1, 80, s.Rows());
  std::string shell = env_.shell.empty() ? "/bin/sh" : env_.shell;
  char cwd[4096];
  // The shell starts in the manager's present directory, or in env_.currentDir if that cannot be
  // found out.
  std::string here = getcwd(cwd, sizeof cwd) ? cwd : env_.currentDir;
  RunChild(here, {shell}, "Type EXIT <\u2500\u2518 to return VNETMGR\n");
  if (chdir(here.c_str()) != 0) {}
  s.RestoreArea(1, 1, 80, s.Rows(), saved);
}

void NodeList::TakeOver() {
  Screen& s = TheScreen();
  auto saved = s.SaveArea(1, 1, 80, 25);
  remote_->TakeOver(selected_);
  // The session may leave another row count behind; the saved area is 25 rows, so the size is set
  // back before it is restored.
  if (s.Rows() != 25) s.SetRows(25);
  s.RestoreArea(1, 1, 80, 25, saved);
  // The restored rows date from before the session, so the states are read again.
  DrawAllRows();
}

void NodeList::Reboot() {
  int a = AskYesNo(" Boot node # " + NumText(selected_) + " ");
  if (a == 1) remote_->Reboot(selected_);
}

}  // namespace vntx::nodemgr
