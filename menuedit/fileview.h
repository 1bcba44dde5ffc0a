// Display files (.ANS/.ASC) shown the way the BBS shows them to a caller:
// the BBS's control codes and the subset of ANSI cursor and colour
// sequences that DOS's console driver knows, into the screen model's text
// window. Nothing reaches the terminal until the program waits for a key.
//
//   DisplayFileView v(TheScreen(), [] { GetKey(); });   // Ctrl-A waits
//   v.Feed(chunk1); v.Feed(chunk2);       // any split works
//   if (v.Ended()) ...                    // a Ctrl-Z was seen
//
// Control codes: Ctrl-A waits for a key; Ctrl-D and Ctrl-E are skipped;
// Ctrl-F and Ctrl-K write "??" and take the next byte with them (the BBS
// fills in a value there); Tab writes nine spaces; Ctrl-L clears the
// screen; Ctrl-Z ends the file (a SAUCE record may follow it). CR, LF (down
// only), backspace and bell act as on the console; every other byte is a
// glyph (Ctrl-V included: real art uses it).
//
// ESC [ params final: up to five decimal parameters, separated by any
// non-digit; a missing one counts as -1. A sequence ends at its final byte
// (40h..7Eh); sequences other than A B C D H f J K m s u are skipped
// whole. Another control byte inside a sequence abandons it and acts as
// itself. Cursor moves stop at the window's edges; numbers saturate.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/screen.h"

namespace vntx::menuedit {

class DisplayFileView {
 public:
  DisplayFileView(Screen& screen, std::function<void()> waitKey);
  // Shows the bytes; returns false once the file has ended (Ctrl-Z).
  bool Feed(std::string_view bytes);
  bool Ended() const { return ended_; }

 private:
  enum class State { kText, kEsc, kCsi, kSkipNext };
  void Control(char c);
  void RunSequence(char final);
  void MoveBy(int dx, int dy);

  Screen& s_;
  std::function<void()> waitKey_;
  State state_ = State::kText;
  bool ended_ = false;
  std::array<int, 5> params_{};
  int paramCount_ = 0;
  bool inNumber_ = false;
  int savedX_ = 1, savedY_ = 1;
};

// Reads a display file from disk and shows it; false when it cannot be
// opened. A read error is thrown as DosError for the caller to report.
bool ShowDisplayFile(const std::string& path, Screen& screen, const std::function<void()>& waitKey);

}  // namespace vntx::menuedit
