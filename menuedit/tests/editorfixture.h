// The menu editor on the headless terminal, on a fresh sample system.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include "console/fields.h"
#include "console/windows.h"
#include "platform/headless.h"
#include "program.h"
#include "records/menus.h"
#include "support/tempdir.h"
#include "tools/mksample/mksample.h"

namespace vntx::menuedit {

// A test queues keys, calls Run, and then looks at the files left on disk or at the farewell
// lines. Screen, windows and terminal are global, so SetUp and TearDown both put them in order; a
// test that failed halfway would otherwise leave its windows to the next one.
class EditorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char buf[4096];
    // Run changes into the temporary directory, so the old one is kept here and TearDown returns
    // to it before dir_ is destroyed.
    cwd_ = getcwd(buf, sizeof buf) ? buf : "/";
    term_ = new HeadlessTerminal;
    // The installed backend is owned through the unique_ptr; term_ is a plain pointer for T() and
    // must not be used once TearDown has installed nullptr.
    InstallTerminal(std::unique_ptr<TerminalBackend>(term_));
    CloseAllWindows();
    TheScreen().SetRows(25);
    mksample::WriteSampleSystem(dir_.path());
    // One language: no choice at start.
    dir_.Write("LANGUAGE.CTL", "ENGLISH\r\n");
  }
  void TearDown() override {
    if (chdir(cwd_.c_str()) != 0) ADD_FAILURE() << "cannot go back to " << cwd_;
    CloseAllWindows();
    InstallTerminal(nullptr);
  }

  HeadlessTerminal& T() { return *term_; }
  Screen& S() { return TheScreen(); }
  std::string Sys() const { return dir_.path() + "/"; }
  std::string Menus() const { return dir_.path() + "/MENUS/"; }

  // Runs the program over the keys pushed so far; `steps` run in turn
  // whenever the keys run out (each may check the screen and push more).
  std::vector<std::string> Run(std::vector<std::string> args = {},
                               std::vector<std::function<void()>> steps = {}) {
    std::size_t next = 0;
    // The steps are copied into the callback, but next is held by reference, so the callback must
    // not outlive this call. It returns false when no step is left.
    T().OnEmpty([&, steps] {
      if (next >= steps.size()) return false;
      steps[next++]();
      return true;
    });
    std::vector<std::string> farewell;
    if (chdir(dir_.path().c_str()) != 0) ADD_FAILURE();
    try {
      RunMenuEditor(Sys(), args, &farewell);
    } catch (const HeadlessInputExhausted&) {
      // A program that wants more keys than the test gave becomes a failure with the screen in its
      // message, not a hang.
      ADD_FAILURE() << "the editor waited for more keys; screen:\n" << S().Text();
    }
    // Takes the callback away before next goes out of scope.
    T().OnEmpty(nullptr);
    return farewell;
  }

  MenuTable ReadMenu(const std::string& name) {
    MenuTable t;
    std::string b = dir_.Read("MENUS/" + name);
    ParseMenuFile(b, t);
    return t;
  }
  void WriteMenu(const std::string& name, MenuTable t) {
    auto b = SerializeMenu(t);
    dir_.Write("MENUS/" + name, std::string(b.begin(), b.end()));
  }
  bool ScreenHas(const std::string& text) { return S().Text().find(text) != std::string::npos; }

  void Keys(std::initializer_list<KeyCode> keys) { T().PushKeys(keys); }
  void Type(const std::string& s) { T().Type(s); }
  static KeyCode Alt(char c) { return key::AltChar(c); }

  testing::TempDir dir_{"vntxmenu"};
  std::string cwd_;
  HeadlessTerminal* term_ = nullptr;
};

}  // namespace vntx::menuedit
