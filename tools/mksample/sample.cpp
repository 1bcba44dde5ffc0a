// The small sample system: every shared file, with users that show the
// cases the tools must handle.
#include <filesystem>
#include <string>
#include <vector>

#include "platform/doserror.h"
#include "records/areas.h"
#include "records/config.h"
#include "records/newsystem.h"
#include "records/nodes.h"
#include "records/sysfiles.h"
#include "tools/mksample/build.h"
#include "tools/mksample/mksample.h"

namespace vntx::mksample {
namespace {

namespace fs = std::filesystem;

// Paths stored in the files: host paths below the sample directory, or DOS
// paths on a drive whose root is the sample directory.
class Paths {
 public:
  // The root comes without a trailing slash, because Path puts its own in front of the
  // subdirectory. A drive of 0 selects host paths.
  Paths(std::string root, char drive) : root_(std::move(root)), drive_(drive) {}
  // A directory below the root, with a trailing separator.
  std::string Dir(const std::string& sub) const { return Path(sub, true); }
  std::string Path(const std::string& sub, bool trailing = false) const {
    if (drive_) {
      std::string p = std::string(1, drive_) + ":\\";
      for (char c : sub) p += c == '/' ? '\\' : c;
      if (trailing && !sub.empty()) p += '\\';
      return p;
    }
    // An empty name gives the bare root, without a slash unless trailing is set.
    std::string p = root_ + (sub.empty() ? "" : "/" + sub);
    if (trailing) p += '/';
    return p;
  }

 private:
  std::string root_;
  char drive_;
};

struct SampleUser {
  const char* name;
  const char* city;
  std::uint16_t security;
  std::uint8_t attributes;
  int lastCalledDaysAgo;  // -1: the fixed old date 01-15-05
  int ext;                // position in the extended list, -1 none
  const char* alias;
  bool female;
};

constexpr std::uint8_t kStd = UserRecord::kAnsiGraphics | UserRecord::kMorePrompts | UserRecord::kScreenClears;

// Main records in file order. The names hold CP437 letters: \x90 É, \x82 é,
// \x94 ö, \x81 ü, \x8F Å, \x86 å.
const SampleUser kUsers[] = {
    {"Sysop Vantorix", "Tampere", 32000, kStd | UserRecord::kNoKill, 0, 1, "Sysop", false},
    {"Ari Malli", "Helsinki", 100, kStd, 1, 0, "Ari", false},
    {"\x90lise Dupr\x82", "Lyon", 50, kStd | UserRecord::kFullScreenEditor, 3, 3, "", true},
    {"J\x94rg M\x81ller", "M\x81nchen", 50, kStd, 10, 5, "Joe", false},
    {"Dexter Deleted", "Nowhere", 20, kStd | UserRecord::kDeleted, 40, 4, "Dex", false},
    {"Kate Keeper", "Oslo", 20, kStd | UserRecord::kDeleted | UserRecord::kNoKill, 200, 6, "", true},
    {"Nigel Noext", "Leeds", 20, UserRecord::kAnsiGraphics, 5, -1, "", false},
    {"Brenda Broken", "Cork", 50, kStd, 2, 7, "Bren", true},  // ExtPointer stored broken
    {"Olga Oldtimer", "Riga", 20, kStd, -1, 8, "", true},
    {"Larry Lowsec", "Austin", 2, kStd, 1, 9, "", false},
    {"Cora Cosysop", "Turku", 32000, kStd | UserRecord::kIgnoreDownloadHours, 0, 10, "Cora", true},
    {"\x8Fsa \x8F" "berg", "V\x84xj\x94", 50, kStd, 7, 11, "\x86sa", true},
};
// Both constants are positions in kUsers, counted from 0. They must move along when rows are
// inserted or removed, as must the ext column and kExtOwner.
constexpr int kBrokenUser = 7;
constexpr int kDeletedUser = 4;

// Extended records in file order: the users' positions above, plus one
// record whose owner is gone.
const int kExtOwner[] = {1, 0, -1, 2, 4, 3, 5, 7, 8, 9, 10, 11};

// Builds main and extended records in two passes over the tables above, then spoils one link on
// purpose and writes the files. The ext column and kExtOwner must mirror each other: user 0 has
// ext 1, and kExtOwner[1] is 0. A slip there would add a second broken link, and the test accepts
// just the one.
void WriteUserBase(const std::string& dir, const Paths& paths) {
  std::vector<UserRecord> users;
  std::vector<UserExtRecord> exts(std::size(kExtOwner));
  // The position in the file gives each user distinct values. User 3 gets the phone number
  // 555-0113, the time 18:13, a credit of 300 and 25 calls.
  int n = 0;
  for (const auto& s : kUsers) {
    UserRecord u;
    u.SetName(s.name);
    u.SetCity(s.city);
    u.SetPassword("SECRET" + std::to_string(n));
    u.SetDataPhone("555-01" + std::to_string(10 + n));
    u.SetHomePhone("555-02" + std::to_string(10 + n));
    u.SetLastTime("18:" + std::to_string(10 + n));
    u.SetLastDate(s.lastCalledDaysAgo < 0 ? std::string("01-15-05") : DaysAgoText(s.lastCalledDaysAgo));
    u.SetAttributes(s.attributes);
    FlagSets f;
    f.Set(0, 1, true);
    // Only the two rows with security 32000, positions 0 and 10, get this second flag.
    if (s.security >= 32000) f.Set(3, 8, true);
    u.SetFlags(f);
    u.SetCredit(static_cast<std::int16_t>(100 * n));
    u.SetMsgsPosted(static_cast<std::uint16_t>(3 * n + 1));
    u.SetHighMsgRead(static_cast<std::uint16_t>(40 + n));
    u.SetSecurity(s.security);
    u.SetCalls(static_cast<std::uint16_t>(10 + 5 * n));
    u.SetUploads(static_cast<std::uint16_t>(n));
    u.SetDownloads(static_cast<std::uint16_t>(2 * n));
    u.SetUploadKb(static_cast<std::uint16_t>(100 * n));
    u.SetDownloadKb(static_cast<std::uint16_t>(250 * n));
    u.SetScreenLength(24);
    // Row 6 stores 255, the largest value a byte can hold, to show an extreme age. The others run
    // from 20 in row 0 to 53 in row 11.
    u.SetAge(static_cast<std::uint8_t>(n == 6 ? 255 : 20 + 3 * n));
    u.SetExtPointer(static_cast<std::int16_t>(s.ext));
    users.push_back(u);
    ++n;
  }
  for (std::size_t p = 0; p < exts.size(); ++p) {
    UserExtRecord& e = exts[p];
    int owner = kExtOwner[p];
    // An owner of -1 marks the record whose user is gone. Each use of kUsers[owner] in this loop
    // is guarded against it, since the index would lie before the table.
    const char* name = owner < 0 ? "Gone Away" : kUsers[owner].name;
    e.SetName(name);
    // The remainders keep the text a valid date of fixed length, with months 01 to 09, days 10 to
    // 19 and years 70 to 79. Record 0 gets 01-10-70 and record 11 gets 03-11-71.
    e.SetBirthday("0" + std::to_string(1 + p % 9) + "-1" + std::to_string(p % 10) + "-7" + std::to_string(p % 10));
    std::uint16_t ea = UserExtRecord::kMailCheck | UserExtRecord::kNewFilesCheck;
    if (owner >= 0 && kUsers[owner].female) ea |= UserExtRecord::kFemale;
    e.SetExtAttributes(ea);
    e.SetFirstTime("12:00");
    e.SetFirstDate(DaysAgoText(400 + static_cast<int>(p)));
    e.SetComment(owner < 0 ? "Left the system; his main record was packed away" : "Sample user");
    e.SetDefaultProtocol('Z');
    e.SetUserPointer(static_cast<std::int16_t>(owner));
    // Gives the values 9 to 15 and then starts again, so entry 0 and entry 7 both hold 9.
    for (int c = 0; c < 10; ++c) e.SetColour(c, static_cast<std::uint8_t>(9 + c % 7));
    e.SetAlias(owner < 0 ? "" : kUsers[owner].alias);
    e.SetTotalTime(60 * static_cast<std::int32_t>(p + 1));
    e.SetFirstMenu("MAIN");
    e.SetLanguageFile("ENGLISH");
    e.SetExpirationDate("");
  }
  // The broken link: ExtPointer far outside VUSERS.BBS, UserPointer stale.
  users[kBrokenUser].SetExtPointer(999);
  // User 3 has extended record 5, so record 7 now names a user who does not point back to it.
  exts[7].SetUserPointer(3);

  WriteRecords(dir + "/USERS.BBS", users);
  WriteRecords(dir + "/VUSERS.BBS", exts);
  WriteRecords(dir + "/NAMEIDX.BBS", BuildIndex(users, exts));
  std::vector<LastReadRecord> lastRead;
  // One record for each main record, deleted users included, in the same order as USERS.BBS.
  for (int i = 0; i < static_cast<int>(users.size()); ++i) lastRead.push_back(LastReadOf(i));
  WriteRecords(dir + "/LASTREAD.BBS", lastRead);

  // Info files: one for a kept user, one for the deleted user (the packer
  // removes it with him).
  fs::create_directories(dir + "/USERINFO");
  // The file names come from UserInfoFileName, and the directory is the one WriteConfig stores as
  // the user info path.
  for (int i : {0, 1, kDeletedUser}) {
    std::string text = std::string("Info file of ") + kUsers[i].name + "\r\n";
    WriteWholeFile(dir + "/USERINFO/" + UserInfoFileName(kUsers[i].name), text.data(), text.size());
  }
  (void)paths;
}

// Packs a security level and the first flag set into the form the area records take. With flagsA
// left at 0 no flag is set.
AccessGroup Group(std::uint16_t sec, std::uint8_t flagsA = 0) {
  AccessGroup g;
  g.SetSecurity(sec);
  FlagSets f;
  f.sets[0] = flagsA;
  g.SetFlags(f);
  return g;
}

// Row i describes message area i + 1. WriteConfig and WriteAreas both read this table, which keeps
// names, kinds and access levels the same in CONFIG.BBS and BOARDS.BBS.
struct SampleArea {
  const char* name;
  const char* qwk;
  std::uint8_t kind;  // 0 local, 1 netmail, 3 echomail
  std::uint16_t readSec;
  std::uint16_t msgs;
};
const SampleArea kAreas[] = {
    {"General", "GENERAL", 0, 10, 120},
    {"Netmail", "NETMAIL", 1, 50, 12},
    {"Vantorix Echo", "VNTXECHO", 3, 20, 300},
    {"Sysop Only", "SYSOP", 0, 32000, 4},
};

// Fills the main and the extended configuration. The directories named here are made by the other
// writers: MSGBASE in WriteAreas, USERINFO in WriteUserBase, and MENUS, TEXT and NODELIST in
// WriteSystemFiles.
void WriteConfig(const std::string& dir, const Paths& paths) {
  MainConfig c;
  ExtConfig x;
  // Must stay ahead of the setters, which change only what the sample needs to differ from a new
  // system.
  ApplyNewSystemDefaults(c, x);
  c.SetCommPort(1);
  c.SetMenuPath(paths.Dir("MENUS"));
  c.SetTextPath(paths.Dir("TEXT"));
  c.SetNewUserSecurity(10);
  c.SetNewUserCredit(0);
  FlagSets nf;
  nf.Set(0, 1, true);
  c.SetNewUserFlags(nf);
  c.SetSysopName(kUsers[0].name);
  c.SetBbsName("Vantorix Sample BBS");
  c.SetHighSecurityLevel(32000);
  for (int i = 0; i < static_cast<int>(std::size(kAreas)); ++i) {
    const auto& a = kAreas[i];
    MsgAreaEntry e;
    e.SetAreaName(a.name);
    e.SetKind(a.kind);
    e.SetOptionA(a.kind == 3 ? 1 : 0);
    e.SetReadAccess(Group(a.readSec));
    e.SetWriteAccess(Group(a.readSec));
    e.SetSysopAccess(Group(32000));
    // Areas count from 1 here, while kAreas counts from 0.
    c.SetMsgArea(i + 1, e);
    c.SetAreaAddressIndex(i + 1, a.kind == 0 ? 0 : 1);
  }
  EventEntry ev;
  ev.SetStatus(1);
  ev.SetStartTime("04:00");
  ev.SetLastRunDate(DaysAgoText(1));
  c.SetEvent(0, ev);
  WriteWholeFile(dir + "/CONFIG.BBS", c.raw.data(), c.raw.size());

  x.SetMsgBasePath(paths.Dir("MSGBASE"));
  x.SetPortName("COM1");
  x.SetAreaOptionFlags(3, 1);
  // Has to agree with the two records WriteSystemFiles puts into VUSERON.BBS.
  x.SetNodeCount(2);
  // The node path is the sample directory itself, where VUSERON.BBS lies.
  x.SetNodePath(paths.Path(""));
  x.SetQwkId("VNTXBBS");
  x.SetAreaDefaultMode(2);
  x.SetNodelistPath(paths.Dir("NODELIST"));
  x.SetUserInfoPath(paths.Dir("USERINFO"));
  WriteWholeFile(dir + "/VCONFIG.BBS", x.raw.data(), x.raw.size());
}

// Writes the message area files first and then the file areas with their lists and small sample
// files. Bytes go to host paths below dir, while paths only supplies the text stored inside the
// records.
void WriteAreas(const std::string& dir, const Paths& paths) {
  // BOARDS.BBS has a record for each possible area, so those after the four sample areas are
  // written as default records.
  std::vector<BoardRecord> boards(kMsgAreaCount);
  MsgInfo info;
  std::uint16_t total = 0;
  for (int i = 0; i < static_cast<int>(std::size(kAreas)); ++i) {
    const auto& a = kAreas[i];
    BoardRecord& b = boards[i];
    b.SetAreaName(a.name);
    b.SetQwkName(a.qwk);
    b.SetKind(a.kind);
    b.SetReadAccess(Group(a.readSec));
    b.SetWriteAccess(Group(a.readSec));
    b.SetSysopAccess(Group(32000));
    b.SetKindLetter(a.kind == 0 ? 'L' : a.kind == 1 ? 'N' : 'E');
    // Echomail gets 0x03, local areas get 0x08 and netmail gets 0.
    b.SetBoardFlags(static_cast<std::uint8_t>((a.kind == 3 ? 0x03 : 0x00) | (a.kind == 0 ? 0x08 : 0)));
    b.SetAddressIndex(a.kind == 0 ? 0 : 1);
    info.SetAreaMsgs(i + 1, a.msgs);
    // The sum runs to 120 + 12 + 300 + 4 = 436. The cast is there because adding two 16-bit values
    // gives an int.
    total = static_cast<std::uint16_t>(total + a.msgs);
  }
  WriteRecords(dir + "/BOARDS.BBS", boards);
  info.SetLowMsg(1);
  // Messages are numbered from 1 without gaps in this sample, so the highest number equals the
  // total.
  info.SetHighMsg(total);
  info.SetTotalMsgs(total);
  WriteWholeFile(dir + "/MSGINFO.BBS", info.raw.data(), info.raw.size());
  fs::create_directories(dir + "/MSGBASE");
  // The same counters are stored twice, once in the sample directory and once in the message base
  // directory that VCONFIG.BBS names.
  WriteWholeFile(dir + "/MSGBASE/MSGINFO.BBS", info.raw.data(), info.raw.size());
  std::string origin = "3 Vantorix Sample BBS, Tampere (2:222/1)\r\n";
  WriteWholeFile(dir + "/ECHOORIG.CTL", origin.data(), origin.size());

  struct FileArea {
    const char* name;
    const char* sub;
    const char* listSub;  // "" in AreaPath, "*" also, else a directory of its own
    std::uint16_t sec;
    std::vector<std::pair<const char*, const char*>> files;
  };
  const FileArea fileAreas[] = {
      {"New Uploads", "FILES/UPLOADS", "", 10, {{"VNTXDOC.ZIP", "Vantorix sysop documentation"}, {"README.TXT", "Read me first"}}},
      {"Utilities", "FILES/UTILS", "*", 20, {{"PKZ204G.EXE", "Archiver for DOS"}}},
      {"CD-ROM Archive", "FILES/CDROM", "LISTS/CDROM", 50, {{"GAMES.ZIP", "Shareware games"}}},
  };
  std::vector<FileAreaRecord> recs;
  for (const auto& a : fileAreas) {
    FileAreaRecord r;
    r.SetAreaName(a.name);
    r.SetAreaPath(paths.Dir(a.sub));
    r.SetSecurity(a.sec);
    std::string listSub = a.listSub;
    // The empty text and the star are stored as they are; only a real directory name is turned
    // into a path.
    r.SetListPath(listSub.empty() || listSub == "*" ? listSub : paths.Dir(listSub));
    recs.push_back(r);
    std::string areaDir = dir + "/" + a.sub;
    // Follows the same choice on the host side. For the first two areas the list lies beside the
    // files, and for the third it goes to LISTS/CDROM.
    std::string listDir = listSub.empty() || listSub == "*" ? areaDir : dir + "/" + listSub;
    fs::create_directories(areaDir);
    fs::create_directories(listDir);
    std::string list;
    for (const auto& [file, desc] : a.files) {
      std::string padded = file;
      // A DOS name has at most 12 characters, so 13 columns leave at least one blank before the
      // description. README.TXT gets three.
      padded.resize(13, ' ');
      list += padded + desc + "\r\n";
      std::string body = std::string("sample file ") + file + "\r\n";
      WriteWholeFile(areaDir + "/" + file, body.data(), body.size());
    }
    list += " (continued description line)\r\n";
    WriteWholeFile(listDir + "/FILES.BBS", list.data(), list.size());
    // Holds the bare area name with no line end or closing zero; the test compares the whole file
    // with the stored name.
    WriteWholeFile(areaDir + "/DIR.BBS", a.name, std::char_traits<char>::length(a.name));
  }
  WriteRecords(dir + "/FLSEARCH.BBS", recs);
}

void WriteSystemFiles(const std::string& dir) {
  std::vector<LimitsRecord> limits;
  for (int level : {10, 20, 50, 100, 32000}) {
    LimitsRecord l;
    l.SetSecurity(static_cast<std::uint16_t>(level));
    // Level 10 gets 35, level 50 gets 55 and level 100 gets 80, while the top level gets a flat
    // 999.
    l.SetLimit(0, static_cast<std::uint16_t>(level >= 32000 ? 999 : 30 + level / 2));
    // The other seven limits rise by 10 each and shift with the level: level 100 leaves 3, so its
    // values are 13, 23 and on to 73.
    for (int k = 1; k <= 7; ++k) l.SetLimit(k, static_cast<std::uint16_t>(k * 10 + level % 97));
    limits.push_back(l);
  }
  WriteRecords(dir + "/LIMITS.BBS", limits);

  SysInfo s;
  s.SetTotalCalls(1234);
  s.SetLastCaller(kUsers[1].name);
  WriteWholeFile(dir + "/SYSINFO.BBS", s.raw.data(), s.raw.size());

  std::vector<NodeStatusRecord> nodes(2);
  nodes[0].SetNodeFlags(NodeStatusRecord::kWaitingForCall);
  nodes[1].SetNodeFlags(NodeStatusRecord::kUserOnline);
  // Name and location come from the same kUsers row, so the online user also exists in USERS.BBS.
  nodes[1].SetOnlineName(kUsers[1].name);
  nodes[1].SetNodeActivity(3);
  nodes[1].SetOnlineSpeed(14400);
  nodes[1].SetOnlineLocation(kUsers[1].city);
  WriteRecords(dir + "/VUSERON.BBS", nodes);

  struct Call {
    int user;
    int line;
    std::uint16_t speed;
    int daysAgo;
    const char* on;
    const char* off;
  };
  // The first number is a position in kUsers. The rows run from yesterday evening to this morning,
  // so the callers are stored in order of time.
  const Call calls[] = {
      {3, 1, 2400, 1, "21:02", "21:30"}, {2, 2, 14400, 1, "22:15", "22:40"}, {0, 1, 0, 0, "07:00", "07:20"},
      {1, 2, 9600, 0, "08:05", "08:45"}, {10, 1, 19200, 0, "09:10", "09:12"}, {11, 1, 14400, 0, "10:00", "10:31"},
  };
  std::vector<CallerRecord> callers;
  for (const auto& c : calls) {
    CallerRecord r;
    r.SetCallerName(kUsers[c.user].name);
    r.SetCallerCity(kUsers[c.user].city);
    r.SetCallerLine(static_cast<std::uint8_t>(c.line));
    r.SetCallerSpeed(c.speed);
    r.SetCallDate(DaysAgoText(c.daysAgo));
    r.SetLogonTime(c.on);
    r.SetLogoffTime(c.off);
    callers.push_back(r);
  }
  WriteRecords(dir + "/CALLERS.BBS", callers);

  // WriteConfig stores paths to these three, so they must exist even while they hold no files.
  for (const char* sub : {"MENUS", "TEXT", "NODELIST"}) fs::create_directories(dir + "/" + sub);
}

}  // namespace

// Settles the directory and the kind of stored paths first, then lets four writers fill it. They
// share only the tables above and can run in any order.
char WriteSampleSystem(const std::string& dirArg, const SampleOptions& opts) {
  fs::create_directories(dirArg);
  // Stored host paths must not depend on the current directory, so the argument is made absolute.
  // Trailing slashes go next because Paths adds its own.
  std::string dir = fs::absolute(dirArg).lexically_normal().string();
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  // The longest tail, /FILES/UPLOADS/, has 15 characters. A root of 51 characters can still be
  // stored as a host path, and one of 52 switches to drive C unless a drive was chosen.
  char drive = opts.drive;
  // The longest stored directory is a str[66]; fall back to a drive when
  // host paths would not fit.
  if (!drive && dir.size() + std::string("/FILES/UPLOADS/").size() > 66) drive = 'C';
  Paths paths(dir, drive);
  WriteUserBase(dir, paths);
  WriteConfig(dir, paths);
  WriteAreas(dir, paths);
  WriteSystemFiles(dir);
  return drive;
}

}  // namespace vntx::mksample
