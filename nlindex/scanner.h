// Reading a nodelist for its Zone, Region and Host lines.
//
// Nodelists are tens of megabytes; they are read front to back through one
// big buffer and nothing but the start of the current line is kept.
// A line ends at LF; a CR before the LF is part of the line end, so CR LF
// and LF-only files both give every line's true start offset. A Ctrl-Z
// ends the text. Only the first 255 characters of a line are looked at,
// but a longer line still counts with its full length, so later offsets
// stay right.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

#include "nlindex/nodeindex.h"

namespace vntx::nl {

inline constexpr std::size_t kMaxLineLength = 255;
// Read size: large enough that the system calls cost nothing, small enough
// that each block is still in the cache when it is searched.
inline constexpr std::size_t kReadBufferSize = 1 << 17;

struct KindLine {
  LineKind kind;
  std::int16_t number;
  std::uint64_t offset;  // of the line's first character
  friend bool operator==(const KindLine&, const KindLine&) = default;
};

// The kind of a line (its first characters, in any letter case: ZONE,
// REGION, HOST), or nothing for every other line.
std::optional<LineKind> ClassifyLine(std::string_view line);

// The number between the first and the second comma; 0 when that text is
// not a number from -32768 to 32767.
std::int16_t SecondFieldNumber(std::string_view line);

// Reads the open file descriptor to its end (or Ctrl-Z) and calls onLine
// for every kind line in file order; onLine returns false to stop.
// Throws DosError on a read error, naming `name`.
void ScanNodelist(int fd, const std::string& name, const std::function<bool(const KindLine&)>& onLine);

}  // namespace vntx::nl
