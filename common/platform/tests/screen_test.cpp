#include "platform/screen.h"

#include <gtest/gtest.h>

#include "platform/headless.h"
#include "platform/terminal.h"

namespace vntx {
namespace {

TEST(Screen, WriteAtPutsCharsAndAttrWithoutMovingCursor) {
  Screen s;
  s.SetCursor(5, 5);
  s.WriteAt(78, 1, 0x1E, "abcd");  // runs on into row 2 like video memory
  EXPECT_EQ(s.Get(78, 1).ch, 'a');
  EXPECT_EQ(s.Get(80, 1).attr, 0x1E);
  EXPECT_EQ(s.Get(1, 2).ch, 'd');
  EXPECT_EQ(s.CursorCol(), 5);
  s.WriteAt(80, 25, 0x07, "xyz");  // clipped at the end of the screen
  EXPECT_EQ(s.Get(80, 25).ch, 'x');
  s.WriteAt(1, 3, 0x70, "");
  EXPECT_EQ(s.Get(1, 3), Cell{});
}

TEST(Screen, TextWindowWrapsAndScrolls) {
  Screen s;
  s.Window(10, 5, 14, 6);  // 5 wide, 2 high
  s.SetTextAttr(0x1F);
  s.ClrScr();
  s.Write("abcdefgh");
  EXPECT_EQ(s.AreaText(10, 5, 14, 6), "abcde\nfgh  ");
  s.Write("ijZ");
  // Filling the last column of the bottom row scrolled the window up one
  // line; outside cells are untouched.
  EXPECT_EQ(s.AreaText(10, 5, 14, 6), "fghij\nZ    ");
  EXPECT_EQ(s.Get(9, 5), Cell{});
  EXPECT_EQ(s.Get(14, 6).attr, 0x1F);
  EXPECT_EQ(s.WhereX(), 2);
  EXPECT_EQ(s.CursorCol(), 11);
  EXPECT_EQ(s.CursorRow(), 6);
}

TEST(Screen, ClrEolAndGotoXY) {
  Screen s;
  s.WriteAt(1, 2, 0x07, "0123456789");
  s.Window(3, 1, 8, 4);
  s.GotoXY(3, 2);
  s.SetTextAttr(0x20);
  s.ClrEol();
  EXPECT_EQ(s.RowBytes(2).substr(0, 10), "0123    89");
  EXPECT_EQ(s.Get(5, 2).attr, 0x20);
  s.GotoXY(7, 1);  // outside the window: ignored
  EXPECT_EQ(s.WhereX(), 3);
}

TEST(Screen, InsLineDelLineInsideTheWindow) {
  Screen s;
  for (int r = 1; r <= 5; ++r) s.WriteAt(1, r, 0x07, std::string(10, static_cast<char>('0' + r)));
  s.Window(3, 2, 6, 4);
  s.SetTextAttr(0x1F);
  s.GotoXY(1, 2);
  s.InsLine();
  EXPECT_EQ(s.AreaText(1, 1, 10, 5),
            "1111111111\n2222222222\n33    3333\n4433334444\n5555555555");
  s.DelLine();
  EXPECT_EQ(s.AreaText(1, 1, 10, 5),
            "1111111111\n2222222222\n3333333333\n44    4444\n5555555555");
  EXPECT_EQ(s.Get(3, 4).attr, 0x1F);
}

TEST(Screen, FiftyLinesAndBack) {
  Screen s;
  s.SetRows(50);
  s.WriteAt(1, 50, 0x07, "bottom");
  EXPECT_EQ(s.RowText(50).substr(0, 6), "bottom");
  EXPECT_EQ(s.TextWindow().bottom, 50);
  s.SetRows(25);
  EXPECT_EQ(s.Rows(), 25);
  EXPECT_EQ(s.Get(1, 50), Cell{});
}

TEST(Screen, LineSinkSeesTextWindowWrites) {
  Screen s;
  std::string seen;
  s.SetLineSink([&](std::string_view t) { seen += t; });
  s.WriteLn("one");
  s.WriteAt(1, 10, 7, "direct");
  s.Write("two");
  EXPECT_EQ(seen, "one\r\ntwo");
}

TEST(HeadlessTerminal, ScriptedKeysIdleHooksAndExhaustion) {
  auto* t = new HeadlessTerminal;
  InstallTerminal(std::unique_ptr<TerminalBackend>(t));
  int ticks = 0;
  int id = AddIdleHook([&] { ++ticks; }, 60000);
  t->Type("a");
  t->PushIdle();
  t->PushKey(key::kF1, kbflag::kShift);
  EXPECT_EQ(ReadKey(), 'a');
  EXPECT_EQ(ticks, 0);
  EXPECT_EQ(ReadKey(), key::kF1);
  EXPECT_EQ(ticks, 1);
  EXPECT_EQ(ShiftFlags(), kbflag::kShift);
  EXPECT_FALSE(KeyPressed());
  EXPECT_THROW(ReadKey(), HeadlessInputExhausted);
  RemoveIdleHook(id);
  // A loop polling KeyPressed() sees the idle mark pass and the next key,
  // and is stopped when the script has run dry.
  t->PushIdle();
  t->PushKey('z');
  int polls = 0;
  while (!KeyPressed()) ++polls;
  EXPECT_LE(polls, 2);
  EXPECT_EQ(ReadKey(), 'z');
  EXPECT_THROW(while (!KeyPressed()) {}, HeadlessInputExhausted);
  InstallTerminal(nullptr);
}

}  // namespace
}  // namespace vntx
