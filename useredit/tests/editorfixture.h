// Runs the editor on the headless terminal over a scratch system: a
// current directory (configuration, lists, help) and a system directory
// (user files).
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "console/windows.h"
#include "editor.h"
#include "platform/clock.h"
#include "platform/fileio.h"
#include "platform/headless.h"
#include "platform/terminal.h"
#include "records/userbase.h"
#include "support/tempdir.h"

namespace vntx::useredit::testing {

// Drives the real editor entry point, RunUserEditor, with scripted keys and lets tests read back
// both the screen and the files. The two record builders feed Write, which lays out USERS.BBS,
// VUSERS.BBS and LASTREAD.BBS in the system directory; that has to happen before Run. Keys pushed
// before Run come ahead of the script, whose steps are fed in whenever the terminal runs out of
// keys.
inline UserRecord MakeUser(const std::string& name, int ext, std::uint16_t security = 10) {
  UserRecord r;
  r.SetName(name);
  r.SetCity("Helsinki");
  r.SetPassword("Secret");
  r.SetSecurity(security);
  r.SetLastDate("12-01-26");
  r.SetLastTime("10:30");
  r.SetScreenLength(24);
  r.SetExtPointer(static_cast<std::int16_t>(ext));
  return r;
}

// The owner is a record number in USERS.BBS, just as the ext argument of MakeUser is one in
// VUSERS.BBS. A linked pair has to name each other; MakeUser with -1 gives a user without an
// extended record.
inline UserExtRecord MakeExt(const std::string& name, int owner, const std::string& alias = "") {
  UserExtRecord e;
  e.SetName(name);
  e.SetUserPointer(static_cast<std::int16_t>(owner));
  e.SetAlias(alias);
  e.SetBirthday("05-04-75");
  e.SetExpirationDate("12-26-26");
  for (int i = 0; i < 10; ++i) e.SetColour(i, 7);
  return e;
}

class EditorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    DateTime now;
    now.year = 2026;
    now.month = 12;
    now.day = 16;
    now.hour = 10;
    now.minute = 0;
    SetNowForTests(now);
    term_ = new HeadlessTerminal;
    // The installed terminal owns the object; term_ is a plain pointer kept for pushing keys and
    // must not be used after TearDown.
    InstallTerminal(std::unique_ptr<TerminalBackend>(term_));
    TheScreen().SetRows(25);
  }
  void TearDown() override {
    // Windows are closed while the terminal is still installed, and the fixed time is cleared last
    // so it does not carry over to other tests.
    CloseAllWindows();
    InstallTerminal(nullptr);
    SetNowForTests(std::nullopt);
  }

  // Users 0..n-1 named "User <i>", each with an extended record.
  void WriteUsers(const std::vector<std::string>& names) {
    std::vector<UserRecord> main;
    std::vector<UserExtRecord> ext;
    for (std::size_t i = 0; i < names.size(); ++i) {
      main.push_back(MakeUser(names[i], static_cast<int>(i)));
      ext.push_back(MakeExt(names[i], static_cast<int>(i)));
    }
    Write(main, ext);
  }
  void Write(const std::vector<UserRecord>& main, const std::vector<UserExtRecord>& ext) {
    std::string m, e;
    // Records go out as raw bytes back to back, so the position in the vector is the record
    // number.
    for (const auto& r : main) m.append(reinterpret_cast<const char*>(r.raw.data()), r.raw.size());
    for (const auto& r : ext) e.append(reinterpret_cast<const char*>(r.raw.data()), r.raw.size());
    sys_.Write("USERS.BBS", m);
    sys_.Write("VUSERS.BBS", e);
    // One zeroed 400-byte record per user keeps the last-read count equal to the user count: 3
    // users give 1200 bytes.
    sys_.Write("LASTREAD.BBS", std::string(400 * main.size(), '\0'));
  }
  UserRecord MainOnDisk(int n) {
    RecordFile<UserRecord> f(File::Open(sys_ / "USERS.BBS", OpenMode::kRead));
    return f.Read(n);
  }
  UserExtRecord ExtOnDisk(int n) {
    RecordFile<UserExtRecord> f(File::Open(sys_ / "VUSERS.BBS", OpenMode::kRead));
    return f.Read(n);
  }

  // Runs the editor: the keys of step i are typed after check i ran.
  struct Step {
    std::function<void()> check;
    std::vector<KeyCode> keys;
  };
  int Run(std::vector<Step> steps, std::vector<std::string> args = {}) {
    std::size_t next = 0;
    // The hook refers to locals of Run, so it is of use only until Run returns. False tells the
    // terminal that the script has no more keys.
    term_->OnEmpty([&] {
      if (next >= steps.size()) return false;
      Step& s = steps[next++];
      if (s.check) s.check();
      for (KeyCode k : s.keys) term_->PushKey(k);
      return true;
    });
    EditorOptions opt;
    opt.currentDir = cur_.path();
    opt.systemDir = sys_.path();
    opt.programDir = helpDir_;
    opt.args = std::move(args);
    int code = RunUserEditor(opt, &farewell_);
    EXPECT_EQ(next, steps.size()) << "the editor ended before the script";
    return code;
  }

  std::string Row(int row) const { return TheScreen().RowText(row); }
  // AreaText takes inclusive columns, hence the -1: At(16, 2, 20) reads columns 16 to 35.
  std::string At(int col, int row, int len) const {
    return TheScreen().AreaText(col, row, col + len - 1, row);
  }

  vntx::testing::SlashedTempDir cur_, sys_;
  std::string helpDir_ = VNTX_SOURCE_DIR "/useredit/";
  HeadlessTerminal* term_ = nullptr;
  std::vector<std::string> farewell_;
};

}  // namespace vntx::useredit::testing
