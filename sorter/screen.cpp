/*
 * Prints message lines and progress through LineupScreen. ProgressBar::Update turns the work done
 * into a percentage and compares it with what it last showed, so frequent calls write little.
 */
#include "sorter/screen.h"

#include <cstdio>
#include <string>

namespace vntx::lineup {

void MessageLine(LineupScreen& s, std::string_view text) {
  s.Write(kSquare, attr::kLightGrey);
  s.Write(" ", attr::kLightGrey);
  s.Write(text, attr::kWhite);
  s.EndLine();
}

void TextLine(LineupScreen& s, std::string_view text, std::uint8_t attr) {
  s.Write(text, attr);
  s.EndLine();
}

int Percent(std::int64_t done, std::int64_t total) {
  if (total <= 0) return 100;
  // Adding total before dividing by twice the total rounds halves up: 2 of 3 gives 403 / 6 = 67,
  // and 1 of 200 gives 400 / 400 = 1.
  return static_cast<int>((done * 200 + total) / (total * 2));
}

ProgressBar::ProgressBar(LineupScreen& s, std::int64_t total) : screen_(s), total_(total) {}

void ProgressBar::Update(std::int64_t done) {
  if (finished_) return;
  int pct = Percent(done, total_);
  if (!screen_.IsTerminal()) {
    int quarter = pct / 25;
    // A jump from 0 to 60 percent prints only the 50% line; lastQuarter_ starts at 0, so no 0%
    // line appears.
    if (quarter > lastQuarter_) {
      lastQuarter_ = quarter;
      char line[16];
      std::snprintf(line, sizeof line, "  %3d%%", quarter * 25);
      TextLine(screen_, line);
    }
    if (done >= total_) finished_ = true;
    return;
  }
  if (done >= total_) {
    screen_.ClearLine();
    finished_ = true;
    return;
  }
  char num[8];
  std::snprintf(num, sizeof num, "%3d%%", pct);
  int cells = pct / 5;
  if (cells != lastCells_) {
    std::string bar;
    for (int i = 0; i < 20; ++i) bar += i < cells ? kFullBlock : kLightShade;
    screen_.WriteAtColumn(3, bar + " " + num, attr::kLightGrey);
  } else if (pct != lastPercent_) {
    // Column 24 follows from the bar: twenty cells at 3 to 22, then a space.
    screen_.WriteAtColumn(24, num, attr::kLightGrey);
  }
  lastCells_ = cells;
  lastPercent_ = pct;
}

}  // namespace vntx::lineup
