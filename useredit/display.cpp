// Drawing the record screens: the packed image, the header, the clock, the
// function-key bar and the user's values.
#include <array>
#include <cstdio>

#include "console/screenwriter.h"
#include "console/textutil.h"
#include "editor.h"
#include "fields.h"
#include "platform/clock.h"
#include "platform/terminal.h"
#include "screenlayout.h"
#include "usercalc.h"

namespace vntx::useredit {
namespace {

using namespace colour;

// Paints the record screens in layers: DrawScreen() lays down the decoded background, then the
// header, the clock and the current user's values go on top. What is shown depends on screen_,
// which ShowField() and the other value routines compare with the place they draw. These routines
// only read user_, so whoever changes it must call them again. The function-key bar on row 25 is
// separate and follows the shift keys through ChooseBar().
std::string Bar(const std::array<const char*, 10>& labels) {
  std::string s;
  for (std::size_t i = 0; i < labels.size(); ++i) {
    if (i) s += '\xB3';
    s += labels[i];
  }
  return PadRight(s, ' ', 80);
}

// The bars are built once, on first use. Nine labels of 7 characters, one of 8 and nine separators
// fill exactly 80 columns.
const std::array<std::string, 4>& Bars() {
  static const std::array<std::string, 4> bars = {
      Bar({"1 Help ", "2 Edit ", "3 Quest", "4 Find ", "5 Trash", "6 Add  ", "7 Color", "8 Flags", "9 Attr ",
           "10 Exit "}),
      Bar({"1 Vip  ", "2 City ", "3 Alias", "4 Calls", "5 .ASW ", "6      ", "7      ", "8      ", "9      ",
           "10 Extra"}),
      Bar({"1      ", "2      ", "3      ", "4      ", "5      ", "6      ", "7      ", "8      ", "9      ",
           "10      "}),
      Bar({"1 Help ", "2      ", "3      ", "4      ", "5      ", "6      ", "7      ", "8      ", "9      ",
           "ESC Exit"}),
  };
  return bars;
}

std::string Num(long v, int width, bool right) {
  char buf[32];
  // Num(42, 5, true) gives "   42" and Num(42, 5, false) gives "42   ". A number wider than the
  // field is not cut.
  std::snprintf(buf, sizeof buf, right ? "%*ld" : "%-*ld", width, v);
  return buf;
}

}  // namespace

void UserEditor::DrawScreen(int screen) {
  // Set before anything is drawn, because ShowField() skips fields that do not belong to screen_.
  screen_ = screen;
  CellScreen cells;
  DecodeScreenImage(RecordScreenImage(screen), cells);
  Screen& s = TheScreen();
  for (int row = 1; row <= 24; ++row)
    for (int col = 1; col <= 80; ++col) {
      auto i = static_cast<std::size_t>(CellScreen::Index(col, row));
      s.Put(col, row, cells.ch[i], cells.attr[i]);
    }
  DrawHeader();
  DrawClock(true);
  // With no record loaded or an empty user base, user_ holds nothing to show.
  if (!needLoad_ && count_ > 0) ShowUser();
}

void UserEditor::DrawHeader() {
  // The number ends in column 15, against the slash, and the count starts in column 17. Both are
  // padded so that a shorter number wipes a longer one.
  WriteAt(11, 1, kWhite, Num(pointer_, 5, true));
  WriteAt(16, 1, kTitle, "/");
  WriteAt(17, 1, kWhite, Num(count_, 5, false) + " ");
}

void UserEditor::DrawClock(bool force) {
  DateTime now = Now();
  // Cheap enough to call often, since it draws once a minute at most. DrawScreen() forces it
  // because the background has just covered the clock.
  if (!force && now.minute == clockMinute_) return;
  clockMinute_ = now.minute;
  char buf[32];
  std::snprintf(buf, sizeof buf, " %02d.%02d.%02d  %02d:%02d ", now.day, now.month, now.year % 100, now.hour,
                now.minute);
  WriteAt(30, 1, kBanner, buf);
}

void UserEditor::DrawBar(int bar) {
  bar_ = bar;
  // Bars are numbered from 1 and the array from 0; any other number than 1 to 4 would read outside
  // it.
  WriteAt(1, 25, kBar, Bars()[static_cast<std::size_t>(bar - 1)]);
}

void UserEditor::ChooseBar() {
  std::uint16_t f = ShiftFlags();
  // Shift wins when it is held together with Ctrl or Alt.
  int want = (f & kbflag::kShift) ? 2 : (f & (kbflag::kCtrl | kbflag::kAlt)) ? 3 : 1;
  if (want != bar_) DrawBar(want);
  // A terminal that cannot report a lone modifier key lends the flags of
  // the last key for a moment; look again shortly so the bar goes back.
  // Only while a modified bar shows, so an idle editor stays asleep.
  if (bar_ != 1 && !barHook_) {
    // barHook_ is 0 while no hook is set, so there is never a second one. The inKeyLoop_ test
    // keeps the hook from replacing the bar a dialog has put up.
    barHook_ = AddIdleHook([this] {
      if (inKeyLoop_) ChooseBar();
    }, 250);
  } else if (bar_ == 1 && barHook_) {
    // This can run from within the hook itself, as the hook calls ChooseBar().
    RemoveIdleHook(barHook_);
    barHook_ = 0;
  }
}

void UserEditor::ShowField(int no, std::uint8_t attr) {
  const FieldDef& f = Field(no);
  if (f.screen != screen_) return;
  WriteAt(f.col, f.row, attr, FieldDisplay(user_, no));
  if (no == 12 || no == 13) ShowComputed();
}

void UserEditor::ShowComputed() {
  if (screen_ != 1) return;
  if (!user_.hasExt) {
    WriteAt(44, 12, kValue, "---");
    WriteAt(44, 13, kValue, "----");
    return;
  }
  WriteAt(44, 12, kValue, AgeText(AgeFromBirthday(user_.ext.Birthday(), Now())));
  WriteAt(44, 13, kValue, DaysLeftText(DaysFromToday(user_.ext.ExpirationDate())));
}

void UserEditor::ShowMarks() {
  auto mark = [](bool on) { return std::string(1, on ? '\xFE' : '\xFA'); };
  std::uint8_t a = user_.main.Attributes();
  // The marks are not in bit order: row 3 shows bit 3 and row 4 bit 1. EditAttributes() has the
  // same pairs of row and bit in its own table, so the two must change together.
  const int mainBits[] = {0, 3, 1, 2, 4, 5, 6};
  for (int i = 0; i < 7; ++i) WriteAt(78, 2 + i, kValue, mark((a >> mainBits[i]) & 1));
  WriteAt(60, 2, (a & UserRecord::kDeleted) ? kLightRed : kLabel, "Deleted");
  std::uint16_t x = user_.ext.ExtAttributes();
  auto extMark = [&](int row, int bit) {
    WriteAt(78, row, kValue, user_.hasExt ? mark((x >> bit) & 1) : "-");
  };
  const int extBits[] = {0, 1, 2, 7};
  for (int i = 0; i < 4; ++i) extMark(9 + i, extBits[i]);
  if (screen_ == 1) {
    extMark(13, 8);
    extMark(14, 9);
  } else {
    for (int i = 0; i < 3; ++i) extMark(14 + i, 4 + i);
  }
}

void UserEditor::ShowSystemInfo() {
  WriteAt(37, 19, kGrey, PadRight(NumText(sysInfo_.TotalCalls()), ' ', 40));
  WriteAt(37, 20, kGrey, PadRight(sysInfo_.LastCaller(), ' ', 40));
  WriteAt(37, 21, kGrey, PadRight(NumText(msgInfo_.TotalMsgs()), ' ', 40));
  WriteAt(37, 22, kGrey, PadRight(NumText(msgInfo_.LowMsg()) + " - " + NumText(msgInfo_.HighMsg()), ' ', 40));
}

void UserEditor::ShowUser() {
  if (screen_ == 1) {
    for (int no = 1; no < kFirstScreen2Field; ++no) ShowField(no, kValue);
    FlagSets fl = user_.main.Flags();
    for (int i = 0; i < 4; ++i) WriteAt(68, 18 + i, kValue, FlagByteText(fl.sets[static_cast<std::size_t>(i)]));
    ShowComputed();
  } else {
    // The name field belongs to screen 1, so ShowField() would skip it here.
    WriteAt(16, 3, kValue, PadRight(user_.main.Name(), ' ', 35));
    for (int no = kFirstScreen2Field; no <= kFieldCount; ++no) ShowField(no, kValue);
    ShowSystemInfo();
  }
  ShowMarks();
}

}  // namespace vntx::useredit
