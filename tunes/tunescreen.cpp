/*
 * Draws the tune list and its message rows on the shared screen, and turns keys and clicks into
 * commands without acting on them. The caller keeps the selected and the playing tune and passes
 * them in for each redraw. Decode serves the list and DecodeAnswer the save question, since the
 * same box positions mean different things in each. The object remembers whether the Stop box is
 * up, which both decoders consult, and how long the question was, so ShowQuestion has to come
 * before EchoAnswer.
 */
#include "tunes/tunescreen.h"

#include <cctype>

#include "platform/keycodes.h"
#include "platform/terminal.h"
#include "tunes/collection.h"

namespace vntx::tunes {
namespace {

// CP437 frame characters.
constexpr char kTopLeft = '\xC9', kTopRight = '\xBB', kBottomLeft = '\xC8', kBottomRight = '\xBC';
constexpr char kHorizontal = '\xCD', kVertical = '\xBA', kJoinLeft = '\xB9', kJoinRight = '\xCC';

constexpr int kListRight = 39;     // the frame's right edge
constexpr int kTitleLeft = 3, kTitleRight = 38;  // what a click on a row hits
// Box positions name the top left corner. The label, and so the clickable line, is one row further
// down.
constexpr int kBoxCol = 45, kStopCol = 55, kBoxWidth = 8;
constexpr int kPlayRow = 5, kExitRow = 8, kCancelRow = 11;
constexpr int kLastRow = TuneScreen::kFirstRow + kTuneCount - 1;
constexpr int kHelpRow = 22, kStatusRow = 23, kNoticeRow = 24;

constexpr std::string_view kHelp =
    "Use arrow keys to select tune, enter to play tune or esc to save or abort";

std::string Repeat(char c, int n) { return std::string(static_cast<std::size_t>(n), c); }

// Cuts or fills the title to exactly kMaxTitle characters, so the row's colour reaches the frame
// whatever the title's length.
std::string Padded(std::string_view title) {
  std::string s(title.substr(0, kMaxTitle));
  s.resize(kMaxTitle, ' ');
  return s;
}

Screen& S() { return TheScreen(); }

void ClearRow(int row) { S().Fill(1, row, 80, row, ' ', 0x07); }

// Counts the press and not the release, so that one click gives one command.
bool LeftClick(const InputEvent& ev) {
  return ev.kind == InputEvent::Kind::kMouse && ev.mouse.button == 0 && ev.mouse.press;
}

// A click on a box's middle line (the one with its label).
bool OnBox(const InputEvent& ev, int col, int row) {
  // The right bound is exclusive: a box at column 45 with width 8 takes columns 45 to 52.
  return ev.mouse.row == row + 1 && ev.mouse.col >= col && ev.mouse.col < col + kBoxWidth;
}

}  // namespace

void TuneScreen::DrawAll(int selected) {
  S().Fill(1, 1, 80, S().Rows(), ' ', 0x07);
  S().WriteAt(1, 1, colour::kBanner, "CHIMESET 1.03, the page tune configurator of Vantorix");
  S().WriteAt(1, 2, colour::kBanner, "Chooses the tune the BBS plays when a caller pages the sysop");
  std::string bar = Repeat(kHorizontal, 11);
  // The top edge is three pieces of 13 columns each, starting at 1, 14 and 27, which ends it at
  // column 39 above the right frame.
  S().WriteAt(1, 4, colour::kFrame, kTopLeft + bar + kJoinLeft);
  S().WriteAt(14, 4, colour::kHeading, " Choose tune ");
  S().WriteAt(27, 4, colour::kFrame, kJoinRight + bar + kTopRight);
  for (int k = 1; k <= kTuneCount; ++k) {
    int row = kFirstRow + k - 1;
    S().WriteAt(1, row, colour::kFrame, std::string(1, kVertical) + "  ");
    S().WriteAt(4, row, colour::kTitle, Padded(Collection()[k - 1].title));
    S().WriteAt(kListRight, row, colour::kFrame, std::string(1, kVertical));
  }
  S().WriteAt(1, kLastRow + 1, colour::kFrame,
              kBottomLeft + Repeat(kHorizontal, kListRight - 2) + kBottomRight);
  // Tune numbers start at 1, so 0 for the playing tune marks no row.
  DrawRow(selected, selected, 0);
  if (mouse_) {
    DrawBox(kBoxCol, kPlayRow, " Play ");
    DrawBox(kBoxCol, kExitRow, " Exit ");
    ClearBox(kBoxCol, kCancelRow);
  }
  S().WriteAt(1, kHelpRow, colour::kHelp, kHelp);
}

// A number outside the list is ignored, so a caller may pass 0 for no tune. The playing bit is
// added to either colour, which keeps a selected row and a playing row distinguishable.
void TuneScreen::DrawRow(int k, int selected, int playing) {
  if (k < 1 || k > kTuneCount) return;
  std::uint8_t attr = k == selected ? colour::kSelected : colour::kTitle;
  if (k == playing) attr |= colour::kPlayingBit;
  // Starts at column 2 with two blanks, so the colour fills columns 2 to 38 and the frame on both
  // sides is left alone.
  S().WriteAt(2, kFirstRow + k - 1, attr, "  " + Padded(Collection()[k - 1].title));
}

void TuneScreen::ShowNotice(std::string_view text) {
  ClearRow(kNoticeRow);
  S().WriteAt(1, kNoticeRow, colour::kNotice, text.substr(0, 80));
}

void TuneScreen::ShowPlaying(std::string_view title) {
  ClearRow(kStatusRow);
  S().WriteAt(1, kStatusRow, colour::kPlayingLine,
              "Playing " + std::string(title) + ", press SPACE to stop playing. ");
  if (mouse_) DrawBox(kStopCol, kPlayRow, " Stop ");
  // Set without a mouse as well; the decoders turn clicks away before they look at it in that
  // case.
  stopShown_ = true;
}

void TuneScreen::HidePlaying() {
  ClearRow(kStatusRow);
  if (mouse_) ClearBox(kStopCol, kPlayRow);
  stopShown_ = false;
}

// Save replaces Play and Cancel appears below, while the Exit box is left standing and now answers
// no. The question takes over the help row, which HideQuestion restores.
void TuneScreen::ShowQuestion(std::string_view title) {
  if (mouse_) {
    DrawBox(kBoxCol, kPlayRow, " Save ");
    DrawBox(kBoxCol, kCancelRow, "Cancel");
  }
  ClearRow(kHelpRow);
  std::string q = "Save " + std::string(title) + " to vntxyell.ctl (Y/n)?";
  S().WriteAt(1, kHelpRow, colour::kQuestion, q);
  questionLength_ = static_cast<int>(q.size());
}

void TuneScreen::HideQuestion() {
  if (mouse_) {
    DrawBox(kBoxCol, kPlayRow, " Play ");
    DrawBox(kBoxCol, kExitRow, " Exit ");
    ClearBox(kBoxCol, kCancelRow);
  }
  ClearRow(kHelpRow);
  S().WriteAt(1, kHelpRow, colour::kHelp, kHelp);
}

void TuneScreen::EchoAnswer(bool yes) {
  // The question starts at column 1, so its length is also its last column. One of 47 characters
  // gets its answer in column 49, after a blank.
  S().WriteAt(questionLength_ + 2, kHelpRow, colour::kQuestion, yes ? "Y" : "N");
  ClearRow(kStatusRow);
}

void TuneScreen::ShowSaving() { S().WriteAt(1, kStatusRow, colour::kSaving, "Saving vntxyell.ctl..."); }

// "Saving vntxyell.ctl..." fills columns 1 to 22, so column 24 leaves one blank between them.
void TuneScreen::ShowDone() { S().WriteAt(24, kStatusRow, colour::kSaving, "Done."); }

// The label must be six characters long, the box width less its two sides, or the right edge won't
// line up with the corners.
void TuneScreen::DrawBox(int col, int row, std::string_view label) {
  std::string bar = Repeat(kHorizontal, kBoxWidth - 2);
  S().WriteAt(col, row, colour::kBox, kTopLeft + bar + kTopRight);
  S().WriteAt(col, row + 1, colour::kBox, kVertical + std::string(label) + kVertical);
  S().WriteAt(col, row + 2, colour::kBox, kBottomLeft + bar + kBottomRight);
}

void TuneScreen::ClearBox(int col, int row) {
  S().Fill(col, row, col + kBoxWidth - 1, row + 2, ' ', 0x07);
}

// Keys work with or without a mouse. For a click on a title the command doesn't carry the row, so
// the caller gets the tune from ClickedTune with the same event.
Command TuneScreen::Decode(const InputEvent& ev) const {
  if (ev.kind == InputEvent::Kind::kKey) {
    switch (ev.key) {
      case key::kUp: return Command::kUp;
      case key::kDown: return Command::kDown;
      case key::kHome: return Command::kHome;
      case key::kEnd: return Command::kEnd;
      case key::kEnter: return Command::kPlay;
      case key::kSpace: return Command::kStop;
      case key::kEsc: return Command::kExit;
      default: return Command::kNone;
    }
  }
  if (!mouse_ || !LeftClick(ev)) return Command::kNone;
  const MouseEvent& m = ev.mouse;
  if (m.row >= kFirstRow && m.row <= kLastRow && m.col >= kTitleLeft && m.col <= kTitleRight)
    return Command::kSelectRow;
  if (OnBox(ev, kBoxCol, kPlayRow)) return Command::kPlay;
  if (OnBox(ev, kBoxCol, kExitRow)) return Command::kExit;
  // The Stop box counts only while it is shown; otherwise its place is empty screen.
  if (stopShown_ && OnBox(ev, kStopCol, kPlayRow)) return Command::kStop;
  return Command::kNone;
}

// Esc means cancel here, not no, and Space still stops a tune while the question is up. Enter
// counts as yes, the answer in capitals in the prompt.
Command TuneScreen::DecodeAnswer(const InputEvent& ev) const {
  if (ev.kind == InputEvent::Kind::kKey) {
    // Extended keys are dropped first, because toupper is defined only for unsigned char values
    // and EOF.
    if (ev.key > 0xFF) return Command::kNone;
    switch (std::toupper(static_cast<int>(ev.key))) {
      case 'Y':
      case key::kEnter: return Command::kYes;
      case 'N': return Command::kNo;
      case key::kEsc: return Command::kCancel;
      case key::kSpace: return Command::kStop;
      default: return Command::kNone;
    }
  }
  if (!mouse_ || !LeftClick(ev)) return Command::kNone;
  if (OnBox(ev, kBoxCol, kPlayRow)) return Command::kYes;
  if (OnBox(ev, kBoxCol, kExitRow)) return Command::kNo;
  if (OnBox(ev, kBoxCol, kCancelRow)) return Command::kCancel;
  if (stopShown_ && OnBox(ev, kStopCol, kPlayRow)) return Command::kStop;
  return Command::kNone;
}

}  // namespace vntx::tunes
