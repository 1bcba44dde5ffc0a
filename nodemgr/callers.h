// The caller lists: today's callers and the last 15, read from CALLERS.BBS
// newest first, with the statistics of connect speeds under them.
//
//   ShowCallers(systemDir, CallerList::kToday);   // draws on rows 1-24
//   auto rows = StatisticsRows(counts);           // one or two centred lines
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "platform/clock.h"

namespace vntx::nodemgr {

enum class CallerList { kToday, kLast15 };

// Counters by speed class: local, 300, 1200, 2400, 4800, 9600, 19200,
// 38400, 14400, 12000, 16800 bits per second.
struct CallerStats {
  std::array<long, 11> perClass{};
  long total = 0;
  void Count(unsigned speed);
};

// The statistics text, cut before a label into as many lines of at most
// 80 characters as it needs (one, or two with many speed classes).
std::vector<std::string> StatisticsLines(const CallerStats& stats);

// Whether a "mm-dd-yy" call date is the given day (two-digit years by the
// century window of the date texts).
bool IsSameDay(std::string_view callDate, const DateTime& today);

void ShowCallers(const std::string& systemDir, CallerList which);

}  // namespace vntx::nodemgr
