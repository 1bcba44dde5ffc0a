// VNTXYELL.CTL: the page tune the BBS plays, read whenever a caller pages.
//
//   ; Yell sound configuration file for Vantorix version 1.03 and higher
//   ;
//   ;       <title>
//   ;
//   <music line>
//   ...
//
// Lines end CR LF. The title (line 3 from its ninth character) names which
// built-in tune the file holds; the BBS itself reads only the music lines.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "tunes/collection.h"

namespace vntx::tunes {

inline constexpr std::string_view kYellFileName = "VNTXYELL.CTL";

// The tune (1..15) whose title the file in dir names, upper-cased on both
// sides and trailing blanks ignored; 1 when the file is missing, unreadable,
// short, binary or names no built-in tune.
int CurrentTune(const std::string& dir);
// The same from the file's text.
int TuneNamedIn(std::string_view text);

// The file's text for a tune.
std::string YellFileText(const Tune& tune);
// Writes dir/VNTXYELL.CTL under a temporary name and renames it into place,
// so that a node paging meanwhile reads the old or the new tune, never half
// of one. Throws DosError and leaves the old file as it was.
void SaveYellFile(const std::string& dir, const Tune& tune);

// The music lines of a file (line 5 on), for playtune.
std::vector<std::string> MusicLinesOf(std::string_view text);

}  // namespace vntx::tunes
