/*
 * Draws the fixed parts of the two record screens, meaning frames, titles, labels and empty
 * brackets, into a fresh cell grid. The shared frame goes down first, then the right-hand column,
 * then the fields of the chosen screen. Each write replaces what is in its cells, so this order
 * decides which joints and titles end up on top of the lines. Field values are not drawn here,
 * only the space for them.
 */
#include "screenlayout.h"

#include <string>

namespace vntx::useredit {
namespace {

using namespace colour;

constexpr std::uint8_t kH2 = 0xCD, kV2 = 0xBA, kH1 = 0xC4;

std::string Rep(int n, std::uint8_t c) { return std::string(static_cast<std::size_t>(n), static_cast<char>(c)); }

// Label and a bracketed field of `width` columns at column `col`.
void Field(CellScreen& s, int labelCol, int row, const char* label, int col, int width, std::uint8_t labelAttr = kLabel,
           char open = '[', char close = ']') {
  // col is the first column inside the brackets, which sit just outside the field. With col 16 and
  // width 35 they land in columns 15 and 51, so a unit label after a field must start beyond col +
  // width.
  s.Put(labelCol, row, labelAttr, label);
  s.Put(col - 1, row, kBracket, std::string(1, open));
  s.Put(col + width, row, kBracket, std::string(1, close));
}

void Frame(CellScreen& s) {
  // Double lines across the top and the bottom; the right column has a box
  // of its own.
  s.Put(1, 1, kFrame, Rep(80, kH2));
  s.Put(1, 24, kFrame, Rep(80, kH2));
  // Must follow the bottom line, which would otherwise overwrite it.
  s.Put(8, 24, kBanner, kBannerText);
  // Header: pointer and count, the clock, the title of the right column.
  s.Put(4, 1, kFrame, " ");
  s.Put(5, 1, kTitle, "User #");
  // The pointer, "/" and the count (columns 11-22) and the clock (31-45)
  // are written over the line when the screen is filled.
  s.Put(59, 1, kFrame, "\xCB");
  s.Put(63, 1, kTitle, " Attributes ");
}

// Draws columns 59 to 80. Both screens take their labels from the same list, but screen 2 stops
// after eleven to make room for its file viewing box.
void AttributeColumn(CellScreen& s, int screen) {
  static const char* kMarks[] = {"Deleted",         "ANSI Graphics",   "Screen clears",     "More prompts",
                                 "No-Kill Flag",    "Ignore Dwnl hours", "Full Screen Edit.", "Mail Check",
                                 "New Files Check", "No Download Ratio", "Fullscreen viewer", "Comb. mail check",
                                 "No hotkeys"};
  // On screen 1 the vertical line runs down to the box's bottom corner in row 22; on screen 2 it
  // stops at row 16, just above the full-width line in row 17.
  int last = screen == 1 ? 22 : 16;
  for (int row = 2; row <= last; ++row) s.Put(59, row, kFrame, "\xBA");
  // Labels start in row 2, so they end in row 14 on screen 1 and in row 12 on screen 2, above the
  // divider in row 13.
  int rows = screen == 1 ? 13 : 11;
  for (int i = 0; i < rows; ++i) s.Put(60, 2 + i, kLabel, kMarks[i]);
  if (screen == 2) {
    // One joint and 21 line characters fill columns 59 to 80 exactly, replacing the vertical line
    // drawn in this row.
    s.Put(59, 13, kFrame, "\xC7" + Rep(21, kH1));
    s.Put(62, 13, kTitle, " File viewing ");
    s.Put(60, 14, kLabel, "Del F after view");
    s.Put(60, 15, kLabel, "View F only once");
    s.Put(60, 16, kLabel, "File viewed");
    return;
  }
  s.Put(59, 16, kFrame, "\xC7" + Rep(21, kH1));
  s.Put(60, 17, kLabel, "Flags:");
  // The digits start in column 68, like the four fields below, so each digit heads one flag
  // position.
  s.Put(68, 17, kLightRed, "12345678");
  const char* sets[] = {"A:", "B:", "C:", "D:"};
  for (int i = 0; i < 4; ++i) Field(s, 64, 18 + i, sets[i], 68, 8);
  s.Put(59, 22, kFrame, "\xC8" + Rep(21, kH2));
}

// Fields stay left of column 59, where the attribute column starts; the widest, the comment,
// closes its bracket in column 56.
void Screen1(CellScreen& s) {
  Field(s, 3, 2, "Name:", 16, 35);
  Field(s, 3, 3, "Alias:", 16, 35);
  Field(s, 3, 4, "City:", 16, 25);
  Field(s, 3, 5, "Password:", 16, 15);
  Field(s, 3, 6, "Sec. lvl:", 16, 5);
  Field(s, 3, 8, "Home phone:", 16, 12);
  Field(s, 31, 8, "Data phone:", 44, 12);
  Field(s, 3, 10, "Last date:", 16, 8);
  Field(s, 31, 10, "Last time:", 44, 5);
  Field(s, 3, 11, "First date:", 16, 8);
  Field(s, 31, 11, "First time:", 44, 5);
  Field(s, 3, 12, "Birthday:", 16, 8);
  // Round brackets and the darker label colour set the age and the days left apart from the other
  // fields.
  Field(s, 31, 12, "Age:", 44, 3, kComputed, '(', ')');
  Field(s, 3, 13, "Expiration:", 16, 8);
  Field(s, 31, 13, "Days left:", 44, 4, kComputed, '(', ')');
  Field(s, 3, 15, "Uploads:", 16, 5);
  Field(s, 31, 15, "Uploads:", 44, 5);
  s.Put(51, 15, kLabel, "kb");
  Field(s, 3, 16, "Downloads:", 16, 5);
  Field(s, 31, 16, "Downloads:", 44, 5);
  s.Put(51, 16, kLabel, "kb");
  Field(s, 3, 17, "Calls:", 16, 5);
  Field(s, 31, 17, "Messages:", 44, 5);
  Field(s, 3, 18, "Total time:", 16, 8);
  s.Put(26, 18, kLabel, "min");
  Field(s, 31, 18, "In bank:", 44, 5);
  s.Put(51, 18, kLabel, "min");
  Field(s, 3, 20, "DL's today:", 16, 5);
  s.Put(23, 20, kLabel, "kb");
  Field(s, 31, 20, "Elapsed:", 44, 5);
  s.Put(51, 20, kLabel, "min");
  Field(s, 3, 21, "Today calls:", 16, 3);
  Field(s, 3, 22, "Comment:", 16, 40);
}

void Screen2(CellScreen& s) {
  Field(s, 3, 3, "Name:", 16, 35, kLabel, '(', ')');
  Field(s, 3, 5, "View file:", 16, 12);
  Field(s, 3, 6, "First menu:", 16, 8);
  Field(s, 3, 7, "Language F:", 16, 8);
  Field(s, 3, 8, "Screen len:", 16, 3);
  Field(s, 3, 10, "Credit:", 16, 5);
  Field(s, 3, 11, "Pending:", 16, 5);
  Field(s, 3, 13, "HighMsgRead:", 16, 5);
  Field(s, 3, 14, "Def. proto.:", 16, 1);
  Field(s, 3, 15, "Sex:", 16, 6);
  s.Put(1, 17, kFrame, Rep(80, kH2));
  // Joins the attribute column's vertical line to this one, so it has to be written after the full
  // line.
  s.Put(59, 17, kFrame, "\xCA");
  s.Put(29, 17, kTitle, " General information ");
  const char* info[] = {"Total calls to system", "Last caller to system", "Messages in system",
                        "Lowest and Highest message"};
  // The labels take rows 19 to 22, with the colons aligned in column 35 whatever the label length.
  for (int i = 0; i < 4; ++i) {
    s.Put(5, 19 + i, kLabel, info[i]);
    s.Put(35, 19 + i, kLabel, ":");
  }
}

}  // namespace

// Any number other than 1 gives the second screen. Row 25 is left as blank cells with attribute 0.
CellScreen RecordScreenLayout(int screen) {
  CellScreen s;
  Frame(s);
  AttributeColumn(s, screen);
  if (screen == 1) Screen1(s);
  else Screen2(s);
  return s;
}

}  // namespace vntx::useredit
