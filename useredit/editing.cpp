// Operations that change the current user through the field editors: F2,
// F8, F9, Alt-S, the password lock, and adding a user (F6).
#include "console/screenwriter.h"
#include "console/windows.h"
#include "editor.h"
#include "helpcontext.h"
#include "newuser.h"
#include "platform/clock.h"
#include "platform/terminal.h"

namespace vntx::useredit {

void UserEditor::AddUserQuestion() {
  if (Confirm(" Add user ? ", "      Add one user to userfiles ? ", help::kAddUser) != 1) return;
  user_ = AddUser(*files_, settings_, Now());
  pointer_ = user_.pointer;
  count_ = files_->Count();
  needLoad_ = false;
  if (screen_ != 1) DrawScreen(1);
  DrawHeader();
  ShowUser();
  EditRecord();
}

// The field editors of the console units are not in the tree yet; these
// operations come with them.
void UserEditor::EditRecord() {}
void UserEditor::EditFlags() {}
void UserEditor::EditAttributes() {}
void UserEditor::NewSecurity() {}
void UserEditor::PasswordLock() {}
void UserEditor::EditSystemInfo() {}
void UserEditor::AnswersFromOtherFile() {}

}  // namespace vntx::useredit
