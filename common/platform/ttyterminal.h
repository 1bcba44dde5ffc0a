// The real terminal, through /dev/tty.
//
//   auto tty = TtyTerminal::Open();          // nullptr when there is none
//   if (!tty) { ...line mode or a message... }
//   InstallTerminal(std::move(tty));
//
// While open: raw keyboard with Ctrl-C, Ctrl-Z and Ctrl-\ still acting as
// signals, the alternate screen, no autowrap, bracketed paste, and (where
// the terminal answers its query) the kitty keyboard protocol for exact
// keys and modifier state. The terminal is restored on every way out:
// destruction, exit(), the runtime error report, SIGINT/SIGTERM/SIGHUP/
// SIGQUIT, crash signals, and around Ctrl-Z (the screen is drawn again on
// resume). Input still pending at the end is discarded so that no reply or
// key leaks into the shell. A resized terminal is redrawn; one smaller than
// the screen shows a notice until it is large enough.
//
// Opening installs the runtime-error hook (doserror.h) that gives the
// terminal back before the report is printed; a program that installs a
// hook of its own must call Restore() (or InstallTerminal(nullptr)) in it.
//
// Environment: VNTX_BLINK=1 makes attribute bit 7 blink instead of giving a
// bright background; VNTX_CHARSET=utf8|latin1|ascii overrides the locale;
// VNTX_KITTY_KEYS=0 leaves the kitty keyboard protocol off.
#pragma once

#include <memory>
#include <string>

#include "platform/keydecoder.h"
#include "platform/renderer.h"
#include "platform/terminal.h"

namespace vntx {

struct TtyOptions {
  // Full-screen programs use the alternate screen, which the shell's screen
  // comes back from. CRT-style programs (a banner, lines, a progress bar)
  // draw on the normal screen and leave their output there, the cursor on
  // the line after it.
  bool alternateScreen = true;
  // Keyboard only: the screen goes elsewhere (line mode into a file while
  // the sysop sits at the terminal); nothing is drawn or sent but the
  // terminal's raw mode is set.
  bool keyboardOnly = false;
  // A diagnostic that shows every key also gets the characters CP437 has
  // no code for, as key::kNoCp437; programs never see them.
  bool reportNoCp437 = false;
};

class TtyTerminal : public TerminalBackend {
 public:
  static std::unique_ptr<TtyTerminal> Open(const TtyOptions& options = {});
  ~TtyTerminal() override;

  void Present(const Screen& screen) override;
  void Wait(int timeoutMs) override;
  void WaitAlso(int timeoutMs, pollfd* fds, int count) override;
  void SetSignalKeys(bool on) override;
  std::optional<InputEvent> NextEvent() override;
  std::uint16_t ShiftFlags() override;
  void Beep() override;
  void Suspend() override;
  void Resume() override;
  void EnableMouse(bool on) override;

  // What the terminal told about itself (for KEYCHECK).
  bool KittyProtocol() const { return kittyActive_; }
  bool LinuxConsole() const { return linuxConsole_; }
  // True when the terminal is a Linux virtual console itself (its keyboard
  // answers KDGKBTYPE), not a program that sets TERM=linux.
  bool OnConsole() const;
  Charset CharsetInUse() const { return renderer_.Options().charset; }
  int Columns() const { return cols_; }
  int Lines() const { return rows_; }
  // The bytes the terminal sent for the last event.
  const std::string& LastRawBytes() const { return lastRaw_; }

  // Gives the terminal back (idempotent; async-signal-safe parts only).
  void Restore();

 private:
  TtyTerminal(int fd, const TtyOptions& options);
  void UpdateExitPosition(const Screen& screen);
  void Enter();
  void ReadAvailable(int waitedMs);
  void HandleWakeups();
  void QuerySize();
  void WriteAll(const std::string& s);
  void BuildRestoreString();

  int fd_;
  TtyOptions options_;
  KeyDecoder decoder_;
  Renderer renderer_;
  int cols_ = 80, rows_ = 25;
  bool linuxConsole_ = false;
  int presentedRows_ = 0;  // rows of the screen last presented
  bool shiftIoctl_ = false;
  bool kittyActive_ = false;
  bool kittyWanted_ = true;
  bool queryPending_ = false;
  bool mouseOn_ = false;
  bool entered_ = false;
  bool signalKeys_ = true;
  std::uint64_t escSince_ = 0;
  std::uint16_t lastKeyFlags_ = 0;
  std::uint64_t lastKeyAt_ = 0;
  bool fallbackShown_ = false;
  std::uint16_t consoleFlags_ = 0;
  std::uint64_t lastShiftQuery_ = 0;
  std::string lastRaw_;
};

}  // namespace vntx
