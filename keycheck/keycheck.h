// KEYCHECK: shows, for every key pressed, the BIOS key code the suite reads,
// its name, the modifier keys held and the bytes the terminal sent, so a
// sysop can see what his terminal sends and what the programs understand.
#pragma once

#include <functional>
#include <string>

namespace vntx {

struct KeyCheckInfo {
  std::string term;      // $TERM
  std::string charset;   // "UTF-8", "Latin-1", "ASCII"
  bool kitty = false;    // kitty keyboard protocol in use
  bool linuxConsole = false;
  int cols = 80, rows = 25;
};

struct KeyCheckHooks {
  std::function<KeyCheckInfo()> info;
  std::function<std::string()> rawBytes;  // bytes of the last event
};

// Runs on the installed terminal until Esc is pressed three times in a row.
int RunKeyCheck(const KeyCheckHooks& hooks);

// "1b 5b 41  ESC [ A"
std::string RawBytesText(const std::string& raw);

}  // namespace vntx
