#include "stats/coloredit.h"

#include <gtest/gtest.h>

#include "platform/terminal.h"

namespace vntx::rankmill {
namespace {

// Every numbered element of the sample stands in its own colour.
TEST(RankmillColourEditor, SampleShowsEachColourInItself) {
  Colours colours;
  for (int k = 1; k <= kColourCount; ++k) colours[k] = static_cast<std::uint8_t>(k);
  colours[kFrame] = 12;  // one that is not its own number
  DrawColourScreen(colours);
  const Screen& s = TheScreen();
  for (int k = 1; k <= kColourCount; ++k) {
    const std::string label = "(" + std::to_string(k) + ")";
    bool found = false;
    for (int row = 2; row <= 17 && !found; ++row) {
      std::string text = s.RowBytes(row);
      std::size_t at = text.find(label);
      if (at == std::string::npos) continue;
      found = true;
      EXPECT_EQ(s.Get(static_cast<int>(at) + 1, row).attr, colours[k]) << label;
    }
    EXPECT_TRUE(found) << label;
  }
  // The table of values below the sample.
  EXPECT_NE(s.RowBytes(19).find("4:12"), std::string::npos);
}

}  // namespace
}  // namespace vntx::rankmill
