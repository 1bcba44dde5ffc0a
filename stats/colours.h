// The fifteen colours of the ANSI bulletins and RANKMILL.CFG, their file.
//
// RANKMILL.CFG is fifteen bytes, colour 1 first, each a text colour 1..15.
// A shorter file or a byte outside 1..15 leaves that colour at its built-in
// value; Load reports which ones so that the sysop hears about it.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace vntx::rankmill {

inline constexpr const char* kColourFile = "RANKMILL.CFG";
inline constexpr int kColourCount = 15;

// Which element of a bulletin each colour paints (colour k is index k-1).
enum ColourUse {
  kTitleText = 1, kTitleBbs, kTitleDate, kFrame, kHeading, kHeadingTotal, kRowNumber,
  kRowName, kRowValue, kRowPercent, kEnterLine, kSectionTitle, kStatLabel, kStatValue,
  kSampleEnterKey
};

struct Colours {
  std::array<std::uint8_t, kColourCount> c{9, 11, 13, 15, 10, 14, 5, 9, 3, 11, 13, 10, 9, 11, 7};
  std::uint8_t operator[](int use) const { return c[static_cast<std::size_t>(use - 1)]; }
  std::uint8_t& operator[](int use) { return c[static_cast<std::size_t>(use - 1)]; }
  friend bool operator==(const Colours&, const Colours&) = default;
};

struct ColourLoad {
  Colours colours;
  std::vector<int> builtIn;  // colours (1..15) the file did not give
};

ColourLoad ParseColourFile(const std::vector<std::uint8_t>& bytes);

// The fifteen bytes to store.
std::vector<std::uint8_t> ColourFileBytes(const Colours& colours);

// ESC[ and the SGR text that selects text colour c (0..15) on a terminal.
std::string AnsiColour(int c);

}  // namespace vntx::rankmill
