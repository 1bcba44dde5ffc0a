/*
 * Builds the input files of a small BBS in memory and runs the bulletin generator over them.
 * SmallSystem returns a description that a test may alter, WriteSystem turns it into fixed-size,
 * zero-filled records below a directory, and RunIn runs the generator there and collects its lines
 * and return code. WriteSystem has to come before RunIn, since the description reaches the
 * generator only through these files. The clock is fixed, so dates and ages don't depend on the
 * day of the run.
 */
#include "fixture.h"

#include <filesystem>

namespace vntx::rankmill::testing {
namespace {

using Bytes = std::string;

void Put16(Bytes& b, std::size_t off, std::uint32_t v) {
  b[off] = static_cast<char>(v & 0xFF);
  b[off + 1] = static_cast<char>((v >> 8) & 0xFF);
}
// Low word first: 2000000000 is 0x77359400 and lands as 00 94 35 77.
void Put32(Bytes& b, std::size_t off, std::uint32_t v) {
  Put16(b, off, v & 0xFFFF);
  Put16(b, off + 2, v >> 16);
}
// Writes a length byte, then the text. replace swaps equally many bytes, so the record keeps its
// size as long as the text fits behind off; the length byte limits s to 255 characters.
void PutText(Bytes& b, std::size_t off, const std::string& s) {
  b[off] = static_cast<char>(s.size());
  b.replace(off + 1, s.size(), s);
}

UserSpec User(std::string name, std::uint16_t security, std::uint16_t msgs, std::uint16_t calls,
              std::uint16_t uploads, std::uint16_t downloads, std::uint16_t uploadKb, std::uint16_t downloadKb) {
  UserSpec u;
  u.name = std::move(name);
  u.security = security;
  u.msgs = msgs;
  u.calls = calls;
  u.uploads = uploads;
  u.downloads = downloads;
  u.uploadKb = uploadKb;
  u.downloadKb = downloadKb;
  return u;
}

}  // namespace

SystemSpec SmallSystem() {
  SystemSpec s;
  UserSpec sysop = User("Sam Sysop", 5000, 50, 90, 9, 99, 900, 9900);
  sysop.birthday = "01-01-60";
  sysop.minutes = 9999;
  // Differs from sysopName in letter case only, so leaving the sysop out by name has to ignore
  // case.
  sysop.extName = "SAM sysop";
  UserSpec anna = User("Anna Alpha", 100, 10, 20, 3, 7, 300, 700);
  anna.birthday = "12-17-05";
  anna.minutes = 600;
  UserSpec bob = User("Bob Beta", 100, 10, 5, 1, 7, 50, 125);
  bob.birthday = "12-16-05";
  bob.minutes = 600;
  // The literal is split because \x99 would otherwise take the b and e of berg as further hex
  // digits.
  UserSpec astrid = User("\x8Estrid \x99" "berg", 200, 4, 8, 0, 2, 0, 64);
  astrid.minutes = 1234;
  UserSpec bart = User("Bartholomew Maximilian Featherstone", 999, 1, 7, 2, 0, 10, 0);
  bart.deleted = true;
  bart.birthday = "05-05-90";
  s.users = {sysop, anna, bob, astrid, bart};
  s.boards = {{1, "General"}, {3, "Files Chat"}, {5, "Local"}};
  s.areaMessages = {{1, 300}, {3, 25}, {5, 200}, {7, 999}};  // area 7 has no name
  // 300 + 25 + 200: the 999 messages of area 7 are not in this total.
  s.totalMessages = 525;
  return s;
}

void WriteSystem(const std::string& dir, const SystemSpec& spec) {
  std::filesystem::create_directories(dir + "/TEXT");
  std::filesystem::create_directories(dir + "/MSG");
  Bytes config(9711, '\0');
  PutText(config, 422, dir + "/TEXT");
  PutText(config, 766, spec.sysopName);
  PutText(config, 1291, spec.bbsName);
  Put16(config, 1338, spec.highSecurity);
  Bytes ext(5788, '\0');
  PutText(ext, 67, dir + "/MSG");
  ext[1744] = static_cast<char>(spec.ageLineOff);
  ext[2698] = 1;  // BOARDS.BBS in the current directory
  Bytes boards(14000, '\0');
  // Areas count from 1: area 5 starts at 4 * 70 = 280, and 14000 bytes hold areas 1 to 200.
  for (const auto& [area, name] : spec.boards) PutText(boards, static_cast<std::size_t>(area - 1) * 70, name);
  Bytes info(406, '\0');
  Put16(info, 4, spec.totalMessages);
  for (const auto& [area, count] : spec.areaMessages) Put16(info, 6 + static_cast<std::size_t>(area - 1) * 2, count);
  Bytes users, exts;
  for (std::size_t i = 0; i < spec.users.size(); ++i) {
    const UserSpec& u = spec.users[i];
    Bytes r(158, '\0');
    PutText(r, 0, u.name);
    r[119] = u.deleted ? 1 : 0;
    Put16(r, 128, u.msgs);
    Put16(r, 132, u.security);
    Put16(r, 134, u.calls);
    Put16(r, 136, u.uploads);
    Put16(r, 138, u.downloads);
    Put16(r, 140, u.uploadKb);
    Put16(r, 142, u.downloadKb);
    Put16(r, 153, static_cast<std::uint32_t>(i));
    users += r;
    Bytes e(684, '\0');
    PutText(e, 0, u.extName.empty() ? u.name : u.extName);
    // A 35-character name fills bytes 0 to 35, so the birthday follows it directly; the end of a
    // longer name would be overwritten here.
    PutText(e, 36, u.birthday);
    Put16(e, 172, static_cast<std::uint32_t>(i));
    Put32(e, 221, static_cast<std::uint32_t>(u.minutes));
    exts += e;
  }
  auto write = [&](const std::string& path, const Bytes& b) {
    vntx::testing::WriteBytes(path, vntx::testing::Bytes(b.begin(), b.end()));
  };
  write(dir + "/CONFIG.BBS", config);
  write(dir + "/VCONFIG.BBS", ext);
  write(dir + "/BOARDS.BBS", boards);
  write(dir + "/MSG/MSGINFO.BBS", info);
  write(dir + "/USERS.BBS", users);
  write(dir + "/VUSERS.BBS", exts);
}

DateTime TestNow() {
  DateTime t;
  t.year = 2026;
  t.month = 12;
  t.day = 16;
  t.hour = 10;
  t.minute = 0;
  return t;
}

RunResult RunIn(const std::string& dir, const std::vector<std::string>& args) {
  RunResult r;
  Invocation inv{args, dir + "/", dir + "/", TestNow()};
  r.rc = RunRankmill(inv, [&](std::string_view line) { r.lines.emplace_back(line); });
  return r;
}

}  // namespace vntx::rankmill::testing
