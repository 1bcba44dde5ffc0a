// F4 search and the jump to a pointer.
#include "editor.h"

namespace vntx::useredit {

void UserEditor::Search() {}
void UserEditor::Jump(KeyCode) {}

}  // namespace vntx::useredit
