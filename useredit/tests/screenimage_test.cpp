/*
 * Tests the decoder that turns a compact byte stream into an 80 by 25 grid of characters and
 * attributes, and the packer that does the reverse. Hand-made streams pin down the single codes
 * and the bounds. The two record screen images are then decoded and compared with the layouts
 * built in code and with the labels the fields rely on.
 */
#include "screenimage.h"

#include <gtest/gtest.h>

#include "screenlayout.h"

namespace vntx::useredit {
namespace {

// Characters are cleared to 0 first, so a cell the stream skips can be told from one it filled
// with a space.
CellScreen Decode(std::vector<std::uint8_t> image) {
  CellScreen s;
  s.ch.fill(0);
  DecodeScreenImage(image, s);
  return s;
}

TEST(Decoder, Codes) {
  // fg 14, bg 1, "AB", 3 spaces, 4 x '=', blink, 'C', next row, 'D'.
  auto s = Decode({14, 17, 'A', 'B', 25, 2, 26, 3, '=', 27, 'C', 24, 3, 'D'});
  EXPECT_EQ(s.ch[0], 'A');
  EXPECT_EQ(s.attr[0], 0x1E);
  EXPECT_EQ(s.ch[2], ' ');
  EXPECT_EQ(s.ch[4], ' ');
  EXPECT_EQ(s.attr[4], 0x1E);
  for (int i = 5; i < 9; ++i) EXPECT_EQ(s.ch[static_cast<std::size_t>(i)], '=');
  EXPECT_EQ(s.ch[9], 'C');
  EXPECT_EQ(s.attr[9], 0x9E);
  EXPECT_EQ(s.ch[10], 0);  // untouched
  EXPECT_EQ(s.ch[80], 'D');
  EXPECT_EQ(s.attr[80], 0x13);  // foreground code clears blink, keeps background
}

TEST(Decoder, RowsCountFromTheRowStart) {
  // A full row wraps to the next one by itself; code 24 then still moves one
  // row on from where the previous row started.
  std::vector<std::uint8_t> img = {26, 79, 'x', 24, 'y'};
  auto s = Decode(img);
  EXPECT_EQ(s.ch[79], 'x');
  // The 80 x's fill cells 0 to 79. Were code 24 to count from the wrapped position, the y would
  // land in cell 160.
  EXPECT_EQ(s.ch[80], 'y');
}

TEST(Decoder, BackgroundCodeKeepsForegroundAndBlink) {
  // Foreground 12 clears the first blink, the second 27 sets it again for 0x8C, and code 20 puts
  // in background 4, giving 0xCC.
  auto s = Decode({27, 12, 27, 20, 'z'});
  EXPECT_EQ(s.attr[0], 0xCC);
}

TEST(Decoder, HostileImagesStayInTheScreen) {
  std::vector<std::uint8_t> img;
  // 40 runs of 256 make 10240 characters for 2000 cells; cell 1999 is the last one that may be
  // written.
  for (int i = 0; i < 40; ++i) img.insert(img.end(), {26, 255, 'Q'});
  for (int i = 0; i < 40; ++i) img.push_back(24);
  img.push_back('W');
  img.push_back(26);  // cut off
  auto s = Decode(img);
  EXPECT_EQ(s.ch[1999], 'Q');
  // A run code without its count byte must not read past the end of the stream.
  img = {25};
  Decode(img);
}

TEST(Images, ExactSizes) {
  EXPECT_EQ(RecordScreenImage(1).size(), 1124u);
  EXPECT_EQ(RecordScreenImage(2).size(), 873u);
}

TEST(Images, DecodeToTheLayouts) {
  for (int screen = 1; screen <= 2; ++screen) {
    CellScreen s;
    DecodeScreenImage(RecordScreenImage(screen), s);
    EXPECT_EQ(s, RecordScreenLayout(screen)) << "screen " << screen;
  }
}

// The row comes before the column here, the other way round from CellScreen::Index.
std::string RowText(const CellScreen& s, int row, int col, int len) {
  std::string t;
  for (int i = 0; i < len; ++i) t += static_cast<char>(s.ch[static_cast<std::size_t>(CellScreen::Index(col + i, row))]);
  return t;
}

TEST(Images, LabelsWhereTheFieldsExpectThem) {
  CellScreen s1, s2;
  DecodeScreenImage(RecordScreenImage(1), s1);
  DecodeScreenImage(RecordScreenImage(2), s2);
  EXPECT_EQ(RowText(s1, 1, 5, 6), "User #");
  EXPECT_EQ(RowText(s1, 2, 3, 5), "Name:");
  EXPECT_EQ(RowText(s1, 2, 15, 1), "[");
  EXPECT_EQ(RowText(s1, 2, 51, 1), "]");
  EXPECT_EQ(RowText(s1, 12, 31, 4), "Age:");
  EXPECT_EQ(s1.attr[static_cast<std::size_t>(CellScreen::Index(31, 12))], colour::kComputed);
  EXPECT_EQ(RowText(s1, 13, 60, 16), "Comb. mail check");
  EXPECT_EQ(RowText(s1, 17, 68, 8), "12345678");
  EXPECT_EQ(RowText(s1, 21, 64, 2), "D:");
  EXPECT_EQ(RowText(s1, 22, 3, 8), "Comment:");
  EXPECT_EQ(RowText(s2, 3, 15, 1), "(");
  EXPECT_EQ(RowText(s2, 15, 60, 16), "View F only once");
  EXPECT_EQ(RowText(s2, 19, 35, 1), ":");
  EXPECT_EQ(RowText(s2, 22, 5, 26), "Lowest and Highest message");
  EXPECT_EQ(RowText(s1, 24, 8, 10), " VNTXUSER ");
}

TEST(Packer, RoundTripAndPadding) {
  CellScreen s;
  s.Put(1, 1, 0x1E, "Hello    world");
  // Characters 1 and 2 are as low as the colour codes, so the packer cannot store them as plain
  // bytes.
  s.Put(3, 2, 0x8C, "\x01\x02 blink");
  auto img = PackScreenImage(s, 3);
  CellScreen back;
  DecodeScreenImage(img, back);
  EXPECT_EQ(back, s);
  // Padding lengthens the image in place and must not change the decoded screen. A target below
  // the current size is refused.
  EXPECT_TRUE(PadScreenImage(img, img.size() + 17));
  CellScreen padded;
  DecodeScreenImage(img, padded);
  EXPECT_EQ(padded, s);
  EXPECT_FALSE(PadScreenImage(img, 3));
}

}  // namespace
}  // namespace vntx::useredit
