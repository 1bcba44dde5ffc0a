// What a step of the installation tells the sequence: go on, or end the
// program with an exit code (0 done or declined, 1 after an error message).
#pragma once

namespace vntx::install {

inline constexpr int kGoOn = -1;
inline constexpr int kDone = 0;
inline constexpr int kFailed = 1;

}  // namespace vntx::install
