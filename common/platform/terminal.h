// The running program's screen and keyboard.
//
// There is one screen model (TheScreen) and one key reader (ReadKey) per
// program. What shows the model and delivers keys is a backend: the real
// terminal (ttyterminal.h) or the headless one that tests script
// (headless.h). With no backend installed (line mode) the screen is still
// drawn into, KeyPressed() is false, ReadEvent with a timeout just waits,
// and ReadKey() fails with NoTerminal.
//
//   InstallTerminal(std::make_unique<HeadlessTerminal>());
//   TheScreen().WriteAt(1, 1, 0x1F, "Title");
//   KeyCode k = ReadKey();             // shows the screen, then waits
//   if (KeyPressed()) ...              // never waits
//   std::uint16_t f = ShiftFlags();    // BIOS keyboard flags, kbflag::...
//   int id = AddIdleHook([]{ DrawClock(); }, 60000);  // while waiting
//
// Waiting costs no CPU: the backend sleeps in poll() until input, a signal
// or the next idle hook is due. Idle hooks run on every pass of the waiting
// loop (after each wake-up) and at least once per period; what they draw is
// shown at once.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

#include <poll.h>

#include "platform/inputevent.h"
#include "platform/keycodes.h"
#include "platform/screen.h"

namespace vntx {

class TerminalBackend {
 public:
  virtual ~TerminalBackend() = default;
  // Makes the terminal show the model (only what changed).
  virtual void Present(const Screen& screen) = 0;
  // Sleeps until input may be there, or timeoutMs passed (-1: no limit).
  virtual void Wait(int timeoutMs) = 0;
  // Wait, but also end it when one of `fds` is ready (their revents are
  // filled in). Without a terminal of its own a backend only polls them.
  virtual void WaitAlso(int timeoutMs, pollfd* fds, int count);
  // The next event, without waiting.
  virtual std::optional<InputEvent> NextEvent() = 0;
  // Modifier keys held now (BIOS flags). Where the terminal cannot tell,
  // the flags of the last key stand in for a moment.
  virtual std::uint16_t ShiftFlags() = 0;
  virtual void Beep() {}
  // Gives the terminal to a child program and takes it back.
  virtual void Suspend() {}
  virtual void Resume() {}
  // Switches mouse click reporting on or off.
  virtual void EnableMouse(bool) {}
  // Off: Ctrl-C, Ctrl-Z and Ctrl-\ arrive as keys instead of acting as
  // signals (a remote keyboard that must reach another PC whole).
  virtual void SetSignalKeys(bool) {}
};

struct NoTerminal : std::runtime_error {
  NoTerminal() : std::runtime_error("no terminal to read keys from") {}
};

Screen& TheScreen();
// Installs a backend (replacing and closing the previous one); nullptr
// removes it.
void InstallTerminal(std::unique_ptr<TerminalBackend> backend);
TerminalBackend* CurrentTerminal();

void Present();
bool KeyPressed();
KeyCode ReadKey();
// Keys and mouse clicks; nothing after timeoutMs (-1: waits for one).
// With `modifiers`, a change of the modifier keys alone (Shift pressed or
// let go) also ends the wait, as a kModifiers event: a key loop that shows
// a function-key bar per modifier waits this way and asks ShiftFlags().
std::optional<InputEvent> ReadEvent(int timeoutMs = -1, bool modifiers = false);
std::uint16_t ShiftFlags();
void Beep();

int AddIdleHook(std::function<void()> hook, int periodMs);
void RemoveIdleHook(int id);
// While held, idle hooks do not run (the user editor's masked entry).
class IdleHooksPaused {
 public:
  IdleHooksPaused();
  ~IdleHooksPaused();
  IdleHooksPaused(const IdleHooksPaused&) = delete;
  IdleHooksPaused& operator=(const IdleHooksPaused&) = delete;
};

// Shows the screen and sleeps until a key may be there, an idle hook is
// due, timeoutMs passed (-1: no limit), or one of `fds` is ready (revents
// filled in). Idle hooks are not run here: a loop that waits this way takes
// its keys with ReadEvent(0), which runs them.
void WaitForInputOr(pollfd* fds, int count, int timeoutMs);
// While held, Ctrl-C, Ctrl-Z and Ctrl-\ are keys, not signals.
class SignalKeysAsInput {
 public:
  SignalKeysAsInput();
  ~SignalKeysAsInput();
  SignalKeysAsInput(const SignalKeysAsInput&) = delete;
  SignalKeysAsInput& operator=(const SignalKeysAsInput&) = delete;
};

// Runs a child program with the terminal handed over: the screen is saved
// and drawn again afterwards.
void WithTerminalSuspended(const std::function<void()>& body);

}  // namespace vntx
