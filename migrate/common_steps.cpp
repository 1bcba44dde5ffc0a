/*
 * Turns another system's user, message area and file area data into this program's records, for
 * source formats that differ mainly in where their fields lie. The converters read a file of
 * fixed-size records, take the fields at the offsets of a layout, and let a callback supply what
 * only the particular format knows. Results are collected in the Plan's file buffers and in the
 * configuration records; the code here does not write them to disk itself. AddConfigFiles turns
 * the configuration into bytes, so it belongs after ConvertMsgAreas and CopyLevelTables, which
 * still change it. Too many users end the import with a Refusal.
 */
#include "migrate/common_steps.h"

#include <algorithm>
#include <cctype>

#include "migrate/values.h"
#include "records/echoorig.h"
#include "platform/dospath.h"
#include "platform/fileio.h"

namespace vntx::migrate {

namespace {

// The sizes are compared first because std::equal reads as many characters of b as a has. The
// casts are needed because toupper is undefined for negative values, which a char above 127 can
// be.
bool SameIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::toupper(static_cast<unsigned char>(x)) == std::toupper(static_cast<unsigned char>(y));
         });
}

// Leaves a single character alone, so that the root directory "/" doesn't become empty.
std::string WithoutTrailingSeparator(std::string s) {
  while (s.size() > 1 && (s.back() == '\\' || s.back() == '/')) s.pop_back();
  return s;
}

// Colours of a new user: header, From, To, subject, text, prompt, file
// name, size, date, description.
constexpr std::uint8_t kNewUserColours[10] = {14, 11, 10, 13, 7, 10, 11, 12, 9, 7};

}  // namespace

std::string PathIn(const std::string& dir, std::string_view name) { return JoinPath(dir, name); }

std::string Quoted(const std::string& dir, std::string_view name) { return "'" + PathIn(dir, name) + "'"; }

std::string ReadingLine(const std::string& dir, std::initializer_list<std::string_view> names) {
  std::string line;
  for (std::string_view n : names) line += (line.empty() ? "Reading ... " : ", ") + Quoted(dir, n);
  return line + " ...";
}

SourceBytes ReadFixed(const std::string& dir, std::string_view name, std::size_t size) {
  return ReadSource(PathIn(dir, name), size, size);
}

void AddConfigFiles(Plan& plan, const MainConfig& cfg, const ExtConfig& ext) {
  Append(plan.Add(kConfigFile), cfg);
  Append(plan.Add(kExtConfigFile), ext);
}

// The input directory wins if the users file is there or no message base path is given. Otherwise
// the DOS path is mapped to one on the host. If that differs from the input directory only in case
// or a trailing separator, the caller's own spelling is returned.
std::string LocateUserFiles(const std::string& inputDir, const std::string& usersName, std::string_view msgBasePath) {
  if (FileExists(PathIn(inputDir, usersName)) || msgBasePath.empty()) return inputDir;
  std::string named = WithoutTrailingSeparator(std::string(msgBasePath));
  std::string host = WithoutTrailingSeparator(MapDosPath(named));
  if (SameIgnoringCase(host, inputDir)) return inputDir;
  return host;
}

AccessGroup AccessFrom(SourceView s, std::size_t levelAt, std::size_t flagsAt, bool capped) {
  AccessGroup g;
  std::uint16_t level = s.W(levelAt);
  g.SetSecurity(capped ? LevelCap(level) : level);
  // The four flag bytes follow the two bytes of the level in an access group.
  std::copy_n(s.data() + flagsAt, 4, &g.raw[2]);
  return g;
}

// Each text field takes its maximum length plus one byte, so the name at 0 is followed by the city
// at 0 + 35 + 1 = 36 and the password at 36 + 25 + 1 = 62.
UserRecord CopyCommonUserFields(SourceView src) {
  UserRecord u;
  // Name, city, password, phones, last time and date lie where ours do.
  u.SetName(src.Text(0, 35));
  u.SetCity(src.Text(36, 25));
  u.SetPassword(src.Text(62, 15));
  u.SetDataPhone(src.Text(78, 12));
  u.SetHomePhone(src.Text(91, 12));
  u.SetLastTime(src.Text(104, 5));
  u.SetLastDate(src.Text(110, 8));
  // Bytes 120 to 149 have the same layout on both sides and are copied without looking at the
  // values.
  std::copy_n(src.data() + 120, 4, &u.raw[120]);
  std::copy_n(src.data() + 124, 26, &u.raw[124]);  // credit .. screen length
  return u;
}

// Makes the extended record that goes with user i, linked by name and number. The number is stored
// in 16 signed bits, so i must not exceed 32767.
UserExtRecord FreshExtRecord(const UserRecord& user, int i) {
  UserExtRecord x;
  x.SetName(user.Name());
  x.SetUserPointer(static_cast<std::int16_t>(i));
  for (int k = 0; k < 10; ++k) x.SetColour(k, kNewUserColours[k]);
  return x;
}

UserFilesOut AddUserFiles(Plan& plan, std::size_t count) {
  UserFilesOut o;
  // The pointers returned refer to entries of plan.files. Making room for all three first keeps
  // the earlier ones valid while the later ones are added. Files added afterwards may move the
  // entries, so fill these buffers before that.
  plan.files.reserve(plan.files.size() + 3);
  o.users = &plan.Add(kUsersFile);
  o.users->reserve(count * UserRecord::kSize);
  o.exts = &plan.Add(kExtUsersFile);
  o.exts->reserve(count * UserExtRecord::kSize);
  o.index = &plan.Add(kNameIndexFile);
  o.index->reserve(count * NameIndexEntry::kSize);
  plan.users = static_cast<std::int64_t>(count);
  return o;
}

// Compares in 64 bits, so a count from a huge file can't wrap round and pass.
void CheckUserCount(std::uint64_t count, const std::string& source) {
  if (count > static_cast<std::uint64_t>(kMaxUsers))
    throw Refusal{"'" + source + "' holds " + std::to_string(count) + " users; a Vantorix user base links at most " +
                  std::to_string(kMaxUsers) + ". Nothing was written."};
}

SourceBytes ReadUserFile(const ImportDirs& dirs, std::uint64_t& count) {
  constexpr std::size_t kUserSize = 158;
  std::string path = PathIn(dirs.users, dirs.usersName);
  // One record more than the limit is enough to read, as a larger file is refused anyway. The
  // count comes from the file size and leaves out an incomplete record at the end: 400 bytes hold
  // 2 users.
  SourceBytes users = ReadSource(path, (kMaxUsers + 1) * kUserSize, 0);
  count = users.fileSize / kUserSize;
  CheckUserCount(count, path);
  return users;
}

// Spreads each source area over three places: the entry in the main configuration, a record in
// BOARDS.BBS and the list of origin lines. The first two repeat the name, kind and access rights,
// so a change to one usually has to be made to the other.
void ConvertMsgAreas(const std::string& dir, const char* source, const MsgAreaLayout& at, MainConfig& cfg,
                     Plan& plan, Progress& progress,
                     const std::function<MsgAreaOptions(SourceView area, int i)>& options) {
  progress.Step({"Writing ... 'BOARDS.BBS', 'ECHOORIG.CTL' ..."});
  SourceBytes src = ReadFixed(dir, source, kMsgAreaCount * at.recordSize);
  // Refers to a buffer inside the plan, so the options callback must not add files. ECHOORIG.CTL
  // is added only after the last record.
  auto& boards = plan.Add("BOARDS.BBS");
  std::vector<EchoOrigin> origins;
  for (int i = 0; i < kMsgAreaCount; ++i) {
    progress.Tick(i);
    SourceView a = RecordAt(src, at.recordSize, i);
    std::string name = a.Text(at.name, 40);
    NoteCut(plan, "Message area " + std::to_string(i + 1) + ": the name", name, 30);
    MsgAreaOptions o = options(a, i);
    MsgAreaEntry e;
    BoardRecord b;
    e.SetAreaName(name);
    b.SetAreaName(name);
    b.SetQwkName(name);
    e.SetKind(o.kind);
    b.SetKind(o.kind);
    e.SetMsgKind(a.B(at.msgKind));
    b.SetMsgKind(a.B(at.msgKind));
    e.SetOptionA(o.optionA);
    e.SetOptionB(o.optionB);
    b.SetOptionB(o.optionB);
    // In the source the flags come directly after the two-byte level, hence the + 2.
    AccessGroup r = AccessFrom(a, at.read, at.read + 2, at.capped);
    AccessGroup w = AccessFrom(a, at.write, at.write + 2, at.capped);
    AccessGroup s = AccessFrom(a, at.sysop, at.sysop + 2, at.capped);
    e.SetReadAccess(r);
    e.SetWriteAccess(w);
    e.SetSysopAccess(s);
    b.SetReadAccess(r);
    b.SetWriteAccess(w);
    b.SetSysopAccess(s);
    b.SetKindLetter('L');
    b.SetBoardFlags(o.boardFlags);
    b.SetAddressIndex(a.B(at.address));
    // Areas are numbered from 1 in the configuration and from 0 in the source file.
    cfg.SetMsgArea(i + 1, e);
    cfg.SetAreaAddressIndex(i + 1, a.B(at.address));
    origins.push_back({i + 1, a.Text(at.origin)});
    Append(boards, b);
  }
  std::string echo = EchoOriginText(origins);
  plan.Add("ECHOORIG.CTL").assign(echo.begin(), echo.end());
  progress.EndStep();
}

void ConvertFileAreas(const std::string& dir, const char* source, const FileAreaLayout& at, Plan& plan,
                      Progress& progress, const std::function<void(SourceView area, FileAreaRecord& out)>& rest) {
  progress.Step({ReadingLine(dir, {source}) + " Writing ... 'FLSEARCH.BBS' ..."});
  SourceBytes src = ReadFixed(dir, source, kMsgAreaCount * at.recordSize);
  auto& out = plan.Add("FLSEARCH.BBS");
  for (int i = 0; i < kMsgAreaCount; ++i) {
    progress.Tick(i);
    SourceView a = RecordAt(src, at.recordSize, i);
    std::string name = a.Text(at.name);
    // Areas without a name are left out, so a record's position in FLSEARCH.BBS need not match the
    // area's number in the source.
    if (name.empty()) continue;
    FileAreaRecord r;
    r.SetAreaName(name);
    r.SetAreaPath(a.Text(at.path));
    std::uint16_t level = a.W(at.security);
    r.SetSecurity(at.capped ? LevelCap(level) : level);
    std::copy_n(a.data() + at.flags, 4, &r.raw[143]);
    // Runs after the common fields are set, so the callback can add to them or replace them.
    rest(a, r);
    Append(out, r);
  }
  progress.EndStep();
}

// Fills four tables of limits: word(t, 0) is a table's first value and word(t, k + 1) its level k.
// The first five levels go to the main configuration, and extLevels of them to the extended one.
// For t = 1 and k = 2, word(1, 3) goes to 608 and 2992. The extended tables lie 30 bytes apart, so
// more than 15 levels would run into the next table.
void CopyLevelTables(MainConfig& cfg, ExtConfig& ext, int extLevels,
                     const std::function<std::uint16_t(int t, int k)>& word) {
  static constexpr std::size_t kFirst[4] = {598, 600, 602, 1078};
  static constexpr std::size_t kLevels[4] = {1068, 604, 614, 1080};
  static constexpr std::size_t kExtLevels[4] = {2958, 2988, 3018, 3048};
  for (int t = 0; t < 4; ++t) {
    cfg.SetU16(kFirst[t], word(t, 0));
    for (int k = 0; k < 5; ++k) cfg.SetU16(kLevels[t] + 2 * k, word(t, k + 1));
    for (int k = 0; k < extLevels; ++k) ext.SetU16(kExtLevels[t] + 2 * k, word(t, k + 1));
  }
}

// Only records the message; the text itself is cut elsewhere. The limit passed must therefore
// match the size of the field the text goes into.
void NoteCut(Plan& plan, std::string_view where, std::string_view text, std::size_t limit) {
  if (text.size() <= limit) return;
  plan.Note(std::string(where) + " \"" + std::string(text) + "\" was cut to " + std::to_string(limit) +
            " characters: \"" + std::string(text.substr(0, limit)) + "\".");
}

}  // namespace vntx::migrate
