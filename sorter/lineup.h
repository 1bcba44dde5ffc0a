// One run of LINEUP, from the banner to the errorlevel.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "sorter/save.h"
#include "sorter/screen.h"

namespace vntx::lineup {

inline constexpr const char* kProgramName = "LINEUP";
inline constexpr const char* kVersion = "1.0";
// Positions are 16-bit in the user base's pointer fields.
inline constexpr std::int64_t kMaxUsers = 32767;

namespace level {
inline constexpr int kSaved = 0;
inline constexpr int kUsage = 1;
inline constexpr int kUsersInUse = 2;
inline constexpr int kUsersUnopenable = 3;
inline constexpr int kSideFileStop = 4;
inline constexpr int kNoMemory = 5;
inline constexpr int kNoKey = 6;
inline constexpr int kNoUsers = 7;
}  // namespace level

struct RunSettings {
  std::vector<std::string> args;
  std::string systemDir;                   // host path ending in "/"
  std::optional<std::string> configText;   // LINEUP.CFG, when one was found
};

int RunLineup(const RunSettings& run, LineupScreen& screen);

// RunLineup for a program's main: a runtime error is first named in words
// on the screen ("File not found"), then passed on for the report.
int RunLineupReportingErrors(const RunSettings& run, LineupScreen& screen);

// The usage text, after the banner.
void ShowUsage(LineupScreen& screen);

}  // namespace vntx::lineup
