#include "console/windows.h"

#include <gtest/gtest.h>

#include "console/screenwriter.h"
#include "platform/terminal.h"

namespace vntx {
namespace {

class WindowsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CloseAllWindows();
    TheScreen().SetRows(25);
    for (int r = 1; r <= 25; ++r)
      for (int c = 1; c <= 80; ++c)
        TheScreen().Put(c, r, static_cast<std::uint8_t>('a' + (c + r) % 26),
                        static_cast<std::uint8_t>((c * r) & 0xFF));
  }
  void TearDown() override { CloseAllWindows(); }
};

TEST_F(WindowsTest, FramedWindowDrawsDoubleFrameAndCentredTitle) {
  OpenWindow(10, 5, 21, 8, "Hi", 0x1E, 0x13);
  Screen& s = TheScreen();
  EXPECT_EQ(s.AreaText(10, 5, 21, 8),
            "╔════Hi════╗\n"
            "║" + s.AreaText(11, 6, 20, 6) + "║\n"
            "║" + s.AreaText(11, 7, 20, 7) + "║\n"
            "╚══════════╝");
  EXPECT_EQ(s.Get(15, 5).attr, 0x1E);  // title at (12 - 2) div 2 + 1
  EXPECT_EQ(s.Get(10, 5).attr, 0x13);
  // The text window is the inside of the frame.
  EXPECT_EQ(s.TextWindow().left, 11);
  EXPECT_EQ(s.TextWindow().bottom, 7);
  EXPECT_EQ(s.CursorCol(), 11);
}

TEST_F(WindowsTest, LongTitleIsCut) {
  OpenWindow(1, 1, 6, 3, "ABCDEFGH", 0x70, 0x70);
  EXPECT_EQ(TheScreen().AreaText(1, 1, 6, 1), "╔ABCD╗");
}

TEST_F(WindowsTest, StackedWindowsSwitchFramesAndRestoreExactly) {
  Screen& s = TheScreen();
  auto before = s.Cells();
  s.Window(2, 2, 30, 20);
  s.GotoXY(3, 4);
  auto textBefore = s.TextWindow();
  OpenWindow(5, 5, 30, 15, "Lower", 0x1F, 0x17);
  auto lowerDrawn = s.Cells();
  s.ClrScr();
  s.Write("inside the lower window");
  auto lowerWithText = s.Cells();
  OpenWindow(10, 8, 40, 12, "Upper", 0x4F, 0x47);
  // The lower window now has single lines and its title in the frame colour.
  EXPECT_EQ(s.AreaText(5, 5, 5, 5), "┌");
  EXPECT_EQ(s.AreaText(5, 15, 6, 15), "└─");
  int titleCol = 5 + (26 - 5) / 2;
  EXPECT_EQ(s.Get(titleCol, 5).attr, 0x17);
  s.ClrScr();
  CloseWindow();
  // Back to double lines with the title in its own colour, and the area of
  // the upper window exactly as it was.
  EXPECT_EQ(s.Cells(), lowerWithText);
  EXPECT_EQ(s.Get(titleCol, 5).attr, 0x1F);
  CloseWindow();
  EXPECT_EQ(s.Cells(), before);
  EXPECT_EQ(s.TextWindow().left, textBefore.left);
  EXPECT_EQ(s.TextWindow().x, 3);
  EXPECT_EQ(s.TextWindow().y, 4);
  (void)lowerDrawn;
}

TEST_F(WindowsTest, UnframedWindowAndEmptyClose) {
  Screen& s = TheScreen();
  auto before = s.Cells();
  CloseWindow();  // nothing open: nothing happens
  EXPECT_EQ(s.Cells(), before);
  OpenWindow(1, 1, 80, 25, "x", -1, 0x70);
  EXPECT_EQ(s.TextWindow().left, 1);
  EXPECT_EQ(s.Cells(), before);  // no frame drawn
  s.ClrScr();
  CloseWindow();
  EXPECT_EQ(s.Cells(), before);
  EXPECT_EQ(OpenWindowCount(), 0);
}

}  // namespace
}  // namespace vntx
