// Complete source systems of the three packages for the import tests.
#pragma once

#include <string>

#include "migrate/tests/fixtures.h"
#include "platform/fileio.h"

namespace vntx::migrate::fixture {

// Writes complete QuickBBS and Remote Access systems into a directory, for tests that run MIGRATE
// on them. Each writer builds its files as zeroed byte buffers, sets chosen fields by offset and
// saves them; the users come last but for the files their pointers lead to. Values sit at the
// edges of their fields on purpose, such as 65535, 32001, a full-length name or a pointer past the
// end. Tests rely on the three basic users and their order, so new users belong behind them,
// through extraUsers.
inline void Save(const std::string& dir, const std::string& name, const Buf& b) {
  WriteWholeFile(dir + "/" + name, b.data(), b.size());
}
inline void SaveText(const std::string& dir, const std::string& name, const std::string& t) {
  WriteWholeFile(dir + "/" + name, t.data(), t.size());
}

// A limits text with the usual oddities: comments, a blank line, a level
// 0, a number beyond a word, a level above 32000 and a trailing comment.
inline const char* kLimitsText =
    "; Limits\r\n100 60 0 0 30\r\n\r\n0 5 5\r\n70000 1 2\r\n65535 10 ; the sysop\r\n200 90 1 2 3 4 5 6 7\x1A";

// The name CP437 spells "Åke Ström".
inline const char* kCp437Name = "\x8Fke Str\x94m";
inline const char* kLongArea = "Forty character area name for the tests";  // 39
// 39 characters and the added one make 40, the longest name that fits: the next field of an area
// record starts at 41.
inline std::string Forty() { return std::string(kLongArea) + "!"; }

// QuickBBS: three users (levels 0, 32001, 65535), alias and combined
// pointers 0, in range and beyond the end, birthdays both sides of 2000.
inline void WriteQuickBbs(const std::string& dir, int extraUsers = 0) {
  Buf cfg(2084, 0);
  W(cfg, 3, 2);
  W(cfg, 5, 1200);
  S(cfg, 13, "ATZ|");
  S(cfg, 554, "C:\\QBBS\\MENU");
  S(cfg, 621, "C:\\QBBS\\TEXT");
  // Times are seconds since midnight: 47159 here, whose 59 seconds have no place in an hour and
  // minute text. 90000 below is more than the 86400 seconds of a day.
  D(cfg, 1299, 13 * 3600 + 5 * 60 + 59);  // 13:05
  D(cfg, 1319, 90000);                    // no time of day
  D(cfg, 1323, 23 * 3600 + 59 * 60);
  W(cfg, 1335, 11);
  // 1353 is 1335 + 9 * 2, the tenth word of the table that starts with the 11 above.
  W(cfg, 1353, 99);  // table 1 entry 10: in VCONFIG.BBS only
  W(cfg, 1423, 5);
  W(cfg, 1437, 65535);
  S(cfg, 1443, "Sam Sysop");
  S(cfg, 1479, "Quick Test BBS");
  cfg[1538] = 1;
  cfg[1545] = 1;
  Save(dir, "QUICKCFG.DAT", cfg);

  // Thirty events of 19 bytes. Three get a date, at 8, 27 and 46, in 2026, 1999 and 2100, so the
  // conversion meets three different centuries; the other 27 stay zero.
  Buf ev(30 * 19, 0);
  ev[0] = 1;
  D(ev, 1, 2 * 3600);
  ev[5] = 4, ev[6] = 5, ev[7] = 6;
  D(ev, 8, Day(2026, 3, 15));
  D(ev, 19 + 8, Day(1999, 12, 31));
  D(ev, 38 + 8, Day(2100, 1, 1));
  Save(dir, "EVENTCFG.DAT", ev);

  Buf msg;
  // The pointer leads into msg and is used before the next Rec call. That call makes the buffer
  // larger, which may move it, so a pointer must not be kept across one.
  std::uint8_t* a = Rec(msg, 148, 0);
  Buf r(148, 0);
  S(r, 0, Forty());
  r[41] = 3, r[42] = 1, r[43] = 1, r[44] = 0, r[45] = 2;
  S(r, 46, "Origin of area one");
  r[105] = 1;
  W(r, 112, 65535);
  r[114] = 0x0F;
  W(r, 118, 32001);
  W(r, 130, 0);
  std::copy(r.begin(), r.end(), a);
  Buf last(148, 0);
  S(last, 0, "Area two hundred");
  last[44] = 2;
  S(last, 46, "Last origin");
  // Index 199 is area 200. Writing it stretches the file to 200 records, 29600 bytes, with the
  // unused areas in between.
  std::copy(last.begin(), last.end(), Rec(msg, 148, 199));
  Save(dir, "MSGCFG.DAT", msg);

  Buf files;
  Buf f(234, 0);
  S(f, 0, "Uploads");
  S(f, 67, "C:\\FILES\\UP");
  S(f, 134, "*");
  W(f, 204, 32001);
  f[206] = 3;
  std::copy(f.begin(), f.end(), Rec(files, 234, 0));
  Buf g(234, 0);
  S(g, 0, "Games");
  S(g, 67, "C:\\FILES\\GAMES");
  g[201] = 1;
  // Index 2 skips a record on purpose: the second file area stays empty between two used ones.
  std::copy(g.begin(), g.end(), Rec(files, 234, 2));
  Save(dir, "FILECFG.DAT", files);

  Buf users;
  auto add = [&](const SourceUser& u) {
    Buf b = UserBytes(u, true);
    users.insert(users.end(), b.begin(), b.end());
  };
  add({kCp437Name, 0, 0xFF, "03-04-08", "23:59", 0, 0, 0, Day(2008, 5, 17)});
  add({"John Doe", 32001, 0x20, "12-31-99", "00:00", 1, 2, 0, Day(1965, 1, 2)});
  add({"Max Power", 65535, 0x80, "01-01-00", "12:00", 50, 9, 0, Day(1899, 12, 31)});
  for (int i = 0; i < extraUsers; ++i) add({"User " + std::to_string(i), 20, 0, "06-01-26", "08:00", 0, 0, 0, 0});
  Save(dir, "USERS.BBS", users);

  Buf alias(3 * 36, 0);
  S(alias, 0, "Ghost");
  // 72 is 2 * 36, the third alias record; the second stays blank. The file has three records and
  // COMBINED.BBS two, so Max Power's 50 and 9 lie beyond the end of either.
  S(alias, 72, "Johnny");
  Save(dir, "ALIAS.BBS", alias);
  Buf combined(2 * 200, 0);
  // Sets the first, eighth and last byte of the second record, so a wrong record start or a lost
  // last area shows.
  combined[200 + 0] = 1, combined[200 + 7] = 1, combined[200 + 199] = 9;
  Save(dir, "COMBINED.BBS", combined);
  SaveText(dir, "LIMITS.CTL", kLimitsText);
}

// Remote Access: extended records out of order and one beyond the end, a
// time text that is none, a protocol command longer than its new field.
inline void WriteRemoteAccess(const std::string& dir, int extraUsers = 0) {
  Buf cfg(3186, 0);
  cfg[2] = 3;
  S(cfg, 571, "25:00");
  S(cfg, 577, "08:30");
  S(cfg, 637, "7:5");
  S(cfg, 595, "23:59");
  W(cfg, 1289, 65000);
  S(cfg, 1258, "Remote Test BBS");
  S(cfg, 1374, "Rita Sysop");
  cfg[1538] = 1;
  cfg[1499] = 0, cfg[1492] = 1, cfg[2218] = 3, cfg[2883] = 7;
  // Area 200 has index 199: 199 / 8 is 24 and the remainder 7, so its bit is the highest one of
  // byte 2327.
  cfg[2303 + 199 / 8] = 0x80;  // area 200's option bit
  S(cfg, 3027, "C:\\RA\\NODES");
  Save(dir, "CONFIG.RA", cfg);

  Buf ev(570, 0);
  // The bytes run 0, 3, 6 and so on modulo 256 and repeat after 256 places, so a block copied a
  // few bytes off doesn't match.
  for (std::size_t i = 0; i < ev.size(); ++i) ev[i] = static_cast<std::uint8_t>(i * 3);
  Save(dir, "EVENTS.RA", ev);

  Buf msg;
  Buf r(128, 0);
  S(r, 0, Forty());
  r[41] = 2, r[43] = 0x02 | 0x08 | 0x20 | 0x40;
  W(r, 48, 65000);
  r[50] = 0x11;
  W(r, 54, 32001);
  W(r, 60, 65535);
  S(r, 66, "RA origin");
  r[127] = 4;
  std::copy(r.begin(), r.end(), Rec(msg, 128, 0));
  Buf last(128, 0);
  S(last, 0, "Area two hundred");
  last[43] = 0x08;
  std::copy(last.begin(), last.end(), Rec(msg, 128, 199));
  Save(dir, "MESSAGES.RA", msg);

  Buf files;
  Buf f(126, 0);
  S(f, 0, "RA Uploads");
  f[31] = 1;
  S(f, 32, "C:\\RA\\UP");
  W(f, 114, 65000);
  std::copy(f.begin(), f.end(), Rec(files, 126, 0));
  Save(dir, "FILES.RA", files);

  Buf users;
  auto add = [&](const SourceUser& u) {
    Buf b = UserBytes(u, false);
    users.insert(users.end(), b.begin(), b.end());
  };
  add({kCp437Name, 65000, 0xA1, "07-04-15", "09:00", 0, 0, 2, 0, 0x04});
  add({"Bea Two", 0, 0x00, "11-11-99", "10:00", 0, 0, 0, 0, 0x01});
  // 300 is far past the three extended records written below, so this user has none to take values
  // from.
  add({"Cid Far", 32001, 0x20, "01-02-03", "11:00", 0, 0, 300, 0, 0});
  // More users, each with an extended record of his own, last user first.
  for (int i = 0; i < extraUsers; ++i)
    add({"User " + std::to_string(i), 20, 0, "06-01-26", "08:00", 0, 0, static_cast<std::uint16_t>(3 + extraUsers - 1 - i),
         0, 0});
  Save(dir, "USERS.BBS", users);

  Buf xi;
  Buf x0(253, 0);
  S(x0, 0, "Zero alias");
  S(x0, 36, "Comment zero");
  S(x0, 117, "02-02-02");
  x0[126] = 0xAA;
  S(x0, 151, "01-02-65");
  S(x0, 160, "12-31-30");
  x0[170] = 5, x0[171] = 6;
  std::copy(x0.begin(), x0.end(), Rec(xi, 253, 0));
  Buf x2(253, 0);
  S(x2, 0, "Two alias");
  S(x2, 151, "05-17-08");
  std::copy(x2.begin(), x2.end(), Rec(xi, 253, 2));
  for (int i = 0; i < extraUsers; ++i) {
    // These are the records the extra users point at, from index 3 on, behind the ones for the
    // basic users.
    std::uint8_t* x = Rec(xi, 253, 3 + static_cast<std::size_t>(i));
    // The text is stored with its length first: 5, then the five letters.
    x[0] = 5;
    std::copy_n("Alias", 5, x + 1);
  }
  Save(dir, "USERSXI.BBS", xi);

  // Room for 15 protocols of 550 bytes; the first is filled and the other 14 stay zero.
  Buf proto(15 * 550, 0);
  S(proto, 0, "Zmodem");
  proto[16] = 'Z';
  proto[18] = 1;
  S(proto, 20, std::string(80, 'c'));
  S(proto, 182, "dsz port %P sz %F");
  S(proto, 263, std::string(70, 'k'));
  Save(dir, "PROTOCOL.RA", proto);
  SaveText(dir, "LIMITS.CTL", kLimitsText);
}

}  // namespace vntx::migrate::fixture
