/*
 * Runs the colour editor from loading the file to storing it. RunColourEditor reads the colours,
 * starts the full screen and hands a copy to EditColours, whose loop asks for a number and lets
 * TurnColour change that entry in place. After a change the whole picture is painted again from
 * the colour set, so sample and table agree. Rows 1 to 21 belong to the picture, rows 22 and 23 to
 * the prompt. Esc and Q both return the changed colours for storing; neither discards them.
 */
#include "stats/coloredit.h"

#include <cstdio>
#include <vector>

#include "console/fields.h"
#include "console/getkey.h"
#include "console/screenwriter.h"
#include "platform/consolestart.h"
#include "platform/dospath.h"
#include "platform/fileio.h"
#include "stats/bulletin.h"

namespace vntx::rankmill {
namespace {

constexpr std::uint8_t kTitleAttr = 0x1F;
constexpr std::uint8_t kPromptAttr = 0x07;
constexpr int kPromptRow = 22;
constexpr int kStatusRow = 23;
constexpr int kTableRow = 19;
// The sample box is narrower than a bulletin's so that the numbers fit.
constexpr int kSampleInner = 62;
constexpr const char* kNumberPrompt = "Enter Color to change ( Q = Quit, D = Defaults ):";
constexpr const char* kTurnPrompt = "Left arrow = decrease color, Right Arrow = increase color (ESC,CR = Quit)";

struct Seg {
  int use;
  std::string text;
};

class Painter {
 public:
  explicit Painter(const Colours& c) : c_(c) {}
  // Writes the pieces one after the other from `col` on; returns the column after them.
  int Row(int col, int row, const std::vector<Seg>& segs) const {
    for (const auto& s : segs) {
      WriteAt(col, row, c_[s.use], s.text);
      col += static_cast<int>(s.text.size());
    }
    return col;
  }
  // The parts are placed by column, not joined: left border in 3, text from 4, right border in 4 +
  // 62 = 66, where Rule puts its corner too. Short text therefore cannot pull the border in.
  void BoxRow(int row, const std::vector<Seg>& inside) const {
    Row(1, row, {{kFrame, "  \xB3"}});
    Row(4, row, inside);
    Row(4 + kSampleInner, row, {{kFrame, "\xB3"}});
  }
  void Rule(int row, char left, char right, bool numbered) const {
    std::string s = std::string("  ") + left + std::string(kSampleInner, '\xC4') + right;
    if (numbered) s += " (4)";
    Row(1, row, {{kFrame, s}});
  }

 private:
  const Colours& c_;
};

void DrawSample(const Colours& colours) {
  Painter p(colours);
  const std::string date = "16-Dec-26 at 10:00";
  p.Row(1, 3, {{kTitleText, "  Best Downloaders in (1) "}, {kTitleBbs, "Sample BBS (2)"},
               {kTitleText, " on "}, {kTitleDate, date + " (3)"}});
  p.Rule(4, '\xDA', '\xBF', true);
  p.BoxRow(5, {{kHeading, " No.  Name (5)           Downloads   Percents of "}, {kHeadingTotal, "  1234 (6)"}});
  p.Rule(6, '\xC3', '\xB4', false);
  p.BoxRow(7, {{kRowNumber, "   1.(7)"}, {kRowName, " Tero Esimerkki (8)     "}, {kRowValue, "  812 (9) "},
               {kRowPercent, "  65.8% (10)"}});
  p.BoxRow(8, {{kRowNumber, "   2.   "}, {kRowName, " Ari Malli              "}, {kRowValue, "  422     "},
               {kRowPercent, "  34.2%"}});
  p.Rule(9, '\xC0', '\xD9', false);
  p.Row(1, 11, {{kEnterLine, "                 Press "}, {kSampleEnterKey, "<\xC4\xD9 (15)"},
                {kEnterLine, " To Continue (11)"}});
  p.Row(1, 13, {{kSectionTitle, "         File Area statistics from Sample BBS on " + date + " (12)"}});
  p.Row(1, 15, {{kStatLabel, "        Total Downloads performed (13)    : "}, {kStatValue, "1234 (14)"}});
  p.Row(1, 16, {{kStatLabel, "        Avg. Download times for each user : "}, {kStatValue, "617.0"}});
}

// Colours 1 to 8 go on row 19 and 9 to 15 on row 20, ten columns apart, so colour 8 starts in
// column 71. Each cell is written in the colour it describes.
void DrawTable(const Colours& colours) {
  int col = 1;
  for (int k = 1; k <= kColourCount; ++k) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%d:%d", k, colours[k]);
    std::string cell = buf;
    cell.resize(6, ' ');
    WriteAt(col, kTableRow + (k > 8 ? 1 : 0), colours[k], cell);
    col = k == 8 ? 1 : col + 10;
  }
}

// Clears the status row as well, so the line TurnColour writes there is gone when the number
// prompt returns.
void ShowPrompt(const char* text) {
  TheScreen().Fill(1, kPromptRow, 80, kStatusRow, ' ', kPromptAttr);
  WriteAt(1, kPromptRow, kPromptAttr, text);
}

// Left and Right turn colour k round 1..15 until Esc or Enter.
void TurnColour(Colours& colours, int k) {
  ShowPrompt(kTurnPrompt);
  for (;;) {
    WriteAt(1, kStatusRow, kPromptAttr, "Color " + std::to_string(k) + ": " + std::to_string(colours[k]) + "  ");
    PlaceCursor(1, kStatusRow);
    KeyCode key = GetKey();
    // Both keys keep the colour as it stands: turning works directly on the caller's set and
    // nothing is undone.
    if (key == key::kEsc || key == key::kEnter) return;
    std::uint8_t& c = colours[k];
    // After 15 comes 1 and before 1 comes 15. This leaves out 0, which ParseColourFile would not
    // accept from the file.
    if (key == key::kRight) c = static_cast<std::uint8_t>(c >= 15 ? 1 : c + 1);
    else if (key == key::kLeft) c = static_cast<std::uint8_t>(c <= 1 ? 15 : c - 1);
    else continue;
    DrawColourScreen(colours);
    ShowPrompt(kTurnPrompt);
  }
}

}  // namespace

void DrawColourScreen(const Colours& colours) {
  Screen& s = TheScreen();
  s.Fill(1, 1, 80, 21, ' ', 0x07);
  s.Fill(1, 1, 80, 1, ' ', kTitleAttr);
  WriteAt(2, 1, kTitleAttr, "RANKMILL 1.0 colour editor");
  DrawSample(colours);
  DrawTable(colours);
}

Colours EditColours(Colours colours) {
  // FieldStyle is global, so the old settings are kept here and put back once the loop ends.
  FieldStyleRec saved = FieldStyle;
  FieldStyle.ExitMask = exitmask::kEnter | exitmask::kEsc;
  DrawColourScreen(colours);
  for (;;) {
    ShowPrompt(kNumberPrompt);
    // The prompt takes columns 1 to 49, so the input starts in column 51 after one blank.
    int col = static_cast<int>(std::string_view(kNumberPrompt).size()) + 2;
    std::string text = EditLine(col, kPromptRow, 5, 5, "");
    if (FieldExit == 1) break;  // Esc
    std::string t;
    for (char ch : text)
      if (ch != ' ') t += ch;
    if (t == "Q" || t == "q") break;
    if (t == "D" || t == "d") {
      colours = Colours{};
      DrawColourScreen(colours);
      continue;
    }
    std::int32_t k = 0;
    if (ParseInt32(t, &k) && k >= 1 && k <= kColourCount) TurnColour(colours, k);
  }
  FieldStyle = saved;
  return colours;
}

int RunColourEditor(const std::string& currentDir) {
  std::string path = MapDosPath(JoinPath(currentDir, kColourFile));
  Colours colours;
  // Without a file the built-in colours stay, as they do for a missing or invalid byte in an
  // existing one; storing then writes a full set of fifteen.
  if (FileExists(path)) colours = ParseColourFile(ReadWholeFile(path)).colours;
  // Returning here leaves the colour file as it was, since it is written only after editing.
  if (!StartFullScreen()) {
    std::fputs("RKML -C needs a terminal: run it at the console or in a terminal window.\n", stderr);
    return 1;
  }
  TheScreen().ClrScr();
  colours = EditColours(colours);
  EndConsole();
  std::vector<std::uint8_t> bytes = ColourFileBytes(colours);
  ReplaceFileAtomically(path, bytes.data(), bytes.size());
  return 0;
}

}  // namespace vntx::rankmill
