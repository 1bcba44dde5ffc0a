/*
 * Runs the key logger against a scripted headless terminal: queued keys and one click go in,
 * stubbed hooks supply the header data and raw bytes, and the resulting screen rows are checked.
 */
#include "keycheck.h"

#include <gtest/gtest.h>

#include "platform/headless.h"

namespace vntx {
namespace {

TEST(Keycheck, LogsKeysWithNamesAndEndsOnThreeEscs) {
  auto* t = new HeadlessTerminal;
  // Ownership moves to the installed terminal; t is only borrowed and is last used before
  // InstallTerminal(nullptr).
  InstallTerminal(std::unique_ptr<TerminalBackend>(t));
  t->PushKey(key::kF1);
  t->PushKey(key::ShiftFKey(3), kbflag::kLeftShift);
  t->PushKey(key::kEsc);
  t->PushMouse(12, 5);
  t->PushKeys({key::kEsc, key::kEsc});
  t->OnEmpty([&] { return false; });
  KeyCheckHooks hooks;
  hooks.info = [] { return KeyCheckInfo{"xterm", "UTF-8", false, false, 80, 25}; };
  hooks.rawBytes = [] { return std::string("\x1bOP"); };
  EXPECT_EQ(RunKeyCheck(hooks), 0);
  Screen& s = TheScreen();
  EXPECT_NE(s.RowText(9).find("3B00h  F1"), std::string::npos) << s.Text();
  EXPECT_NE(s.RowText(9).find("1b 4f 50  ESC O P"), std::string::npos) << s.Text();
  EXPECT_NE(s.RowText(10).find("5600h  Shift-F3"), std::string::npos);
  EXPECT_NE(s.RowText(10).find("Shift"), std::string::npos);
  // The first Esc takes row 11, so the click lands on 12.
  EXPECT_NE(s.RowText(12).find("mouse  left click at column 12, row 5"), std::string::npos);
  EXPECT_EQ(t->Pending(), 0u);  // a mouse click does not break a row of Escs
  InstallTerminal(nullptr);
}

}  // namespace
}  // namespace vntx
