// Sample systems for demonstrations, end-to-end tests and benchmarks.
#pragma once

#include <cstdint>
#include <string>

namespace vntx::mksample {

struct SampleOptions {
  // 0: store host paths in the files (when they fit their fields).
  // A letter: store DOS paths on that drive, whose root is the sample
  // directory (set VNTX_DRIVE_<letter> to it). Long host paths fall back
  // to drive C.
  char drive = 0;
};

// Writes the small complete system into `dir` (created when missing).
// Returns the drive letter the stored paths use, or 0 for host paths.
char WriteSampleSystem(const std::string& dir, const SampleOptions& opts = {});

struct GeneratedOptions {
  int users = 1000;
  int deletedPercent = 10;
  std::uint32_t seed = 1;
  bool lastRead = true;
};

// Writes a large generated user base (USERS.BBS, VUSERS.BBS, NAMEIDX.BBS,
// LASTREAD.BBS, CONFIG.BBS, VCONFIG.BBS and an info directory) into `dir`.
void WriteGeneratedUserBase(const std::string& dir, const GeneratedOptions& opts);

}  // namespace vntx::mksample
