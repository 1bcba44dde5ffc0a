// The full-screen editor of a menu's texts: one line per record, each in
// its own colours, and the prompt as line 0.
#include <algorithm>
#include <cstdio>

#include "console/dialogs.h"
#include "console/fields.h"
#include "console/getkey.h"
#include "console/screenwriter.h"
#include "console/textutil.h"
#include "screens.h"

namespace vntx::menuedit {
namespace {

constexpr int kMaxCol = static_cast<int>(kMenuTextMax);
constexpr int kTextRows = 23;   // rows 2..24
constexpr int kPageLines = 23;
// Text column c lies at screen column c + 5, so the last text column, 75, is the screen's column
// 80.
constexpr int kTextStartCol = 6;
constexpr std::uint8_t kFrame = 0x0F;

// Characters typed with F1..F10, chosen with Alt-F1..Alt-F7 (or Alt-1..Alt-7).
constexpr unsigned char kCharSets[7][10] = {
    {0xDA, 0xBF, 0xC0, 0xD9, 0xC4, 0xB3, 0xC3, 0xB4, 0xC1, 0xC2},
    {0xC9, 0xBB, 0xC8, 0xBC, 0xCD, 0xBA, 0xCC, 0xB9, 0xCA, 0xCB},
    {0xD5, 0xB8, 0xD4, 0xBE, 0xCD, 0xB3, 0xC6, 0xB5, 0xCF, 0xD1},
    {0xD6, 0xB7, 0xD3, 0xBD, 0xC4, 0xBA, 0xC7, 0xB6, 0xD0, 0xD2},
    {0xC5, 0xCE, 0xD8, 0xD7, 0xAE, 0xAF, 0xF0, 0xF8, 0xF7, 0xEC},
    {0xB0, 0xB1, 0xB2, 0xDB, 0xDF, 0xDC, 0xDD, 0xDE, 0xFE, 0xFA},
    {0xE0, 0xE1, 0xE2, 0xE3, 0xE4, 0xE5, 0xE6, 0xE7, 0xE8, 0xE9}};

class TextEditor {
 public:
  explicit TextEditor(Session& s) : s_(s), t_(s.menu) {}
  void Run();

 private:
  std::string Text(int n) const { return n == 0 ? t_.header.Prompt() : t_.Line(n).Text(); }
  // Sets the changed flag itself. Code that writes to t_ directly has to set it on its own.
  void SetText(int n, const std::string& v) {
    if (n == 0) t_.header.SetPrompt(v);
    else t_.Line(n).SetText(v);
    s_.changed = true;
  }
  int Len() const { return static_cast<int>(Text(line_).size()); }
  void Draw();
  void Type(unsigned char c);
  bool Split(int n, int col);
  void Join(int n);
  void DeleteLine(int n);
  void InsertTextLine(int after, const std::string& text, std::uint8_t fore, std::uint8_t back);
  void NextLineAdding();
  void Tab();
  void DeleteWord();
  void ChangeFore(int by);
  void PickTextColour();
  void PickHighlight();
  void KeepVisible();
  bool Handle(KeyCode k);

  Session& s_;
  MenuTable& t_;
  // line_ is 0 for the prompt, otherwise 1 to textCount, and col_ runs from 1 to kMaxCol and may
  // lie beyond the end of the text. top_ counts display rows, not lines: the closing frame is row
  // textCount + 1 and the prompt row textCount + 2.
  int line_ = 1, col_ = 1, top_ = 1, set_ = 0;
};

void TextEditor::Draw() {
  std::string head = "\xC4\xC4\xC2\xC4\xBF  ";
  char pos[16];
  std::snprintf(pos, sizeof pos, "%2d:%2d", col_, line_);
  head += pos;
  head += "  Highlight   ";
  for (unsigned char c : kCharSets[set_]) head += static_cast<char>(c);
  // Padding to 67 puts the 13 characters of the help text in columns 68 to 80.
  head = PadRight(head, ' ', 67) + "ALT-F10 HELP ";
  WriteAt(1, 1, kFrame, head);
  // Writes the word again over the header, at the same place, to show it in the menu's own
  // highlight colour.
  WriteAt(15, 1, t_.header.HighlightAttr(), "Highlight");
  for (int r = 0; r < kTextRows; ++r) {
    int idx = top_ + r, row = 2 + r;
    TheScreen().Fill(1, row, 80, row, ' ', 0x07);
    if (idx <= t_.textCount) {
      char num[4];
      // The remainder keeps the number at two digits, so it fits the buffer and the frame column.
      std::snprintf(num, sizeof num, "%2d", idx % 100);
      WriteAt(1, row, kFrame, std::string(num) + "\xB3 \xB3");
      // A menu can have more texts than commands, and records past lineCount have no key to show.
      if (idx <= t_.lineCount) {
        std::uint8_t k = t_.Line(idx).Key();
        // Control characters can't be shown as they are, so key 3 appears as a C in another
        // colour. A zero key is shown as a space.
        if (k == kAutomaticKey) WriteAt(4, row, 0x0C, "A");
        else if (k >= 2 && k <= 31) WriteAt(4, row, 0x0E, std::string(1, static_cast<char>(k + 64)));
        else WriteAt(4, row, 0x0F, std::string(1, static_cast<char>(k ? k : ' ')));
      }
      WriteAt(kTextStartCol, row, t_.Line(idx).TextAttr(), Text(idx));
    } else if (idx == t_.textCount + 1) {
      WriteAt(1, row, kFrame, "\xC4\xC4\xC1\xC4\xB4");
    } else if (idx == t_.textCount + 2) {
      WriteAt(1, row, kFrame, "Cmd \xB3");
      WriteAt(kTextStartCol, row, t_.header.PromptAttr(), Text(0));
    } else {
      WriteAt(1, row, kFrame, "    \xB3");
    }
  }
  TheScreen().Fill(1, 25, 80, 25, ' ', 0x07);
  int idx = line_ == 0 ? t_.textCount + 2 : line_;
  PlaceCursor(col_ + 5, 2 + idx - top_);
  SetCursorShape(FieldStyle.InsertMode ? InsertCursor() : NormalCursor());
}

// Scrolls just far enough to show the cursor's row. With 23 rows, display row 30 gives top_ = 30 -
// 23 + 1 = 8, which puts it on screen row 24, the last one for text.
void TextEditor::KeepVisible() {
  int idx = line_ == 0 ? t_.textCount + 2 : line_;
  if (idx < top_) top_ = idx;
  if (idx >= top_ + kTextRows) top_ = idx - kTextRows + 1;
  top_ = std::max(1, top_);
}

// Opens a gap after the given line and fills it. The copying starts at the bottom, since going
// down from the top would overwrite each line before it was moved. There is no check for room
// here: callers must first make sure that textCount is below kMaxMenuLines.
void TextEditor::InsertTextLine(int after, const std::string& text, std::uint8_t fore,
                                std::uint8_t back) {
  for (int n = t_.textCount; n > after; --n) {
    MenuLine& to = t_.Line(n + 1);
    const MenuLine& from = t_.Line(n);
    to.SetText(from.Text());
    to.SetTextFore(from.TextFore());
    to.SetTextBack(from.TextBack());
  }
  ++t_.textCount;
  MenuLine& l = t_.Line(after + 1);
  l.SetText(text);
  l.SetTextFore(fore);
  l.SetTextBack(back);
  s_.changed = true;
}

// Keeps the first col - 1 characters on line n and moves the rest to a new line with the same
// colours: "Hello World" at column 6 becomes "Hello" and " World". A column beyond the end gives
// an empty new line. Returns false for the prompt and for a full menu, and leaves the cursor to
// the caller.
bool TextEditor::Split(int n, int col) {
  if (n == 0 || t_.textCount >= kMaxMenuLines) return false;
  if (n > t_.textCount) {
    InsertTextLine(t_.textCount, "", 7, 0);
    return true;
  }
  std::string text = Text(n);
  std::string rest = col - 1 < static_cast<int>(text.size()) ? text.substr(col - 1) : "";
  SetText(n, text.substr(0, std::min<std::size_t>(text.size(), col - 1)));
  InsertTextLine(n, rest, t_.Line(n).TextFore(), t_.Line(n).TextBack());
  return true;
}

// Appends line n + 1 to line n. The cursor goes to the seam even when the texts are too long
// together and stay apart, as with 70 and 10 characters. The last line has nothing to join.
void TextEditor::Join(int n) {
  if (n < 1 || n >= t_.textCount) return;
  std::string a = Text(n), b = Text(n + 1);
  line_ = n;
  col_ = std::min(static_cast<int>(a.size()) + 1, kMaxCol);
  if (a.size() + b.size() > kMenuTextMax) return;
  SetText(n, a + b);
  DeleteLine(n + 1);
  line_ = n;
}

// Removes a line by moving the later texts and colours up one record. The prompt and a single
// remaining line are emptied and get their default colours back instead, so textCount never falls
// below 1 here.
void TextEditor::DeleteLine(int n) {
  s_.changed = true;
  if (n == 0) {
    t_.header.SetPrompt("");
    t_.header.SetPromptFore(7);
    t_.header.SetPromptBack(0);
    return;
  }
  if (t_.textCount <= 1) {
    t_.Line(1).SetText("");
    t_.Line(1).SetTextFore(7);
    t_.Line(1).SetTextBack(0);
    return;
  }
  for (int i = n; i < t_.textCount; ++i) {
    MenuLine& to = t_.Line(i);
    const MenuLine& from = t_.Line(i + 1);
    to.SetText(from.Text());
    to.SetTextFore(from.TextFore());
    to.SetTextBack(from.TextBack());
  }
  // The last record has just been copied up, so its old text is cleared before it drops out of the
  // count.
  t_.Line(t_.textCount).SetText("");
  --t_.textCount;
  if (line_ > t_.textCount) line_ = t_.textCount;
}

// Column 1 of the next line, adding an empty one after the last while the
// menu has room.
void TextEditor::NextLineAdding() {
  if (line_ == 0) {
    col_ = 1;
    return;
  }
  if (line_ >= t_.textCount) {
    // In a full menu the cursor stays on the last line, and no record is added.
    if (t_.textCount >= kMaxMenuLines) {
      col_ = std::min(col_, kMaxCol);
      return;
    }
    InsertTextLine(t_.textCount, "", 7, 0);
  }
  ++line_;
  col_ = 1;
}

void TextEditor::Type(unsigned char c) {
  std::string text = Text(line_);
  int len = static_cast<int>(text.size());
  bool insert = FieldStyle.InsertMode;
  if (insert && len >= kMaxCol) return;
  // Fills the gap between the end of the text and the cursor. For "ab" with the cursor in column
  // 5, two spaces are added and the character becomes the fifth. Overwrite mode also needs the
  // insert below, because there is no character yet to replace.
  if (col_ > len + 1) text.append(static_cast<std::size_t>(col_ - 1 - len), ' ');
  if (insert || col_ > static_cast<int>(text.size())) text.insert(text.begin() + (col_ - 1), static_cast<char>(c));
  else text[static_cast<std::size_t>(col_ - 1)] = static_cast<char>(c);
  if (static_cast<int>(text.size()) > kMaxCol) return;
  SetText(line_, text);
  // After the last column typing goes on in the next line; on the prompt the cursor stays where it
  // is.
  if (col_ < kMaxCol) ++col_;
  else if (line_ > 0) NextLineAdding();
}

// The stops are columns 8, 16 and so on up to 72, so column 1 goes to 8 and column 8 to 16; from
// 72 on Tab does nothing. Insert mode pushes the text right only if it still fits, but moves the
// cursor either way. Overwrite mode blanks the columns it passes.
void TextEditor::Tab() {
  int target = (col_ / 8 + 1) * 8;
  if (target >= 80 || target > kMaxCol) return;
  int n = target - col_;
  std::string text = Text(line_);
  if (FieldStyle.InsertMode) {
    if (static_cast<int>(text.size()) + n <= kMaxCol - 1 && col_ <= static_cast<int>(text.size()) + 1) {
      text.insert(static_cast<std::size_t>(col_ - 1), static_cast<std::size_t>(n), ' ');
      SetText(line_, text);
    }
  } else {
    if (static_cast<int>(text.size()) < target - 1) text.resize(static_cast<std::size_t>(target - 1), ' ');
    for (int i = col_; i < target; ++i) text[static_cast<std::size_t>(i - 1)] = ' ';
    SetText(line_, text);
  }
  col_ = target;
}

// Removes the word from the cursor on, or a single character if it isn't part of a word, and then
// the spaces that follow. The position stays fixed while the text moves up to it. The cursor must
// be on a character, so Handle joins lines instead when it is past the end.
void TextEditor::DeleteWord() {
  std::string s = Text(line_);
  int p = col_;
  auto at = [&](int i) { return s[static_cast<std::size_t>(i - 1)]; };
  auto len = [&] { return static_cast<int>(s.size()); };
  if (IsWordChar(at(p))) {
    while (p <= len() && IsWordChar(at(p))) s.erase(static_cast<std::size_t>(p - 1), 1);
  } else {
    s.erase(static_cast<std::size_t>(p - 1), 1);
  }
  while (p <= len() && at(p) == ' ') s.erase(static_cast<std::size_t>(p - 1), 1);
  SetText(line_, s);
}

void TextEditor::ChangeFore(int by) {
  // Adding 16 keeps the sum from going negative before the remainder: 0 - 1 + 16 gives 15, and 15
  // + 1 + 16 gives 0.
  if (line_ == 0) t_.header.SetPromptFore(static_cast<std::uint8_t>((t_.header.PromptFore() + by + 16) % 16));
  else t_.Line(line_).SetTextFore(static_cast<std::uint8_t>((t_.Line(line_).TextFore() + by + 16) % 16));
  s_.changed = true;
}

void TextEditor::PickTextColour() {
  bool prompt = line_ == 0;
  std::uint8_t a = prompt ? t_.header.PromptAttr() : t_.Line(line_).TextAttr();
  PickColour(25, 7, a, prompt ? " Prompt Color " : " Text Color ");
  // The low four bits are the text colour and the next three the background, so 0x4F is 15 on 4.
  // The top bit is dropped.
  std::uint8_t fore = a & 0x0F, back = (a >> 4) & 0x07;
  if (prompt) {
    t_.header.SetPromptFore(fore);
    t_.header.SetPromptBack(back);
  } else {
    t_.Line(line_).SetTextFore(fore);
    t_.Line(line_).SetTextBack(back);
  }
  s_.changed = true;
}

void TextEditor::PickHighlight() {
  std::uint8_t a = t_.header.HighlightAttr();
  PickColour(25, 7, a, " Highligh color ");
  t_.header.SetHighlightFore(a & 0x0F);
  t_.header.SetHighlightBack((a >> 4) & 0x07);
  s_.changed = true;
}

// Returns the set's number from 1 to 7, or 0 for other keys, which lets Handle use the result as a
// condition.
int CharSetKey(KeyCode k) {
  for (int i = 1; i <= 7; ++i)
    if (k == key::AltFKey(i) || k == key::AltChar(static_cast<char>('0' + i))) return i;
  return 0;
}

// Carries out one key and returns false only for Esc. The order of the tests matters: plain
// characters come last, after the keys with a meaning of their own. The branches may leave the
// cursor out of range, since it is clamped at the end.
bool TextEditor::Handle(KeyCode k) {
  const int len = Len();
  const bool onText = line_ > 0;
  if (k == key::kEsc) return false;
  if (int set = CharSetKey(k)) {
    set_ = set - 1;
  } else if (k >= key::kF1 && k <= key::kF10 && (k & 0xFF) == 0) {
    // Function keys have a zero low byte and consecutive high bytes, so the distance from F1 is
    // the index, 0 to 9.
    Type(kCharSets[set_][(k >> 8) - (key::kF1 >> 8)]);
  } else if (k == key::Ctrl('P')) {
    Draw();
    // Reads the next key here so that it skips the commands: Ctrl-K is typed as character 11.
    // Codes above 255 have no character and are dropped.
    KeyCode c = GetKey();
    if (c >= 1 && c <= 255) Type(static_cast<unsigned char>(c));
  } else if (k == key::kEnter) {
    if (!onText) col_ = 1;
    else if (FieldStyle.InsertMode) {
      // The cursor moves only after a successful split; in a full menu it stays put.
      if (Split(line_, col_)) {
        ++line_;
        col_ = 1;
      }
    } else {
      NextLineAdding();
    }
  } else if (k == key::Ctrl('N')) {
    Split(line_, col_);
  } else if (k == key::kBackspace) {
    if (col_ == 1) {
      if (line_ > 1) Join(line_ - 1);
    } else {
      // Beyond the end of the text there is nothing to erase, and only the cursor moves. For "ab",
      // column 3 erases the b, while column 4 just goes back to 3.
      if (col_ - 1 <= len) {
        std::string t = Text(line_);
        t.erase(static_cast<std::size_t>(col_ - 2), 1);
        SetText(line_, t);
      }
      --col_;
    }
  } else if (k == key::kDel) {
    if (col_ > len) {
      if (onText) Join(line_);
    } else {
      std::string t = Text(line_);
      t.erase(static_cast<std::size_t>(col_ - 1), 1);
      SetText(line_, t);
    }
  } else if (k == key::kTab) {
    Tab();
  } else if (k == key::Ctrl('T')) {
    if (col_ > len) {
      if (onText) Join(line_);
    } else {
      DeleteWord();
    }
  } else if (k == key::Ctrl('Y')) {
    DeleteLine(line_);
    col_ = 1;
  } else if (k == key::kHome) {
    col_ = 1;
  } else if (k == key::kEnd) {
    col_ = std::min(len + 1, kMaxCol);
  } else if (k == key::kLeft) {
    if (col_ > 1) --col_;
    else if (line_ > 1) --line_, col_ = kMaxCol;
  } else if (k == key::kRight) {
    if (col_ < kMaxCol) ++col_;
    else if (onText && line_ < t_.textCount) ++line_, col_ = 1;
  } else if (k == key::kCtrlLeft || k == key::kCtrlRight) {
    std::string s = Text(line_);
    // Positions outside the text read as spaces, and p starts no further than one past the end.
    // Words are whatever stands between spaces here, not what IsWordChar accepts for Ctrl-T.
    auto at = [&](int i) { return i >= 1 && i <= static_cast<int>(s.size()) ? s[static_cast<std::size_t>(i - 1)] : ' '; };
    int p = std::min(col_, len + 1);
    if (k == key::kCtrlLeft) {
      // Steps off the current character first, so that a cursor at the start of a word goes to the
      // previous one. In "one two", column 7 leads to 5 and column 5 to 1.
      if (p > 1 && at(p) != ' ') --p;
      while (p > 1 && at(p) == ' ') --p;
      while (p > 1 && at(p - 1) != ' ') --p;
    } else {
      while (p <= len && at(p) != ' ') ++p;
      while (p <= len && at(p) == ' ') ++p;
    }
    col_ = std::min(p, kMaxCol);
  } else if (k == key::kUp) {
    // The prompt follows the last text on the screen, so Up from it goes there and Down from the
    // last text comes back.
    if (line_ == 0) line_ = t_.textCount;
    else if (line_ > 1) --line_;
  } else if (k == key::kDown) {
    if (line_ == t_.textCount) line_ = 0;
    else if (onText) ++line_;
  } else if (k == key::kPgUp) {
    if (onText) line_ = std::max(1, line_ - kPageLines);
  } else if (k == key::kPgDn) {
    if (onText) line_ = std::min(t_.textCount, line_ + kPageLines);
  } else if (k == key::kCtrlPgUp) {
    line_ = col_ = 1;
  } else if (k == key::kCtrlPgDn) {
    line_ = t_.textCount;
    // Calls Len again, as len belongs to the line the cursor was on before.
    col_ = std::min(Len() + 1, kMaxCol);
  } else if (k == key::kCtrlHome) {
    ChangeFore(1);
  } else if (k == key::kCtrlEnd) {
    ChangeFore(-1);
  } else if (k == key::AltChar('C')) {
    PickTextColour();
  } else if (k == key::AltChar('H')) {
    PickHighlight();
  } else if (k == key::kIns) {
    FieldStyle.InsertMode = !FieldStyle.InsertMode;
  } else if (k == key::AltChar('S')) {
    RunSimulation(s_);
  } else if (k == key::kAltF10 || IsHelpKey(k)) {
    ShowTextHelp();
  } else if (k >= 32 && k <= 255) {
    Type(static_cast<unsigned char>(k));
  }
  line_ = std::clamp(line_, 0, std::max(1, t_.textCount));
  col_ = std::clamp(col_, 1, kMaxCol);
  return true;
}

// Gives an empty menu one line first, because the cursor needs a line to stand on. When Esc ends
// the loop, empty lines at the end are taken out of the count, except the first line.
void TextEditor::Run() {
  if (t_.textCount == 0) {
    t_.textCount = 1;
    t_.Line(1).SetText("");
    t_.Line(1).SetTextFore(7);
    t_.Line(1).SetTextBack(0);
  }
  TheScreen().Window(1, 1, 80, 25);
  for (;;) {
    KeepVisible();
    Draw();
    if (!Handle(GetKey())) break;
  }
  while (t_.textCount > 1 && t_.Line(t_.textCount).Text().empty()) --t_.textCount;
  SetCursorShape(NormalCursor());
  HideCursor();
}

}  // namespace

// The editor uses the whole screen, so the command table has to be drawn again afterwards.
void RunTextEditor(Session& s) {
  TextEditor(s).Run();
  DrawCommandTable(s);
}

}  // namespace vntx::menuedit
