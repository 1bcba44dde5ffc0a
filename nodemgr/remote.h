// Remote control of a node: taking over its screen and keyboard, and
// rebooting it, over the two sessions the snooper on the node answers.
//
//   RemoteControl rc(settings);            // VNETMGR.CTL's node addresses
//   rc.TakeOver(7);                        // until Ctrl-Alt-X or the node is lost
//   rc.Reboot(7);                          // after the sysop said YES
//
// The command session (SNOOPERCH1n, called from MANAGERCH1) carries the
// password check, keys, the shift state, Ctrl-Break and the reboot; the
// screen session (SNOOPERCH0n from MANAGERCH0) brings the node's cursor
// state and screen, alternately. The take-over sleeps in poll() on both
// sessions and the keyboard, so it costs nothing while nothing happens.
// Whatever the node sends is checked before it reaches the screen; data
// that does not fit ends the take-over with " Remote computer sent bad
// data !".
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "settings.h"

namespace vntx::nodemgr {

struct RemoteTimeouts {
  int screenMs = 6000;   // screen session send/receive
  int commandMs = 10000; // command session send/receive
  int rebootMs = 1000;   // how long a rebooting node takes to drop the session
};

class RemoteControl {
 public:
  explicit RemoteControl(RemoteSettings settings, RemoteTimeouts t = {})
      : settings_(std::move(settings)), timeouts_(t) {}

  // Runs until the sysop presses Ctrl-Alt-X or the node is lost; the local
  // screen is left at 25 rows with the cursor hidden, its contents for the
  // caller to restore.
  void TakeOver(int node);
  // True when the node went down for its reboot.
  bool Reboot(int node);

  // For the benchmark and tests: called after each screen drawn; returning
  // true ends the take-over as Ctrl-Alt-X would.
  void SetScreenHook(std::function<bool()> hook) { screenHook_ = std::move(hook); }

 private:
  const RemoteSettings settings_;
  RemoteTimeouts timeouts_;
  std::function<bool()> screenHook_;
};

// The password prompt of the password box: at most 20 characters shown as
// blocks; an empty text when the sysop typed nothing.
std::string ReadPassword(int col, int row);

// Overwrites a secret's characters before its memory is given back.
void WipeSecret(std::string& s);

}  // namespace vntx::nodemgr
