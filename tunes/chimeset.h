// CHIMESET: choose the tune the BBS plays when a caller pages the sysop.
//
// Interactive: a list of the fifteen built-in tunes; Enter (or the Play
// box) plays the selected one in the background, Space (or the Stop box)
// stops it, Esc (or the Exit box) asks whether to save it to VNTXYELL.CTL.
// Unattended ("CHANGE", from cron): saves the tune after the one the file
// holds, with no terminal and no key.
#pragma once

#include <ostream>
#include <string>

#include "platform/sound.h"
#include "tunes/collection.h"

namespace vntx::tunes {

struct ChimesetOptions {
  std::string dir;        // where VNTXYELL.CTL lives, ending in "/"
  bool mouse = true;      // draw the boxes and take clicks
  SoundOutput* sound = nullptr;  // nullptr: silent
  std::string* savedTitle = nullptr;  // gets the title when the sysop saved
};

// Runs the tune list on the installed terminal (TheScreen, ReadEvent) until
// the sysop saves or leaves; returns the errorlevel. A failing save throws
// DosError with the old file untouched.
int RunChimeset(const ChimesetOptions& options);

// Unattended: saves the tune after the current one (15 wraps to 1) and
// writes plain lines to out.
int RunChange(const std::string& dir, std::ostream& out);

// The tune that follows k in the collection.
inline int NextTune(int k) { return k % kTuneCount + 1; }

}  // namespace vntx::tunes
