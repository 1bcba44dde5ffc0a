// What LINEUP draws on the console screen: colours of the message lines,
// the banner, the progress bar and its clearing.
#include <gtest/gtest.h>

#include "platform/headless.h"
#include "platform/terminal.h"
#include "sorter/consolescreen.h"
#include "sorter/screen.h"

namespace vntx::lineup {
namespace {

class OnConsole : public ::testing::Test {
 protected:
  void SetUp() override {
    InstallTerminal(std::make_unique<HeadlessTerminal>());
    screen.Begin();
  }
  void TearDown() override { InstallTerminal(nullptr); }
  // The headless backend stays installed: End() would give it back.
  ConsoleScreen screen{false};
};

TEST_F(OnConsole, MessageLineIsGreySquareAndWhiteText) {
  MessageLine(screen, "Sorting user base in memory.");
  const Screen& s = TheScreen();
  EXPECT_EQ(s.RowBytes(1).substr(0, 30), "\xFE Sorting user base in memory.");
  EXPECT_EQ(s.Get(1, 1).attr, attr::kLightGrey);
  EXPECT_EQ(s.Get(2, 1).attr, attr::kLightGrey);
  EXPECT_EQ(s.Get(3, 1).attr, attr::kWhite);
  EXPECT_EQ(s.CursorRow(), 2);
}

TEST_F(OnConsole, ProgressBarCellsPercentAndClearing) {
  TextLine(screen, "  \xF9 USERS.BBS");
  screen.forceTerminal = true;
  ProgressBar bar(screen, 200);
  bar.Update(50);  // 25 %: five cells
  const Screen& s = TheScreen();
  std::string row = s.RowBytes(2);
  EXPECT_EQ(row.substr(0, 2), "  ");
  EXPECT_EQ(row.substr(2, 20), std::string(5, '\xDB') + std::string(15, '\xB0'));
  EXPECT_EQ(row.substr(22, 5), "  25%");
  bar.Update(51);  // 26 %: only the number changes
  EXPECT_EQ(s.RowBytes(2).substr(22, 5), "  26%");
  bar.Update(197);  // 98.5 % rounds to 99
  EXPECT_EQ(s.RowBytes(2).substr(2, 25), std::string(19, '\xDB') + "\xB0" + "  99%");
  bar.Update(200);
  EXPECT_EQ(s.RowBytes(2), std::string(80, ' '));
  EXPECT_EQ(Percent(1, 3), 33);
  EXPECT_EQ(Percent(2, 3), 67);
}

}  // namespace
}  // namespace vntx::lineup
