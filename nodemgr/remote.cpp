#include "remote.h"

#include <poll.h>

#include <cstring>
#include <optional>

#include "boxes.h"
#include "platform/clock.h"
#include "platform/netbios.h"
#include "platform/terminal.h"
#include "nodescreen.h"
#include "remotewire.h"

namespace vntx::nodemgr {
namespace {

using netbios::Result;
using netbios::Session;

constexpr const char* kScreenLocalName = "MANAGERCH0";
constexpr const char* kCommandLocalName = "MANAGERCH1";
constexpr int kPasswordMax = 20;

std::string RemoteName(int channel, int node) {
  return "SNOOPERCH" + std::to_string(channel) + std::to_string(node);
}

bool IsReturnKey(const InputEvent& e) {
  constexpr std::uint16_t kCtrlAlt = kbflag::kCtrl | kbflag::kAlt;
  return e.kind == InputEvent::Kind::kKey && e.key == key::AltChar('x') &&
         (e.flags & kCtrlAlt) == kCtrlAlt;
}

// Calls one channel of the node with the info box up.
Result CallChannel(const RemoteSettings& s, int node, int channel, int timeoutMs, Session* out) {
  auto it = s.nodes.find(node);
  if (it == s.nodes.end()) return Result::kNoAnswer;
  InfoBox box(kWaitingForConnection);
  Result r = out->Call(it->second.host, it->second.port, RemoteName(channel, node),
                       channel == 0 ? kScreenLocalName : kCommandLocalName, timeoutMs);
  // Nothing a node may send is larger than a 50-line screen.
  out->SetMaxMessage(channel == 0 ? static_cast<std::size_t>(kMaxNodeRows * kBytesPerRow) : 16);
  return r;
}

// The password check on a fresh command session; false when refused (the
// session is then hung up).
bool CheckPassword(Session& cmd, int node) {
  std::string answer;
  if (cmd.Send(std::string(1, static_cast<char>(wire::kAskPassword))) != Result::kOk ||
      cmd.Receive(&answer, cmd.Timeout(), 1) != Result::kOk || answer.size() != 1) {
    cmd.HangUp();
    ShowErrorBox(ErrorBox::kNotListening);
    return false;
  }
  if (static_cast<std::uint8_t>(answer[0]) != wire::kPasswordWanted) return true;
  std::string password;
  {
    PasswordBox box(node);
    password = ReadPassword(box.InputCol(), box.InputRow());
  }
  if (password.empty()) {
    cmd.HangUp();
    return false;
  }
  std::uint32_t hash = PasswordHash(password);
  WipeSecret(password);
  Result r = cmd.Send(HashMessage(hash));
  hash = 0;
  if (r == Result::kOk) r = cmd.Receive(&answer, cmd.Timeout(), 1);
  if (r != Result::kOk || answer.size() != 1) {
    cmd.HangUp();
    ShowErrorBox(ErrorBox::kNotListening);
    return false;
  }
  if (static_cast<std::uint8_t>(answer[0]) == wire::kWrongPassword) {
    cmd.HangUp();
    ShowErrorBox(ErrorBox::kWrongPassword);
    return false;
  }
  return true;
}

bool OpenCommandChannel(const RemoteSettings& s, const RemoteTimeouts& t, int node, Session* cmd) {
  if (CallChannel(s, node, 1, t.commandMs, cmd) != Result::kOk) {
    ShowErrorBox(ErrorBox::kNotListening);
    return false;
  }
  return CheckPassword(*cmd, node);
}

// One take-over: both sessions, the local screen and keyboard.
class TakeOverLoop {
 public:
  TakeOverLoop(const RemoteSettings& s, const RemoteTimeouts& t, int node,
               const std::function<bool()>& hook)
      : settings_(s), timeouts_(t), node_(node), hook_(hook) {}

  void Run(Session& cmd) {
    if (CallChannel(settings_, node_, 0, timeouts_.screenMs, &screen_) != Result::kOk) {
      ShowErrorBox(ErrorBox::kNotListening);
      return;
    }
    lastScreenMsg_ = MonotonicMs();
    End end = Loop(cmd);
    {
      InfoBox box(kPleaseWait);
      cmd.HangUp();
      screen_.HangUp();
    }
    RestoreLocalScreen();
    if (end == End::kLost) ShowErrorBox(ErrorBox::kNotListening);
    if (end == End::kBadData) ShowErrorBox(ErrorBox::kBadData);
  }

 private:
  enum class End { kReturn, kLost, kBadData };

  End Loop(Session& cmd) {
    SignalKeysAsInput keysToNode;  // Ctrl-C belongs to the node now
    for (;;) {
      while (auto e = ReadEvent(0, true)) {
        if (IsReturnKey(*e)) return End::kReturn;
        if (!SendShiftIfChanged(cmd)) return End::kLost;
        if (e->kind == InputEvent::Kind::kKey &&
            cmd.Send(KeyMessage(BiosKeyWord(e->key))) != Result::kOk)
          return End::kLost;
      }
      if (!SendShiftIfChanged(cmd)) return End::kLost;

      pollfd fds[2] = {{cmd.fd(), POLLIN, 0}, {screen_.fd(), POLLIN, 0}};
      long left = static_cast<long>(lastScreenMsg_ + static_cast<std::uint64_t>(timeouts_.screenMs)) -
                  static_cast<long>(MonotonicMs());
      if (screen_.HasMessage()) left = 0;
      WaitForInputOr(fds, 2, left < 0 ? 0 : static_cast<int>(left));

      if (fds[0].revents) {
        // The node speaks on the command channel only to answer; anything
        // else is dropped, and a closed session means the node is gone.
        if (cmd.ReadAvailable() != Result::kOk) return End::kLost;
        while (cmd.TakeMessage()) {}
      }
      bool screenFailed = fds[1].revents && screen_.ReadAvailable() != Result::kOk;
      // Messages may already wait in the session's buffer (they came with
      // the call's answer), so look even when the socket was quiet.
      while (auto m = screen_.TakeMessage()) {
        lastScreenMsg_ = MonotonicMs();
        if (!Take(*m)) return End::kBadData;
        if (screenDrawn_ && hook_ && hook_()) return End::kReturn;
        screenDrawn_ = false;
      }
      if (screen_.Broken()) return End::kBadData;
      if (screenFailed || MonotonicMs() - lastScreenMsg_ >= static_cast<std::uint64_t>(timeouts_.screenMs)) {
        if (!CallScreenAgain()) return End::kLost;
      }
    }
  }

  bool SendShiftIfChanged(Session& cmd) {
    std::uint16_t word = ShiftStateWord(ShiftFlags(), nodeLocks_);
    if (word == lastShift_) return true;
    lastShift_ = word;
    return cmd.Send(ShiftMessage(word)) == Result::kOk;
  }

  bool CallScreenAgain() {
    {
      InfoBox box(kWaitingForConnection);
      screen_.HangUp();
    }
    feed_.Restart();
    if (CallChannel(settings_, node_, 0, timeouts_.screenMs, &screen_) != Result::kOk) return false;
    lastScreenMsg_ = MonotonicMs();
    return true;
  }

  // A state message, then a screen message, and so on.
  bool Take(const std::string& m) {
    if (!feed_.Take(m, TheScreen())) return false;
    if (feed_.Drawn()) {
      // The lock keys live on the node: take its bits, so that they are
      // not sent back as a change of the local state.
      nodeLocks_ = feed_.NodeLockBits();
      lastShift_ = ShiftStateWord(ShiftFlags(), nodeLocks_);
      screenDrawn_ = true;
    }
    return true;
  }

  void RestoreLocalScreen() {
    Screen& scr = TheScreen();
    if (scr.Rows() != 25) scr.SetRows(25);
    scr.SetCursorShape(cursor::kHidden);
  }

  const RemoteSettings& settings_;
  const RemoteTimeouts& timeouts_;
  int node_;
  const std::function<bool()>& hook_;
  Session screen_;
  NodeScreenFeed feed_;
  bool screenDrawn_ = false;
  std::uint16_t nodeLocks_ = 0;
  std::uint16_t lastShift_ = 0xFFFF;  // sent once at the start
  std::uint64_t lastScreenMsg_ = 0;
};

}  // namespace

void WipeSecret(std::string& s) {
  volatile char* p = s.data();
  for (std::size_t i = 0; i < s.size(); ++i) p[i] = 0;
  s.clear();
}

std::string ReadPassword(int col, int row) {
  std::string pw;
  pw.reserve(kPasswordMax);  // no reallocation leaves a copy behind
  Screen& scr = TheScreen();
  for (;;) {
    scr.WriteAt(col, row, 0x70, std::string(pw.size(), '\xFE') + std::string(kPasswordMax - pw.size(), ' '));
    scr.SetCursor(col + static_cast<int>(pw.size()), row);
    KeyCode k = ReadKey();
    if (k == key::kEnter || k == key::kEsc) break;
    if (k == key::kBackspace) {
      if (!pw.empty()) pw.back() = 0, pw.pop_back();
    } else if (k == key::Ctrl('y')) {
      WipeSecret(pw);
      pw.reserve(kPasswordMax);
    } else if (!IsExtendedKey(k) && k >= 32 && k <= 255 && pw.size() < kPasswordMax) {
      pw += static_cast<char>(k);
    }
  }
  return pw;
}

void RemoteControl::TakeOver(int node) {
  Screen& scr = TheScreen();
  scr.SetCursorShape(cursor::kNormal);
  Session cmd;
  cmd.SetTimeout(timeouts_.commandMs);
  if (OpenCommandChannel(settings_, timeouts_, node, &cmd)) {
    TakeOverLoop loop(settings_, timeouts_, node, screenHook_);
    loop.Run(cmd);
  }
  if (scr.Rows() != 25) scr.SetRows(25);
  scr.SetCursorShape(cursor::kHidden);
}

bool RemoteControl::Reboot(int node) {
  Screen& scr = TheScreen();
  scr.SetCursorShape(cursor::kNormal);
  bool booted = false;
  Session cmd;
  if (OpenCommandChannel(settings_, timeouts_, node, &cmd)) {
    cmd.SetTimeout(timeouts_.rebootMs);
    {
      InfoBox box(kPleaseWait);
      // A rebooting PC drops the session; one that stays is still running.
      booted = cmd.Send(std::string(1, static_cast<char>(wire::kReboot))) == Result::kOk &&
               cmd.WaitForClose(timeouts_.rebootMs);
      cmd.HangUp();
    }
    if (!booted) ShowErrorBox(ErrorBox::kNotBooted);
  }
  scr.SetCursorShape(cursor::kHidden);
  return booted;
}

}  // namespace vntx::nodemgr
