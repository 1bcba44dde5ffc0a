// A scratch world for running the real INSTALL: a drive C: root with the
// start directory BBS below it, INSTALL copied into a bin directory of its
// own (so that the CHIMESET beside it is the test's stub), and helpers to
// run it with piped answers.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <filesystem>
#include <string>

#include "install/tests/zipmaker.h"
#include "records/config.h"
#include "support/tempdir.h"
#include "support/tmux.h"

namespace vntx::install {

namespace fs = std::filesystem;

struct RunOutput {
  int rc = -1;
  std::string text;
};

class InstallWorld : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string bin = VNTX_BIN_DIR;
    if (!fs::exists(bin + "/INSTALL")) GTEST_SKIP() << "INSTALL not built";
    fs::create_directories(start_);
    fs::create_directories(bin_);
    fs::copy_file(bin + "/INSTALL", bin_ + "/INSTALL");
    for (char c = 'A'; c <= 'Z'; ++c) ::unsetenv((std::string("VNTX_DRIVE_") + c).c_str());
    ::setenv("VNTX_DRIVE_C", root_.path().c_str(), 1);
    ::unsetenv("VNTX_DOSRUN");
    ::unsetenv("VNTX");
  }
  void TearDown() override {
    ::unsetenv("VNTX_DRIVE_C");
    ::unsetenv("VNTX_DOSRUN");
  }

 public:
  // Runs INSTALL in the start directory with these answers piped in.
  RunOutput Install(const std::string& answers) const {
    std::string out = root_.Join("install.out");
    std::string cmd = "cd " + vntx::testing::ShellQuote(start_) + " && printf '%s' " + vntx::testing::ShellQuote(answers) + " | " +
                      vntx::testing::ShellQuote(bin_ + "/INSTALL") + " > " + vntx::testing::ShellQuote(out) + " 2>&1";
    int status = std::system(cmd.c_str());
    RunOutput r;
    r.rc = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.text = root_.Read("install.out");
    return r;
  }

  // Runs another program of the suite in the start directory.
  RunOutput Program(const std::string& args, const std::string& input = "") const {
    std::string out = root_.Join("program.out");
    std::string cmd = "cd " + vntx::testing::ShellQuote(start_) + " && printf '%s' " + vntx::testing::ShellQuote(input) + " | " +
                      std::string(VNTX_BIN_DIR) + "/" + args + " > " + vntx::testing::ShellQuote(out) + " 2>&1";
    int status = std::system(cmd.c_str());
    RunOutput r;
    r.rc = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.text = root_.Read("program.out");
    return r;
  }

  // An executable shell script.
  void Script(const std::string& path, const std::string& body) const {
    std::string text = "#!/bin/sh\n" + body + "\n";
    vntx::testing::WriteBytes(path, vntx::testing::Bytes(text.begin(), text.end()));
    ::chmod(path.c_str(), 0755);
  }
  // CHIMESET beside INSTALL: it notes where and how it ran.
  void ChimesetStub() const {
    Script(bin_ + "/CHIMESET", "echo \"ran in $(pwd) with $# arguments\" >> " + vntx::testing::ShellQuote(root_.Join("chimeset.log")));
  }

  std::string Start(const std::string& name) const { return start_ + "/" + name; }
  std::string StartText(const std::string& name) const { return root_.Read("BBS/" + name); }
  void Put(const std::string& name, const std::string& bytes) const { root_.Write("BBS/" + name, bytes); }

  template <class Rec>
  Rec Load(const std::string& name) const {
    Rec r;
    EXPECT_EQ(LoadSingleRecord(Start(name), r), LoadResult::kOk) << name;
    return r;
  }

  // A language file whose bytes are all known.
  static std::string LanguageBytes(const std::string& name, std::size_t size = 8000) {
    std::string b(size, '\0');
    for (std::size_t i = 0; i < size; ++i) b[i] = static_cast<char>((i * 13 + 5) & 0xFF);
    b[2] = static_cast<char>(name.size());
    b.replace(3, name.size(), name);
    return b;
  }

 protected:
  vntx::testing::TempDir root_{"vntx-install"};
  std::string start_ = root_.Join("BBS");
  std::string bin_ = root_.Join("bin");
};

// Every file below a directory, by relative path.
inline vntx::testing::Snapshot TreeSnapshot(const std::string& dir) {
  vntx::testing::Snapshot s;
  for (const auto& e : fs::recursive_directory_iterator(dir)) {
    std::string rel = fs::relative(e.path(), dir).string();
    s[rel + (e.is_directory() ? "/" : "")] = e.is_regular_file() ? vntx::testing::ReadBytes(e.path().string())
                                                                   : vntx::testing::Bytes{};
  }
  return s;
}

}  // namespace vntx::install
