// Operations that change the current user through the field editors: F2,
// F8, F9, Alt-S, adding a user (F6), and the password lock, the system
// information (Shift-F4) and the answer file name (Shift-F5).
#include <chrono>
#include <thread>

#include "console/fields.h"
#include "console/screenwriter.h"
#include "console/textutil.h"
#include "console/userfields.h"
#include "console/windows.h"
#include "editor.h"
#include "fields.h"
#include "helpcontext.h"
#include "newuser.h"
#include "platform/clock.h"
#include "platform/terminal.h"
#include "screenlayout.h"
#include "systeminfo.h"
#include "usercalc.h"

namespace vntx::useredit {
namespace {

using namespace colour;
// Takes the current user, or the system information, through the field editors and asks before
// writing changes back. Each editor leaves in uedit::FieldExit how the field was left: 1 for back,
// 2 for forward, 3 for Esc, and in the record screens 4 and 5 for PgUp and PgDn; the dialogs turn
// that into the next field or the save question. Edits stay in memory until the question is
// answered: 1 saves, 2 loads the stored data again and 0 returns to the same field. The new
// security level is the exception and is saved without a question.
constexpr std::uint8_t kBox = 0x70;

// The editing and finished attributes for the length of one dialog.
class FieldColours {
 public:
  // uedit's attributes are globals, so the old values are kept here and put back by the
  // destructor. That also happens when a dialog is left by an exception, as in PasswordLock().
  FieldColours(std::uint8_t edit, std::uint8_t done) : edit_(uedit::EditAttr), done_(uedit::DoneAttr) {
    uedit::EditAttr = edit;
    uedit::DoneAttr = done;
  }
  ~FieldColours() {
    uedit::EditAttr = edit_;
    uedit::DoneAttr = done_;
  }

 private:
  std::uint8_t edit_, done_;
};

// A number typed into a field of `width` columns; the old value when the
// text is not a number or lies outside the limits.
std::int32_t NumberField(int col, int row, int width, std::int32_t min, std::int32_t max, std::int32_t current) {
  std::string text = uedit::EditLine(col, row, width, width, NumText(current), uedit::EditAttr);
  std::int32_t v;
  // With limits of 0 and 999999999, "12x" or "-1" gives back the old number and no message. How
  // the field was left remains in uedit::FieldExit for the caller.
  if (ParseInt32(text, &v) && v >= min && v <= max) return v;
  return current;
}

void Brackets(int col, int row, int width, bool editing) {
  // The marks stand just outside the field: for column 68 and width 8 they take columns 67 and 76,
  // which must be free.
  WriteAt(col - 1, row, editing ? kWhite : kBracket, editing ? "\x10" : "[");
  WriteAt(col + width, row, editing ? kWhite : kBracket, editing ? "\x11" : "]");
}

// Male / Female: Space toggles, F and M choose.
bool EditSex(int col, int row, bool female, int* exit) {
  // Sets *exit itself, with the same codes the uedit editors leave in FieldExit. Esc also returns
  // the sex as last chosen; whether it is kept is decided by the save question in EditRecord().
  for (;;) {
    WriteAt(col, row, kValue, female ? "Female" : " Male ");
    PlaceCursor(col, row);
    KeyCode k = uedit::GetKey();
    if (k == ' ') female = !female;
    else if (k == 'f' || k == 'F') female = true;
    else if (k == 'm' || k == 'M') female = false;
    else if (k == key::kF1) uedit::CallHelpProc();
    else if (k == key::kEnter || k == key::kTab || k == key::kDown) { *exit = 2; return female; }
    else if (k == key::kEsc) { *exit = 3; return female; }
    else if (k == key::kUp || k == key::kShiftTab) { *exit = 1; return female; }
    else if (k == key::kPgUp) { *exit = 4; return female; }
    else if (k == key::kPgDn) { *exit = 5; return female; }
  }
}

int EditOneField(LoadedUser& u, int no) {
  const FieldDef& f = Field(no);
  // Every case below replaces this with the way its own editor was left.
  int exit = 2;
  Brackets(f.col, f.row, f.width, true);
  SetCursorShape(NormalCursor());
  switch (f.kind) {
    // Name and password are brought to their stored case when the sysop
    // changed them; passing over a field leaves what the BBS stored.
    case FieldKind::kText: {
      std::string old = FieldString(u, no);
      std::string s = uedit::EditLine(f.col, f.row, f.maxLen, f.width, old, kWhite);
      // Only field 1, the name, is recased, and only if the text differs from before.
      SetFieldString(u, no, no == 1 && s != old ? NameCase(s) : s);
      exit = uedit::FieldExit;
      break;
    }
    case FieldKind::kPassword: {
      std::string old = FieldString(u, no);
      std::string s = uedit::EditLine(f.col, f.row, f.maxLen, f.width, old, kWhite);
      SetFieldString(u, no, s != old ? PasswordCase(s) : s);
      exit = uedit::FieldExit;
      break;
    }
    case FieldKind::kNumber:
      SetFieldNumber(u, no, NumberField(f.col, f.row, f.width, f.min, f.max, FieldNumber(u, no)));
      exit = uedit::FieldExit;
      break;
    case FieldKind::kDate:
      SetFieldString(u, no, uedit::EditDate(f.col, f.row, FieldString(u, no)));
      exit = uedit::FieldExit;
      break;
    case FieldKind::kTime:
      SetFieldString(u, no, uedit::EditTime(f.col, f.row, FieldString(u, no)));
      exit = uedit::FieldExit;
      break;
    case FieldKind::kChar: {
      // A protocol of 0 means none and is edited as a blank; a blank is stored as 0 again.
      std::uint8_t c = uedit::EditChar(f.col, f.row, u.ext.DefaultProtocol() ? u.ext.DefaultProtocol() : ' ');
      u.ext.SetDefaultProtocol(c == ' ' ? 0 : c);
      exit = uedit::FieldExit;
      break;
    }
    case FieldKind::kSex: {
      bool female = EditSex(f.col, f.row, u.ext.ExtAttributes() & UserExtRecord::kFemale, &exit);
      std::uint16_t x = u.ext.ExtAttributes();
      // Only the sex bit changes, the other extended attributes pass through.
      u.ext.SetExtAttributes(static_cast<std::uint16_t>(female ? (x | UserExtRecord::kFemale)
                                                              : (x & ~UserExtRecord::kFemale)));
      break;
    }
  }
  Brackets(f.col, f.row, f.width, false);
  HideCursor();
  return exit;
}

}  // namespace

void UserEditor::AddUserQuestion() {
  if (Confirm(" Add user ? ", "      Add one user to userfiles ? ", help::kAddUser) != 1) return;
  // The user is added before any field is edited. Answering No in EditRecord() afterwards reloads
  // the record and does not take the new user away.
  user_ = AddUser(*files_, settings_, Now());
  pointer_ = user_.pointer;
  count_ = files_->Count();
  // Must be cleared before DrawScreen(), which shows no user while a load is pending.
  needLoad_ = false;
  if (screen_ != 1) DrawScreen(1);
  DrawHeader();
  ShowUser();
  EditRecord();
}

void UserEditor::EditRecord() {
  if (count_ == 0) return;
  int savedContext = helpContext_;
  DrawBar(4);
  FieldColours colours(kWhite, kValue);
  // user_ itself is edited, so this copy is the only record of the old values, which the save
  // calls need.
  const LoadedUser original = user_;
  int field = screen_ == 1 ? 1 : kFirstScreen2Field;
  int exit = 2;
  for (bool done = false; !done;) {
    const FieldDef& f = Field(field);
    // Moving past the last field of one screen brings up the other.
    if (f.screen != screen_) DrawScreen(f.screen);
    if (f.ext && !user_.hasExt) {
      // Passed over in the direction the sysop was going.
      if (exit != 1) exit = 2;
    } else {
      helpContext_ = help::kFieldBase + field;
      exit = EditOneField(user_, field);
      ShowField(field, kValue);
      if (field == 1 && screen_ == 1) ShowMarks();
    }
    switch (exit) {
      // Back from field 1 goes to the last field, and forward from the last goes to field 1.
      case 1: field = field == 1 ? kFieldCount : field - 1; break;
      case 2: field = field == kFieldCount ? 1 : field + 1; break;
      case 4:
        // PgUp on screen 1 and PgDn on screen 2 stay where they are.
        if (screen_ == 2) field = 1;
        break;
      case 5:
        if (screen_ == 1) field = kFirstScreen2Field;
        break;
      case 3: {
        // Esc in the question gives 0: neither branch runs, and the same field is edited again
        // with all changes intact.
        int answer = Confirm(" Save changes ? ", "    Do you want to save changes ?", help::kSave);
        if (answer == 1) {
          user_.main = files_->SaveMain(pointer_, original.main, user_.main);
          // Uses the pointer in the main record just saved, so this follows SaveMain(). The name
          // index comes last and is given the records as saved.
          if (user_.hasExt) user_.ext = files_->SaveExt(user_.main.ExtPointer(), original.ext, user_.ext);
          UpdateNameIndex(opt_.systemDir, pointer_, user_);
          ShowUser();
          done = true;
        } else if (answer == 2) {
          Reload();
          done = true;
        }
        break;
      }
      default: break;
    }
  }
  helpContext_ = savedContext;
  DrawBar(1);
}

void UserEditor::EditFlags() {
  int before = screen_;
  if (screen_ != 1) DrawScreen(1);
  DrawBar(4);
  FieldColours colours(kWhite, kValue);
  const UserRecord original = user_.main;
  // The flags are edited in this copy, and user_ changes only when they are saved.
  FlagSets fl = user_.main.Flags();
  int set = 0;
  for (bool done = false; !done;) {
    helpContext_ = help::kFlagSetBase + set;
    // A reference, so the edited byte goes straight back into fl.
    auto& b = fl.sets[static_cast<std::size_t>(set)];
    Brackets(68, 18 + set, 8, true);
    b = uedit::EditFlagByte(68, 18 + set, b);
    Brackets(68, 18 + set, 8, false);
    WriteAt(68, 18 + set, kValue, FlagByteText(b));
    switch (uedit::FieldExit) {
      // Adding 3 modulo 4 steps back without going negative: from set 0 to set 3.
      case 1: set = (set + 3) % 4; break;
      case 2: set = (set + 1) % 4; break;
      case 3: {
        // Nothing differs, so Esc leaves without asking.
        if (fl == original.Flags()) {
          Reload();
          done = true;
          break;
        }
        int answer = Confirm(" Save changes ? ", "    Do you want to save changes ?", help::kSave);
        if (answer == 1) {
          // Starts from the untouched record, so the flags are all that differs between the two
          // given to SaveMain().
          UserRecord edited = original;
          edited.SetFlags(fl);
          user_.main = files_->SaveMain(pointer_, original, edited);
          done = true;
        } else if (answer == 2) {
          Reload();
          done = true;
        }
        break;
      }
      default: break;
    }
  }
  HideCursor();
  helpContext_ = help::kRecordScreen;
  if (before != screen_) DrawScreen(before);
  DrawBar(1);
}

void UserEditor::EditAttributes() {
  struct Mark {
    // The screen row of the mark.
    int row;
    // True when the bit is in the extended attributes, false for the main ones.
    bool ext;
    int bit;
  };
  std::vector<Mark> marks = {{2, false, 0}, {3, false, 3}, {4, false, 1}, {5, false, 2},
                             {6, false, 4}, {7, false, 5}, {8, false, 6}};
  // Marks 0 to 10 are the same on both screens, and the ones after them depend on the screen. A
  // user without an extended record gets only the seven main marks.
  if (user_.hasExt) {
    marks.insert(marks.end(), {{9, true, 0}, {10, true, 1}, {11, true, 2}, {12, true, 7}});
    if (screen_ == 1) marks.insert(marks.end(), {{13, true, 8}, {14, true, 9}});
    else marks.insert(marks.end(), {{14, true, 4}, {15, true, 5}, {16, true, 6}});
  }
  DrawBar(4);
  FieldColours colours(kWhite, kValue);
  const LoadedUser original = user_;
  const int n = static_cast<int>(marks.size());
  int i = 0;
  for (bool done = false; !done;) {
    const Mark& m = marks[static_cast<std::size_t>(i)];
    // The two screens' own marks need different topics though both start at i = 11: on screen 1
    // they get 12 and 13, on screen 2 14 to 16.
    helpContext_ = help::kMarkBase + i + 1 + (screen_ == 2 && i >= 11 ? 2 : 0);
    bool on = m.ext ? (user_.ext.ExtAttributes() >> m.bit) & 1 : (user_.main.Attributes() >> m.bit) & 1;
    WriteAt(77, m.row, kWhite, "\x10");
    WriteAt(79, m.row, kWhite, "\x11");
    on = uedit::EditYesNo(78, m.row, on);
    WriteAt(77, m.row, kGrey, " ");
    WriteAt(79, m.row, kGrey, " ");
    if (m.ext) {
      auto x = user_.ext.ExtAttributes();
      // Sets or clears the one bit; the cast brings the result back from int to the width of the
      // attribute word.
      user_.ext.SetExtAttributes(static_cast<std::uint16_t>(on ? (x | (1u << m.bit)) : (x & ~(1u << m.bit))));
    } else {
      auto a = user_.main.Attributes();
      user_.main.SetAttributes(static_cast<std::uint8_t>(on ? (a | (1u << m.bit)) : (a & ~(1u << m.bit))));
    }
    // Shows the change at once, though it is still only in memory.
    ShowMarks();
    switch (uedit::FieldExit) {
      // With n = 13, going back from mark 0 gives (0 + 12) % 13 = 12, the last one.
      case 1: i = (i + n - 1) % n; break;
      case 2: i = (i + 1) % n; break;
      case 3: {
        if (user_.main.Attributes() == original.main.Attributes() &&
            user_.ext.ExtAttributes() == original.ext.ExtAttributes()) {
          Reload();
          done = true;
          break;
        }
        int answer = Confirm(" Save changes ? ", "    Do you want to save changes ?", help::kSave);
        if (answer == 1) {
          user_.main = files_->SaveMain(pointer_, original.main, user_.main);
          if (user_.hasExt) user_.ext = files_->SaveExt(user_.main.ExtPointer(), original.ext, user_.ext);
          done = true;
        } else if (answer == 2) {
          Reload();
          done = true;
        }
        break;
      }
      default: break;
    }
  }
  HideCursor();
  helpContext_ = help::kRecordScreen;
  DrawBar(1);
}

void UserEditor::NewSecurity() {
  helpContext_ = help::kNewSecurity;
  HideCursor();
  OpenWindow(18, 8, 52, 10, " New Security ", kBox, kBox);
  TheScreen().SetTextAttr(kBox);
  TheScreen().ClrScr();
  TheScreen().Write(" Enter New Security Level:");
  FieldColours colours(kBox, kBox);
  SetCursorShape(NormalCursor());
  // EditLine() counts from the window's edge here: 28 comes right after the 26-character prompt
  // and a blank.
  std::string text = uedit::EditLine(28, 1, 5, 5, NumText(user_.main.Security()), kBox);
  std::int32_t v;
  // Levels 0 to 32500 are taken. Esc, text that is no number or a higher level leaves the record
  // as it was.
  if (uedit::FieldExit != 3 && ParseInt32(text, &v) && v >= 0 && v < 32501) {
    UserRecord edited = user_.main;
    edited.SetSecurity(static_cast<std::uint16_t>(v));
    user_.main = files_->SaveMain(pointer_, user_.main, edited);
  }
  HideCursor();
  CloseWindow();
  helpContext_ = help::kRecordScreen;
  ShowUser();
}

void UserEditor::PasswordLock() {
  HideCursor();
  OpenWindow(20, 9, 60, 13, "Password protection", kBox, kBox);
  TheScreen().SetTextAttr(kBox);
  TheScreen().ClrScr();
  WriteAt(22, 11, kBox, "Unlock password : ");
  FieldColours colours(kBox, kBox);
  SetCursorShape(NormalCursor());
  // A global switch: it has to go off right after the input, or the next field edited would be
  // masked as well.
  uedit::Masked = true;
  // Column 40, row 11 of the screen, inside the window's text area.
  std::string typed = uedit::EditLine(40 - 20, 11 - 9, 15, 15, "", kBox);
  uedit::Masked = false;
  HideCursor();
  // Both sides are upper-cased, so the case typed does not matter.
  if (UpperNational(typed) != UpperNational(settings_.editorPassword)) {
    CloseAllWindows();
    WriteAt(1, 1, colour::kTitle, "Password check failed, exiting !");
    Present();
    std::this_thread::sleep_for(std::chrono::seconds(3));
    Screen& s = TheScreen();
    // The text window goes back to the full screen first, so that ClrScr() clears all of it.
    s.Window(1, 1, 80, 25);
    s.SetTextAttr(0x07);
    s.ClrScr();
    SetCursorShape(NormalCursor());
    Present();
    // Set before the throw, since nothing after it in this function runs.
    farewell_ = {"Password check failed, exiting !"};
    throw ProgramExit{0};
  }
  CloseWindow();
}

void UserEditor::EditSystemInfo() {
  int before = screen_;
  if (screen_ != 2) DrawScreen(2);
  DrawBar(4);
  FieldColours colours(kWhite, kGrey);
  // Working copies; sysInfo_ keeps the loaded values until the question is answered.
  std::int32_t calls = sysInfo_.TotalCalls();
  std::string caller = sysInfo_.LastCaller();
  int field = 0;
  for (bool done = false; !done;) {
    SetCursorShape(NormalCursor());
    if (field == 0) {
      helpContext_ = help::kSysCalls;
      calls = NumberField(37, 19, 9, 0, 999999999, calls);
    } else {
      helpContext_ = help::kSysLastCaller;
      caller = uedit::EditLine(37, 20, 35, 35, caller, kWhite);
    }
    switch (uedit::FieldExit) {
      // With two fields, back and forward both lead to the other one.
      case 1: case 2: field = 1 - field; break;
      case 3: {
        int answer = Confirm(" Save changes ? ", "    Do you want to save changes ?", help::kSave);
        if (answer == 1) {
          sysInfo_ = SaveSysInfo(opt_.systemDir, calls, caller);
          done = true;
        } else if (answer == 2) {
          // Nothing was written: show what the file holds.
          sysInfo_ = LoadSysInfo(opt_.systemDir);
          done = true;
        }
        break;
      }
      default: break;
    }
  }
  HideCursor();
  // Screen 2 is still showing here, and its lines are brought up to date before a possible return
  // to screen 1.
  ShowSystemInfo();
  helpContext_ = help::kRecordScreen;
  if (before != screen_) DrawScreen(before);
  DrawBar(1);
}

void UserEditor::AnswersFromOtherFile() {
  helpContext_ = help::kAnswerFileName;
  HideCursor();
  OpenWindow(5, 3, 75, 6, " .ASW file name ", kBox, kBox);
  TheScreen().SetTextAttr(kBox);
  TheScreen().ClrScr();
  TheScreen().Write("Enter *.ASW file path and name : ");
  std::string name;
  {
    // The inner block ends the colour change before ShowAnswers() opens its own window.
    FieldColours colours(kBox, kBox);
    SetCursorShape(NormalCursor());
    // Up to 79 characters can be typed, scrolling in a field of 35 columns.
    name = uedit::EditLine(34, 1, 79, 35, "", kBox);
  }
  // Read at once, because FieldExit is shared and a later field editor would overwrite it.
  bool cancelled = uedit::FieldExit == 3;
  HideCursor();
  CloseWindow();
  helpContext_ = help::kRecordScreen;
  while (!name.empty() && name.back() == ' ') name.pop_back();
  // A name of blanks alone counts as empty and, like Esc, ends without a search.
  if (cancelled || name.empty()) return;
  ShowAnswers(name);
}

}  // namespace vntx::useredit
