// A small system for the bulletin tests, written byte by byte at the record
// offsets (not through the record views, so that a wrong offset there
// shows up here).
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/clock.h"
#include "stats/rankmill.h"
#include "support/tempdir.h"

namespace vntx::rankmill::testing {

struct UserSpec {
  std::string name;
  std::uint16_t security = 100;
  std::uint16_t msgs = 0, calls = 0, uploads = 0, downloads = 0, uploadKb = 0, downloadKb = 0;
  bool deleted = false;
  std::string birthday = "?\?-?\?-?\?";
  std::int32_t minutes = 0;
  std::string extName;  // empty: the same as name
};

struct SystemSpec {
  std::string bbsName = "Test BBS";
  std::string sysopName = "Sam Sysop";
  std::uint16_t highSecurity = 1000;
  std::uint8_t ageLineOff = 0;
  std::vector<UserSpec> users;
  std::vector<std::pair<int, std::string>> boards;             // area, name
  std::vector<std::pair<int, std::uint16_t>> areaMessages;     // area, count
  std::uint16_t totalMessages = 0;
};

// Five users: the sysop (left out by security here, by name in VUSERS.BBS),
// a tie, a CP437 name, a 35-character deleted user; three named areas.
SystemSpec SmallSystem();

// Writes CONFIG.BBS, VCONFIG.BBS, BOARDS.BBS, USERS.BBS and VUSERS.BBS into
// dir, MSGINFO.BBS into dir/MSG; the text directory is dir/TEXT.
void WriteSystem(const std::string& dir, const SystemSpec& spec);

// 2026-12-16 10:00.
DateTime TestNow();

struct RunResult {
  int rc = 0;
  std::vector<std::string> lines;
};

// RunRankmill in-process with dir as current and system directory.
RunResult RunIn(const std::string& dir, const std::vector<std::string>& args);

}  // namespace vntx::rankmill::testing
