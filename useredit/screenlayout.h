// The drawn layout of the two record screens, from which the packed images
// are made, and the colours the record screens use.
#pragma once

#include <cstdint>

#include "screenimage.h"

namespace vntx::useredit {

namespace colour {
inline constexpr std::uint8_t kLabel = 0x0B;     // light cyan
inline constexpr std::uint8_t kComputed = 0x03;  // cyan
inline constexpr std::uint8_t kBracket = 0x07;   // grey
inline constexpr std::uint8_t kFrame = 0x0A;     // light green
inline constexpr std::uint8_t kTitle = 0x0E;     // yellow
inline constexpr std::uint8_t kValue = 0x0E;     // yellow
inline constexpr std::uint8_t kWhite = 0x0F;
inline constexpr std::uint8_t kGrey = 0x07;
inline constexpr std::uint8_t kLightRed = 0x0C;
inline constexpr std::uint8_t kBanner = 0x0D;    // light magenta
inline constexpr std::uint8_t kBar = 0x70;       // black on grey
}  // namespace colour

inline constexpr const char* kBannerText = " VNTXUSER 1.17 ";
inline constexpr const char* kVersion = "1.17";

// Rows 1..24 of record screen 1 or 2 as the images draw them (row 25 is the
// function-key bar).
CellScreen RecordScreenLayout(int screen);

// The packed images compiled into the program: screen 1 is 1124 bytes,
// screen 2 873.
std::span<const std::uint8_t> RecordScreenImage(int screen);

}  // namespace vntx::useredit
