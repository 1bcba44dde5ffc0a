// Headless terminal and a clean screen for the console unit tests.
#pragma once

#include <gtest/gtest.h>

#include "console/fields.h"
#include "console/windows.h"
#include "platform/headless.h"

namespace vntx {

// Gives each test a new headless terminal and resets the shared windows, row count and field
// settings, which would otherwise carry over from the test before.
class ConsoleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    term_ = new HeadlessTerminal;
    // The unique_ptr takes ownership; term_ is only a view for queuing keys.
    InstallTerminal(std::unique_ptr<TerminalBackend>(term_));
    CloseAllWindows();
    TheScreen().SetRows(25);
    FieldStyle = FieldStyleRec{};
    SetFieldVariant(FieldVariant::kMenu);
    FieldExit = 0xFFFF;
  }
  void TearDown() override {
    CloseAllWindows();
    InstallTerminal(nullptr);
  }
  HeadlessTerminal& T() { return *term_; }
  Screen& S() { return TheScreen(); }
  std::string Text(int col, int row, int len) {
    // The right column is inclusive: Text(10, 5, 8) reads columns 10 to 17.
    return S().AreaText(col, row, col + len - 1, row);
  }

  HeadlessTerminal* term_ = nullptr;
};

}  // namespace vntx
