/*
 * Lists callers by walking the caller file from its last record back to its first, and sums up
 * their connect speeds. Each record drawn is also counted, so the percentages cover the listed
 * callers and not the whole file. StatisticsLines turns the counts into text, which is drawn
 * upwards from row 24. Today's list waits for a key at the end; the last-15 list returns at once
 * and leaves the screen as drawn.
 */
#include "callers.h"

#include <cstdio>

#include "console/getkey.h"
#include "console/textutil.h"
#include "pause.h"
#include "platform/dospath.h"
#include "platform/fileio.h"
#include "platform/screen.h"
#include "records/dates.h"
#include "records/nodes.h"

namespace vntx::nodemgr {
namespace {

// One index serves this table, kClassLabels and CallerStats::perClass, so a new speed goes into
// all three at the same place.
constexpr unsigned kClassSpeeds[11] = {0, 300, 1200, 2400, 4800, 9600, 19200, 38400, 14400, 12000, 16800};
constexpr const char* kClassLabels[11] = {" Local: ", " 300: ",   " 1200: ",  " 2400: ",
                                          " 4800: ",  " 9600: ",  " 19200: ", " 38400: ",
                                          " 14400: ", " 12000: ", " 16800: "};
constexpr int kFirstListRow = 7;
constexpr int kPageEndRow = 22;  // a page ends when the next row would be this one
constexpr std::uint8_t kWhite = 0x0F;

void Row1(std::string_view text) { TheScreen().WriteAt(1, 1, kWhite, PadRight(text, ' ', 80)); }

void DrawCaller(const CallerRecord& r, int row) {
  Screen& s = TheScreen();
  s.WriteAt(1, row, 0x0A, PadRight(r.CallerName(), ' ', 29));
  s.WriteAt(31, row, 0x0D, PadRight(r.CallerCity(), ' ', 25));
  s.WriteAt(58, row, 0x09, r.LogonTime());
  s.WriteAt(64, row, 0x09, r.LogoffTime());
  s.WriteAt(70, row, 0x0B, PadRight(NumText(r.CallerSpeed()), ' ', 5));
  s.WriteAt(76, row, 0x0E, NumText(r.CallerLine()));
}

void DrawStatistics(const CallerStats& stats) {
  auto lines = StatisticsLines(stats);
  // The last line always lands on row 24: one line starts at 25 - 1 = 24, two start at 23.
  int row = 25 - static_cast<int>(lines.size());
  for (const auto& l : lines) TheScreen().WriteAt(1, row++, 0x0E, CenterText(l, ' ', 80));
}

}  // namespace

void CallerStats::Count(unsigned speed) {
  // A speed outside the table raises the total alone, so the shares can add up to less than 100%.
  ++total;
  for (int i = 0; i < 11; ++i)
    if (kClassSpeeds[i] == speed) ++perClass[static_cast<std::size_t>(i)];
}

std::vector<std::string> StatisticsLines(const CallerStats& stats) {
  std::vector<std::string> pieces;
  for (int i = 0; i < 11; ++i) {
    long n = stats.perClass[static_cast<std::size_t>(i)];
    if (n == 0 || stats.total == 0) continue;
    char pct[32];
    std::snprintf(pct, sizeof pct, "%2.1f", 100.0 * static_cast<double>(n) / static_cast<double>(stats.total));
    pieces.push_back(std::string(kClassLabels[i]) + pct + "% ");
  }
  // Too long for one row it would run into the banner: the line breaks
  // before a label, so no figure is parted from its label.
  std::vector<std::string> lines(1);
  // With one caller in each of the 11 classes every share is 9.1%: the pieces up to 9600 take 72
  // characters, the 13 for 19200 would make 85, so a second line starts there.
  for (const auto& p : pieces) {
    if (lines.back().size() + p.size() > 80 && !lines.back().empty()) lines.emplace_back();
    lines.back() += p;
  }
  return lines;
}

bool IsSameDay(std::string_view callDate, const DateTime& today) {
  DateParts d = ParseDateText(callDate);
  // The record has a two-digit year and the clock a full one, so the year is widened before the
  // day numbers are compared.
  return DayNumber(WindowedYear(d.yy), d.month, d.day) == DayNumber(today.year, today.month, today.day);
}

void ShowCallers(const std::string& systemDir, CallerList which) {
  Screen& s = TheScreen();
  s.Fill(1, 1, 80, 24, ' ', 0x07);
  CallerStats stats;
  auto file = File::TryOpen(MapDosPath(JoinPath(systemDir, kCallersFile)), OpenMode::kRead);
  std::optional<RecordFile<CallerRecord>> callers;
  // A file that cannot be opened leaves this empty and counts as a file with no records.
  if (file) callers.emplace(std::move(*file));
  std::int64_t count = callers ? callers->Count() : 0;
  if (count == 0) {
    Row1("There are no callers today");
    PauseSeconds(2);
  } else {
    s.WriteAt(1, 6, kWhite, "Name                          City                       logon logoff Bps line");
    DateTime today = Now();
    int row = kFirstListRow;
    int shown = 0;
    for (std::int64_t n = count - 1; n >= 0; --n) {
      CallerRecord r = callers->Read(n);
      if (which == CallerList::kToday) {
        bool isToday = IsSameDay(r.CallDate(), today);
        // If even the newest record is from another day, the list ends here; older records from
        // other days are merely skipped.
        if (n == count - 1 && !isToday) {
          Row1("There are no callers today");
          PauseSeconds(2);
          break;
        }
        if (!isToday) continue;
      } else if (shown == 15) {
        // Fifteen callers fill rows 7 to 21, so this list ends before the page prompt could come
        // up.
        break;
      }
      // The page is full: ask before the next record, not after the last
      // one (which would wipe the list before its statistics).
      if (row == kPageEndRow) {
        Row1("Press any key to continue or ESC to exit");
        // Esc leaves at once, without statistics or the closing key wait.
        if (GetKey() == key::kEsc) return;
        s.Fill(1, 8, 80, 24, ' ', 0x07);
        row = kFirstListRow;
      }
      DrawCaller(r, row++);
      stats.Count(r.CallerSpeed());
      ++shown;
    }
  }
  DrawStatistics(stats);
  if (which == CallerList::kToday) {
    Row1("Press any key to continue");
    GetKey();
  }
}

}  // namespace vntx::nodemgr
