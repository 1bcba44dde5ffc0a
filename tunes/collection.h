// The fifteen built-in page tunes. Every tune's first line sets tempo,
// octave, length and articulation, so that it sounds the same whatever
// played before it (the settings carry over from tune to tune).
#pragma once

#include <array>
#include <string_view>
#include <vector>

namespace vntx::tunes {

inline constexpr int kTuneCount = 15;
inline constexpr std::size_t kMaxTitle = 35;

struct Tune {
  std::string_view title;
  std::vector<std::string_view> lines;
};

// Tune k (1..15) is Collection()[k - 1].
const std::array<Tune, kTuneCount>& Collection();

}  // namespace vntx::tunes
