// The bytes both bulletin pages are made of (internal to the bulletins).
#pragma once

#include <string_view>

namespace vntx::rankmill::bulletin_bytes {

inline constexpr std::string_view kEol = "\r\n";
inline constexpr std::string_view kEsc = "\x1b[";
inline constexpr char kPageBreak = '\x0c';
inline constexpr char kWaitEnter = '\x01';
inline constexpr char kBegin = '\x05';
// Box drawing in CP437.
inline constexpr char kTopLeft = '\xDA', kHorizontal = '\xC4', kTopRight = '\xBF', kVertical = '\xB3',
                      kTeeLeft = '\xC3', kTeeRight = '\xB4', kBottomLeft = '\xC0', kBottomRight = '\xD9';

}  // namespace vntx::rankmill::bulletin_bytes
