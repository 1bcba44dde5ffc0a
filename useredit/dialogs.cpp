// The editor's boxes and the operations on files beside the user base:
// confirmation box, help, VIP.CTL / TRASHCAN.CTL, answer files, the
// extended-record question, name-casing and the deleted mark.
#include <chrono>
#include <thread>

#include "console/screenwriter.h"
#include "console/textutil.h"
#include "console/windows.h"
#include "editor.h"
#include "fields.h"
#include "helpcontext.h"
#include "newuser.h"
#include "platform/clock.h"
#include "platform/doserror.h"
#include "platform/dospath.h"
#include "platform/terminal.h"
#include "screenlayout.h"
#include "sidefiles.h"

namespace vntx::useredit {
namespace {

// Runs the modal boxes of the editor: each opens a window, handles its own keys and closes the
// window again before returning. Boxes with a help topic of their own put it in helpContext_ and
// restore the old one on the way out, because ShowHelp() opens the viewer at whatever topic is
// there. OpenHelp() has to fill help_ before any topic can be shown. The operations that change a
// user hand both the old and the edited record to files_ and keep what comes back as the current
// one.
constexpr std::uint8_t kBox = 0x70;      // black on grey
constexpr std::uint8_t kChosen = 0x0E;   // yellow
constexpr std::uint8_t kErrorText = 0x4F, kErrorTitle = 0x4E;
constexpr std::uint8_t kHelpText = 0x1F, kHelpTitle = 0x1E, kHelpMark = 0x70;

// Present() comes before the sleep so that text just written is on the screen during the wait.
void Pause(int ms) {
  Present();
  std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

void ClearInside(std::uint8_t attr) {
  TheScreen().SetTextAttr(attr);
  TheScreen().ClrScr();
}

// The help window's title, centred in its top border; the border is drawn
// anew first, so a shorter title leaves nothing of a longer one.
void HelpTitle(const std::string& title) {
  WriteAt(3, 2, kHelpText, std::string(76, '\xCD'));
  // At most 72 characters and two blanks, 74 in all, fit the 76 columns between the corners.
  std::string shown = " " + title.substr(0, 72) + " ";
  // For "Index" the shown text has 7 characters, so it starts in column 3 + (76 - 7) / 2 = 37.
  WriteAt(3 + (76 - static_cast<int>(shown.size())) / 2, 2, kHelpTitle, shown);
}

}  // namespace

void UserEditor::WaitAnyKey() {
  TheScreen().Write(" Press Any Key to Continue");
  // F1 is help for the place the window is in, not the key that closes it.
  while (ReadKey() == key::kF1) ShowHelp();
}

void UserEditor::MessageBox(int left, int top, int right, int bottom, const std::string& title,
                            const std::vector<std::string>& lines, bool waitKey) {
  HideCursor();
  OpenWindow(left, top, right, bottom, title, kBox, kBox);
  ClearInside(kBox);
  // The last line is written without a line end, so the cursor stays on it. Comparing i + 1 with
  // the size also keeps an empty list from wrapping below zero.
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i + 1 < lines.size()) TheScreen().WriteLn(lines[i]);
    else TheScreen().Write(lines[i]);
  }
  if (waitKey) ReadKey();
  CloseWindow();
}

// Returns 1 for yes, 2 for no and 0 for Esc. Callers that offer to save take 0 as "go on editing",
// so it must stay distinct from 2. YES is marked at first, so a plain Enter agrees.
int UserEditor::Confirm(const std::string& title, const std::string& question, int helpContext) {
  int saved = helpContext_;
  helpContext_ = helpContext;
  HideCursor();
  OpenWindow(20, 10, 59, 14, title, kBox, kBox);
  ClearInside(kBox);
  WriteAt(21, 11, kBox, question);
  bool yes = true;
  int result = -1;
  while (result < 0) {
    // Both variants cover columns 21 to 42 (6 + 7 + 9 or 16 + 6 characters), with YES in column 29
    // and NO in 39. Each therefore wipes the other's highlight without moving the words.
    if (yes) {
      WriteAt(21, 13, kBox, "      ");
      WriteAt(27, 13, kChosen, "  YES  ");
      WriteAt(34, 13, kBox, "     NO  ");
    } else {
      WriteAt(21, 13, kBox, "        YES     ");
      WriteAt(37, 13, kChosen, "  NO  ");
    }
    KeyCode k = ReadKey();
    if (k == key::kLeft || k == key::kRight) yes = !yes;
    else if (k == key::kF1) ShowHelp();
    else if (k == key::kEnter) result = yes ? 1 : 2;
    else if (k == key::kEsc) result = 0;
    else if (k == 'Y' || k == 'y') result = 1;
    else if (k == 'N' || k == 'n') result = 2;
  }
  CloseWindow();
  helpContext_ = saved;
  return result;
}

void UserEditor::OpenHelp() {
  std::string path = JoinPath(opt_.currentDir, MatchNameInDir(opt_.currentDir, kHelpFileName));
  // The current directory wins and the program directory is only a fallback. When neither has the
  // file, path still names the first place and LoadHelpFile() reports the error for it.
  if (!FileExists(path) && !opt_.programDir.empty()) {
    std::string alt = JoinPath(opt_.programDir, MatchNameInDir(opt_.programDir, kHelpFileName));
    if (FileExists(alt)) path = alt;
  }
  HelpLoadResult r = LoadHelpFile(path);
  if (r.error == 0) {
    help_ = std::move(r.help);
    return;
  }
  // An empty help_ is what ShowHelp() tests for, so the editor goes on without help after this
  // notice.
  help_.reset();
  HideCursor();
  OpenWindow(15, 6, 65, 9, " Error! ", kErrorTitle, kErrorText);
  ClearInside(kErrorText);
  TheScreen().WriteLn(HelpErrorText(r.error));
  TheScreen().Write("  Helps are not available");
  Pause(1000);
  CloseWindow();
}

void UserEditor::ShowHelp() {
  // HelpViewer() and HelpIndex() use help_ without testing it, so they rely on this check.
  if (!help_) {
    MessageBox(15, 3, 65, 6, " Error ! ", {" Help file not found.   Help is not available !", " Press Any key to continue"});
    return;
  }
  HelpViewer(helpContext_);
}

void UserEditor::HelpViewer(int topic) {
  HideCursor();
  constexpr int kRows = 19;  // text rows; the last inner row holds the keys
  OpenWindow(2, 2, 79, 23, " Help ", kHelpTitle, kHelpText);
  int top = 0;
  for (;;) {
    // The topic is looked up anew on each round because the index may have changed it. A number
    // without a topic shows the built-in text instead.
    auto it = help_->topics.find(topic);
    static const HelpTopic kMissing{0, "No help", {"", " There is no help text for this place in VNTXUSER.HLP.",
                                                   " F1 shows the index of the topics there are."}};
    const HelpTopic& t = it == help_->topics.end() ? kMissing : it->second;
    // A topic of 25 lines can scroll down by 6, and one of 19 or fewer not at all.
    int maxTop = std::max(0, static_cast<int>(t.lines.size()) - kRows);
    top = std::clamp(top, 0, maxTop);
    ClearInside(kHelpText);
    HelpTitle(t.title);
    for (int i = 0; i < kRows && top + i < static_cast<int>(t.lines.size()); ++i)
      WriteAt(3, 3 + i, kHelpText, t.lines[static_cast<std::size_t>(top + i)].substr(0, 76));
    WriteAt(3, 22, kHelpMark, PadRight(" F1 Index   \x18\x19 PgUp PgDn Home End   Esc Return", ' ', 76));
    KeyCode k = ReadKey();
    if (k == key::kEsc || k == key::kEnter) break;
    if (k == key::kUp) --top;
    else if (k == key::kDown) ++top;
    else if (k == key::kPgUp) top -= kRows;
    else if (k == key::kPgDn) top += kRows;
    else if (k == key::kHome) top = 0;
    else if (k == key::kEnd) top = maxTop;
    else if (k == key::kF1 || k == key::kTab) {
      // HelpIndex() draws inside this same window, and the next round paints the topic over it. A
      // result of -1 keeps the topic and the scroll position.
      int chosen = HelpIndex(topic);
      if (chosen >= 0) {
        topic = chosen;
        top = 0;
      }
    }
  }
  CloseWindow();
}

int UserEditor::HelpIndex(int current) {
  std::vector<const HelpTopic*> list;
  // The pointers refer into help_->topics, so the map must not change while the index is open.
  for (const auto& [n, t] : help_->topics) list.push_back(&t);
  // Without this return the clamp at the end of the loop would get an upper limit of -1, below its
  // lower one.
  if (list.empty()) return -1;
  constexpr int kRows = 19, kPer = 2 * kRows;
  int sel = 0;
  // The bar starts on the topic being read, or on the first entry when that topic is not in the
  // list.
  for (std::size_t i = 0; i < list.size(); ++i)
    if (list[i]->number == current) sel = static_cast<int>(i);
  const int n = static_cast<int>(list.size());
  for (;;) {
    ClearInside(kHelpText);
    HelpTitle("Index");
    // Rounds down to the start of a page of 38 entries: selection 40 is on the page that begins
    // with entry 38.
    int first = sel / kPer * kPer;
    for (int i = 0; i < kPer && first + i < n; ++i) {
      // Entries run down the left column and then the right one: i = 20 lands in column 41, row 4.
      // That is why Left and Right move by kRows.
      int col = 3 + (i / kRows) * 38, row = 3 + i % kRows;
      const HelpTopic* t = list[static_cast<std::size_t>(first + i)];
      WriteAt(col, row, first + i == sel ? kHelpMark : kHelpText, PadRight(" " + t->title, ' ', 37));
    }
    WriteAt(3, 22, kHelpMark, PadRight(" Arrows PgUp PgDn choose   Enter Show   Esc Return", ' ', 76));
    KeyCode k = ReadKey();
    if (k == key::kEsc) return -1;
    if (k == key::kEnter) return list[static_cast<std::size_t>(sel)]->number;
    if (k == key::kUp) sel -= 1;
    else if (k == key::kDown) sel += 1;
    else if (k == key::kLeft) sel -= kRows;
    else if (k == key::kRight) sel += kRows;
    else if (k == key::kPgUp) sel -= kPer;
    else if (k == key::kPgDn) sel += kPer;
    else if (k == key::kHome) sel = 0;
    else if (k == key::kEnd) sel = n - 1;
    sel = std::clamp(sel, 0, n - 1);
  }
}

void UserEditor::AddToList(const char* fileName, const std::string& question, int helpContext) {
  // Both No and Esc leave the list alone.
  if (Confirm(" Confirm ", question, helpContext) != 1) return;
  HideCursor();
  OpenWindow(10, 11, 70, 14, std::string(" Add to ") + fileName + " ", kBox, kBox);
  ClearInside(kBox);
  Screen& s = TheScreen();
  std::string path = JoinPath(opt_.currentDir, MatchNameInDir(opt_.currentDir, fileName));
  std::string name = user_.main.Name();
  if (NameInList(path, name)) {
    s.WriteLn(std::string(" Name already in ") + fileName);
  } else {
    // The append is already done when the message below appears; kCreated only tells that the list
    // had to be started.
    if (AppendNameToList(path, name) == AppendResult::kCreated) {
      s.WriteLn(std::string(" Can't append to ") + fileName + ", making new one.");
      Pause(500);
    }
    s.WriteLn(" User \"" + name + "\" added to " + fileName + ".");
  }
  WaitAnyKey();
  CloseWindow();
}

void UserEditor::ShowAnswers(const std::string& fileName) {
  int saved = helpContext_;
  helpContext_ = help::kQuestionnaire;
  HideCursor();
  OpenWindow(2, 2, 79, 23, " Newuser Questionnaire Answers ", kBox, kBox);
  ClearInside(kBox);
  Screen& s = TheScreen();
  std::string name = user_.main.Name();
  s.WriteLn(" Searching user, " + name + ", from " + fileName);
  Present();
  std::optional<AnswerBlock> block;
  // The first candidate that yields a block ends the search, even if the block has no lines. No
  // block at all is reported as a missing file, an empty block as a name that was not found.
  for (const auto& path : AnswerFileCandidates(fileName, opt_.currentDir, opt_.systemDir)) {
    // The callback lets the clock move on during a long search; DrawClock(false) draws only when
    // the minute has changed.
    block = FindAnswers(path, name, [this] { DrawClock(false); });
    if (block) break;
  }
  if (!block) {
    s.WriteLn(" Sorry, " + UpperNational(fileName) + " not found.");
    s.WriteLn(" Can't Find Questionnaire Answers without Answer File!");
    s.WriteLn();
  } else if (!block->lines.empty()) {
    s.ClrScr();
    for (std::size_t i = 0; i < block->lines.size(); ++i) {
      // A blank and 74 characters make 75, one less than the 76 columns inside the frame, so a
      // long answer does not wrap.
      s.WriteLn(" " + block->lines[i].substr(0, 74));
      if (i == 0) s.WriteLn();
    }
    s.WriteLn();
  } else {
    s.WriteLn(name + " not found in NEWUSER.ASW");
    s.WriteLn();
  }
  WaitAnyKey();
  CloseWindow();
  helpContext_ = saved;
}

void UserEditor::ExtRecordQuestion() {
  if (user_.hasExt) {
    MessageBox(18, 3, 62, 6, " Error ! ", {" This user already has extra user record"});
    return;
  }
  int saved = helpContext_;
  helpContext_ = help::kExtRecord;
  HideCursor();
  OpenWindow(10, 3, 70, 10, " Warning ! ", kBox, kBox);
  ClearInside(kBox);
  Screen& s = TheScreen();
  s.WriteLn(" You are going to add a record to vusers.bbs !");
  s.WriteLn(" If you do that VNTX can't ask any missing information");
  s.WriteLn(" So you have to fill every empty field");
  s.WriteLn();
  s.Write(" Do you want to add record (Y/n)?");
  bool yes = false;
  for (;;) {
    KeyCode k = ReadKey();
    if (k == key::kF1) ShowHelp();
    else if (k == key::kEnter || k == 'Y' || k == 'y') { yes = true; break; }
    else if (k == key::kEsc || k == 'N' || k == 'n') break;
  }
  if (yes) {
    try {
      // The new record starts with the default colours from the settings, and user_ is replaced by
      // the result.
      user_ = AddExtRecord(*files_, user_, settings_.defaultColours, Now());
    } catch (const DosError&) {
      EndWithText({"Error while writing to VUSERS.BBS. You may have runned out of disk space."}, 0);
    }
    s.ClrScr();
    s.Write(" Record added");
    Pause(1000);
  }
  CloseWindow();
  helpContext_ = saved;
  Reload();
}

void UserEditor::NameCaseField(bool alias) {
  // Reloading first makes the change start from what the file holds now, not from an older copy in
  // memory.
  Reload();
  LoadedUser edited = user_;
  if (alias) {
    if (!user_.hasExt) return;
    edited.ext.SetAlias(NameCase(user_.ext.Alias()));
    user_.ext = files_->SaveExt(user_.main.ExtPointer(), user_.ext, edited.ext);
    ShowField(2, colour::kValue);
  } else {
    edited.main.SetCity(NameCase(user_.main.City()));
    user_.main = files_->SaveMain(pointer_, user_.main, edited.main);
    ShowField(3, colour::kValue);
  }
}

void UserEditor::ToggleDeleted() {
  Reload();
  UserRecord edited = user_.main;
  // Exclusive-or flips the deleted bit alone, so the same key marks and unmarks the user and the
  // other attributes stay.
  edited.SetAttributes(static_cast<std::uint8_t>(edited.Attributes() ^ UserRecord::kDeleted));
  user_.main = files_->SaveMain(pointer_, user_.main, edited);
  ShowMarks();
}

}  // namespace vntx::useredit
