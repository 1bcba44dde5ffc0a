// The command table: one row per menu line with its command fields.
#include <algorithm>
#include <cstdio>

#include "commands.h"
#include "console/dialogs.h"
#include "console/fields.h"
#include "console/getkey.h"
#include "console/menubar.h"
#include "console/screenwriter.h"
#include "console/textutil.h"
#include "console/windows.h"
#include "screens.h"

namespace vntx::menuedit {
namespace {

constexpr int kFirstTableRow = 2;
// Rows 2 to 23, between the title row and the bottom frame on row 24.
constexpr int kTableRows = 22;
constexpr std::uint8_t kFrameAttr = 0x03, kTitleAttr = 0x0A;
constexpr std::uint8_t kCellAttr = 0x0F, kCursorAttr = 0x13;
// Columns: Type, Data, Key, Sec, Flags (start and width of each cell).
constexpr int kCellStart[6] = {0, 2, 7, 29, 35, 43};
// Start plus width must land on the next vertical line: Data starts at 7, is 21 wide and meets the
// line at 28. Index 0 is unused because columns count from 1.
constexpr int kCellWidth[6] = {0, 4, 21, 5, 7, 37};
constexpr int kVerticals[] = {1, 6, 28, 34, 42, 80};
// The literal is split because a hex escape takes in every hex digit after it, so an 'A' right
// behind \x1B would become part of the number. The picture has five characters, the width of the
// Key cell.
constexpr char kAutoKeyPicture[] = " \x1B" "A\x1A ";
constexpr const char* kHelpIndicator = " (ALT-F10 HELP) ";

int ScreenRow(const Session& s, int line) { return kFirstTableRow + line - s.firstRow; }

std::string FlagsPicture(const FlagSets& f) {
  std::string p;
  for (int i = 0; i < 4; ++i) {
    if (i) p += ' ';
    p += FlagByteText(f.sets[static_cast<std::size_t>(i)]);
  }
  return p;
}

// Control codes appear as a caret and a letter: 3 + 64 = 67 gives "^C". The automatic key is
// tested first so that it gets its own picture whatever its value.
std::string KeyPicture(std::uint8_t k) {
  if (k == kAutomaticKey) return kAutoKeyPicture;
  if (k >= 2 && k <= 31) return std::string(" ^") + static_cast<char>(k + 64) + "  ";
  return std::string("  ") + static_cast<char>(k) + "  ";
}

// Texts are padded to the cell's width so that they cover what was there before. The row after the
// last line is blank; Line() is not asked for it.
std::string CellText(const Session& s, int line, int col) {
  if (line > s.menu.lineCount) return std::string(static_cast<std::size_t>(kCellWidth[col]), ' ');
  const MenuLine& l = s.menu.Line(line);
  char buf[16];
  switch (col) {
    case 1:
      std::snprintf(buf, sizeof buf, "%3d ", l.Command());
      return buf;
    case 2:
      return PadRight(" " + l.Data().substr(0, 19), ' ', 21);
    case 3:
      return KeyPicture(l.Key());
    case 4:
      std::snprintf(buf, sizeof buf, " %5d ", l.Security());
      return buf;
    default:
      return " " + FlagsPicture(l.Flags()) + " ";
  }
}

// The cursor colour goes to the one cell where both row and column match, so a redraw of the row
// is enough after s.col changes.
void DrawRow(const Session& s, int line) {
  int row = ScreenRow(s, line);
  for (int c : kVerticals) WriteAt(c, row, kFrameAttr, "\xB3");
  for (int col = 1; col <= 5; ++col) {
    bool cur = line == s.row && col == s.col;
    WriteAt(kCellStart[col], row, cur ? kCursorAttr : kCellAttr, CellText(s, line, col));
  }
}

void DrawFrameRows(const Session& s, bool helpShown) {
  std::string top(80, '\xC4'), bottom(80, '\xC4');
  top[0] = '\xDA', top[79] = '\xBF';
  bottom[0] = '\xC0', bottom[79] = '\xD9';
  // Screen column c is index c - 1 in the strings; columns 1 and 80 keep their corners.
  for (int c : kVerticals)
    if (c != 1 && c != 80) top[c - 1] = '\xC2', bottom[c - 1] = '\xC1';
  WriteAt(1, 1, kFrameAttr, top);
  WriteAt(2, 1, kTitleAttr, "Type");
  WriteAt(15, 1, kTitleAttr, "Data");
  WriteAt(30, 1, kTitleAttr, "Key");
  WriteAt(37, 1, kTitleAttr, "Sec");
  WriteAt(59, 1, kTitleAttr, "Flags");
  WriteAt(1, 24, kFrameAttr, bottom);
  // Cut to 15 characters, the name and its two blanks fill columns 45 to 61, right up to the help
  // indicator at 62.
  if (!s.menuName.empty()) WriteAt(45, 24, kTitleAttr, " " + NamePart(s.menuName).substr(0, 15) + " ");
  if (helpShown) WriteAt(62, 24, kTitleAttr, kHelpIndicator);
}

void ShowHelpIndicator(bool on) {
  // Switching it off draws 16 frame characters, exactly the length of the indicator, so the frame
  // closes again.
  if (on) WriteAt(62, 24, kTitleAttr, kHelpIndicator);
  else WriteAt(62, 24, kFrameAttr, std::string(16, '\xC4'));
}

void KeepCursorShown(Session& s) {
  int last = s.menu.lineCount + 1;
  s.row = std::clamp(s.row, 1, last);
  if (s.row < s.firstRow) s.firstRow = s.row;
  if (s.row >= s.firstRow + kTableRows) s.firstRow = s.row - kTableRows + 1;
  s.firstRow = std::max(1, s.firstRow);
}

// The hint box over or under the line being edited.
void OpenHintBox(const Session& s, int line) {
  std::string text = " Usage: " + std::string(CommandHint(s.menu.Line(line).Command())) + " ";
  int row = ScreenRow(s, line);
  // The box is three rows high and must not cover the edited row. Row 20 puts it on rows 22 to 24
  // below; row 21 would run past the screen, so it goes above on rows 17 to 19.
  int top = row + 2 > 22 ? row - 4 : row + 2;
  // The box grows with the text up to column 80, and the text is cut to what fits between the
  // borders: 30 characters give right = 41 and 41 - 11 = 30.
  int right = std::min(80, 10 + static_cast<int>(text.size()) + 1);
  OpenWindow(10, top, right, top + 2, " Help ", 0x1F, 0x1E);
  WriteAt(11, top + 1, 0x1E, text.substr(0, static_cast<std::size_t>(right - 11)));
  // Back to the full screen, because the field is edited in the table's coordinates while the box
  // is still open.
  TheScreen().Window(1, 1, 80, 25);
}

// Whether a hint was opened is remembered, so that CloseWindow matches OpenHintBox. Esc keeps the
// old data. The field shows 19 characters and scrolls up to kMenuDataMax.
void EditData(Session& s, int line) {
  bool hint = !CommandHint(s.menu.Line(line).Command()).empty();
  if (hint) OpenHintBox(s, line);
  MenuLine& l = s.menu.Line(line);
  std::string d = EditLine(8, ScreenRow(s, line), static_cast<int>(kMenuDataMax), 19, l.Data());
  if (FieldExit != 1) l.SetData(d);
  if (hint) CloseWindow();
}

void EditKey(Session& s, int line) {
  MenuLine& l = s.menu.Line(line);
  l.SetKey(EditChar(30, ScreenRow(s, line), l.Key()));
}

void EditSecurity(Session& s, int line) {
  MenuLine& l = s.menu.Line(line);
  // The range up to 32500 fits a signed 16-bit value, so the cast loses nothing.
  l.SetSecurity(static_cast<std::int16_t>(EditNumber(0, 32500, l.Security(), 36, ScreenRow(s, line))));
}

void EditFlags(Session& s, int line) {
  MenuLine& l = s.menu.Line(line);
  FlagSets f = l.Flags();
  EditFlagSets(44, ScreenRow(s, line), f.sets.data());
  l.SetFlags(f);
}

// Copies rather than moves: the source line keeps its fields, so the caller has to clear the one
// left over at the end.
void MoveCommandFields(MenuTable& t, int from, int to) {
  t.Line(to).CopyCommandFields(t.Line(from));
}

// Sets s.quit and leaves the stopping to RunCommandTable's loop; a cancelled or failed save keeps
// the editor running.
bool LeaveProgram(Session& s) {
  if (!OfferSave(s)) return false;
  s.quit = true;
  return true;
}

}  // namespace

void DrawCommandTable(const Session& s) {
  DrawFrameRows(s, true);
  for (int i = 0; i < kTableRows; ++i) {
    int line = s.firstRow + i;
    int row = kFirstTableRow + i;
    if (line <= s.menu.lineCount + 1) {
      DrawRow(s, line);
    } else {
      // Clears rows left from a longer menu or another scroll position; the fill also wipes the
      // vertical lines, so they are drawn again.
      TheScreen().Fill(1, row, 80, row, ' ', kCellAttr);
      for (int c : kVerticals) WriteAt(c, row, kFrameAttr, "\xB3");
    }
  }
}

// On the row after the last line it appends, and the line counts once a command has been picked.
// Whatever is chosen, the remaining fields are then asked in column order, and Esc in one of them
// undoes the whole change.
bool ChooseCommand(Session& s, int line, bool asNew) {
  MenuTable& t = s.menu;
  bool emptyRow = line == t.lineCount + 1;
  // Checked before Line() is asked for a line past the end of a full menu.
  if (emptyRow && t.lineCount >= kMaxMenuLines) return false;
  MenuLine& l = t.Line(line);
  if (emptyRow) {
    l.ClearCommandFields();
    l.SetKey('?');
  }
  int lineKey = PickerKeyOf(l);
  // A result of 0 from the picker means nothing was chosen, so a text line, whose picker key is 0,
  // goes in as kTextLineKey and is turned back after the choice.
  int preselect = emptyRow || asNew ? 0 : (lineKey == 0 ? kTextLineKey : lineKey);
  int chosen = ChooseFromMenu(CommandPickerTree(), 7, 4, preselect);
  if (chosen == 0) return false;
  if (chosen == pickerkey::kOtherType) {
    int offered = emptyRow ? 0 : CommandOfPickerKey(lineKey);
    // FieldExit is shared and keeps the last edit's result, so it is cleared before it is tested
    // for Esc.
    FieldExit = 0;
    std::int32_t n = EditNumber(0, 255, offered, 2, ScreenRow(s, line));
    if (FieldExit == 1) {
      DrawCommandTable(s);
      return false;
    }
    chosen = n;
  }
  if (chosen == kTextLineKey) chosen = 0;
  // Picking the command the line already has keeps its data, key and other fields. A new line goes
  // on, since its fields have yet to be asked.
  if (chosen == lineKey && !emptyRow && !asNew) return true;
  MenuLine saved = l;
  int savedCount = t.lineCount;
  if (emptyRow) ++t.lineCount;
  s.changed = true;
  l.SetCommand(static_cast<std::uint8_t>(CommandOfPickerKey(chosen)));
  const PseudoEntry* pseudo = FindPseudoEntry(chosen);
  // A pseudo entry is a command with preset data; the text is filled in before the data field may
  // be offered for editing.
  if (pseudo) l.SetData(pseudo->data);
  DrawCommandTable(s);
  bool esc = false;
  // Moves the cursor to the column, runs the edit and shows the result. After an Esc the remaining
  // steps do nothing.
  auto step = [&](int col, auto&& edit) {
    if (esc) return;
    s.col = col;
    DrawRow(s, line);
    edit();
    esc = FieldExit == 1;
    DrawRow(s, line);
  };
  FieldExit = 0;
  // Three entries keep their preset data and skip the question. Today's callers asks for data even
  // if the command has no hint; otherwise a command without a hint takes no data and the field is
  // emptied.
  if (chosen != pickerkey::kStatusOfOtherLines && chosen != pickerkey::kPickFileArea &&
      chosen != pickerkey::kDeleteConference) {
    if (chosen == pickerkey::kTodayCallers) step(2, [&] { EditData(s, line); });
    else if (CommandHint(l.Command()).empty()) l.SetData("");
    else step(2, [&] { EditData(s, line); });
  }
  step(3, [&] { EditKey(s, line); });
  step(4, [&] { EditSecurity(s, line); });
  step(5, [&] { EditFlags(s, line); });
  s.col = 1;
  if (esc) {
    // Restores the line and the count, so an appended line disappears again; a line from
    // InsertLine is taken out by InsertLine itself.
    l = saved;
    t.lineCount = savedCount;
    DrawCommandTable(s);
    return false;
  }
  DrawCommandTable(s);
  return true;
}

void EditField(Session& s) {
  bool emptyRow = s.row > s.menu.lineCount;
  if (s.col == 1) {
    if (emptyRow && s.menu.lineCount >= kMaxMenuLines) return;
    s.changed = true;
    ShowHelpIndicator(false);
    // The result is not needed here: ChooseCommand has already put the line back if the sysop
    // backed out.
    ChooseCommand(s, s.row, false);
  } else if (!emptyRow) {
    s.changed = true;
    ShowHelpIndicator(false);
    FieldExit = 0;
    if (s.col == 2) EditData(s, s.row);
    if (s.col == 3) EditKey(s, s.row);
    if (s.col == 4) EditSecurity(s, s.row);
    if (s.col == 5) EditFlags(s, s.row);
  }
  HideCursor();
  // An appended line moves the last permitted row, so the scroll position is brought up to date
  // before drawing.
  KeepCursorShown(s);
  DrawCommandTable(s);
}

void InsertLine(Session& s) {
  MenuTable& t = s.menu;
  if (s.row > t.lineCount || t.lineCount >= kMaxMenuLines) return;
  // Runs from the bottom up so that a line is copied before it is overwritten: inserting at 3 of 5
  // copies 5 to 6, 4 to 5, then 3 to 4. The limit check above guarantees room for the last one.
  for (int n = t.lineCount; n >= s.row; --n) MoveCommandFields(t, n, n + 1);
  ++t.lineCount;
  t.Line(s.row).ClearCommandFields();
  s.changed = true;
  DrawCommandTable(s);
  s.col = 1;
  if (!ChooseCommand(s, s.row, true)) {
    // Backed out: the line goes again without asking.
    for (int n = s.row; n < t.lineCount; ++n) MoveCommandFields(t, n + 1, n);
    // After the shift down the last line exists twice; the spare is cleared before the count
    // drops.
    t.Line(t.lineCount).ClearCommandFields();
    --t.lineCount;
  }
  DrawCommandTable(s);
}

// `line` counts from 1. Later lines move up from the top down: removing 2 of 5 copies 3 to 2, 4 to
// 3 and 5 to 4, then clears 5. Marking the menu changed is left to the caller.
void RemoveLine(Session& s, int line) {
  MenuTable& t = s.menu;
  if (line > t.lineCount) return;
  for (int n = line; n < t.lineCount; ++n) MoveCommandFields(t, n + 1, n);
  t.Line(t.lineCount).ClearCommandFields();
  --t.lineCount;
  if (s.row > t.lineCount + 1) s.row = t.lineCount + 1;
}

// Keys mostly change just the row, column or scroll position; the end of the loop then brings the
// cursor into view and redraws. The cursor is hidden on each pass because field editors and
// screens may have shown it.
void RunCommandTable(Session& s) {
  FieldStyle = FieldStyleRec{0x1E, 0x0F, 0x1A, true, 3};
  HideCursor();
  KeepCursorShown(s);
  DrawCommandTable(s);
  while (!s.quit) {
    HideCursor();
    KeyCode k = GetKey();
    int last = s.menu.lineCount + 1;
    switch (k) {
      case key::kUp: s.row = std::max(1, s.row - 1); break;
      case key::kDown: s.row = std::min(last, s.row + 1); break;
      case key::kPgUp:
        s.row = std::max(1, s.row - kTableRows);
        // Row and first line move by the same page, so the cursor keeps its place on the screen
        // unless the top is reached.
        s.firstRow = std::max(1, s.firstRow - kTableRows);
        break;
      case key::kPgDn:
        s.row = std::min(last, s.row + kTableRows);
        s.firstRow += kTableRows;
        // Stops with the empty row at the bottom: with last = 50 and firstRow 20, 42 is cut to 50
        // - 22 + 1 = 29. The outer limit of 1 serves menus shorter than a page.
        s.firstRow = std::max(1, std::min(s.firstRow, last - kTableRows + 1));
        break;
      case key::kHome: s.row = s.firstRow = 1; break;
      case key::kEnd: s.row = last; break;
      case key::kLeft: s.col = s.col == 1 ? 5 : s.col - 1; break;
      case key::kRight: s.col = s.col == 5 ? 1 : s.col + 1; break;
      case key::kEnter: EditField(s); break;
      case key::kIns: InsertLine(s); break;
      case key::kDel:
        if (s.row <= s.menu.lineCount) {
          if (AskYesNo(" Delete entry ") == 1) RemoveLine(s, s.row);
          s.changed = true;
        }
        break;
      case key::kEsc: RunPullDown(s); break;
      case key::kAltF10: ShowMenuHelp(); break;
      default: {
        int col = 0;
        if (k == key::AltChar('M')) col = 1;
        if (k == key::AltChar('D')) col = 2;
        if (k == key::AltChar('K')) col = 3;
        if (k == key::AltChar('L')) col = 4;
        if (k == key::AltChar('F')) col = 5;
        // Alt with a column's letter jumps to that column and edits it at once, without a separate
        // Enter.
        if (col) {
          s.col = col;
          EditField(s);
        } else if (k == key::AltChar('T')) {
          RunTextEditor(s);
        } else if (k == key::AltChar('S')) {
          RunSimulation(s);
        } else if (k == key::AltChar('J')) {
          RunShell(s, true);
        } else if (k == key::AltChar('X')) {
          LeaveProgram(s);
        } else if (IsHelpKey(k)) {
          ShowMenuHelp();
        } else if (k >= 32 && k <= 127 && s.setup.UseAzKeys()) {
          // A limit of 5 admits goto, gosub, return and clear-goto, so typing a menu key follows
          // its link from the table. Log-out lies above the limit, which is why no flag is passed,
          // and the redraw below makes the result unnecessary.
          SimulateKey(s, k, 5, nullptr);
        }
      }
    }
    if (s.quit) break;
    KeepCursorShown(s);
    DrawCommandTable(s);
  }
}

}  // namespace vntx::menuedit
