// RKML -C: the colour editor for the ANSI bulletins.
//
// Shows a sample list and statistics page with every element in its
// colour and numbered (1)..(15); the sysop picks a number and turns that
// colour with Left and Right, D restores the built-in colours, Q or Esc
// leaves and stores the fifteen colours in RANKMILL.CFG.
#pragma once

#include <string>

#include "stats/colours.h"

namespace vntx::rankmill {

// Draws the whole editor screen (title, sample, colour table).
void DrawColourScreen(const Colours& colours);

// The key loop on the installed terminal; returns the colours to store.
Colours EditColours(Colours colours);

// Whole mode: reads RANKMILL.CFG from `currentDir` if there is one, runs
// the editor on the full screen and writes the file back. Without a
// terminal it says so and gives 1; else 0.
int RunColourEditor(const std::string& currentDir);

}  // namespace vntx::rankmill
