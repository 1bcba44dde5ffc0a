#include "migrate/common_steps.h"

#include <algorithm>
#include <cctype>

#include "migrate/values.h"
#include "platform/dospath.h"
#include "platform/fileio.h"

namespace vntx::migrate {

namespace {

bool SameIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::toupper(static_cast<unsigned char>(x)) == std::toupper(static_cast<unsigned char>(y));
         });
}

std::string WithoutTrailingSeparator(std::string s) {
  while (s.size() > 1 && (s.back() == '\\' || s.back() == '/')) s.pop_back();
  return s;
}

// Colours of a new user: header, From, To, subject, text, prompt, file
// name, size, date, description.
constexpr std::uint8_t kNewUserColours[10] = {14, 11, 10, 13, 7, 10, 11, 12, 9, 7};

}  // namespace

std::string PathIn(const std::string& dir, std::string_view name) { return JoinPath(dir, name); }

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
  std::copy_n(s.data() + flagsAt, 4, &g.raw[2]);
  return g;
}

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
  std::copy_n(src.data() + 120, 4, &u.raw[120]);
  std::copy_n(src.data() + 124, 26, &u.raw[124]);  // credit .. screen length
  return u;
}

UserExtRecord FreshExtRecord(const UserRecord& user, int i) {
  UserExtRecord x;
  x.SetName(user.Name());
  x.SetUserPointer(static_cast<std::int16_t>(i));
  for (int k = 0; k < 10; ++k) x.SetColour(k, kNewUserColours[k]);
  return x;
}

UserFilesOut AddUserFiles(Plan& plan, std::size_t count) {
  UserFilesOut o;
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

void CheckUserCount(std::uint64_t count, const std::string& source) {
  if (count > static_cast<std::uint64_t>(kMaxUsers))
    throw Refusal{"'" + source + "' holds " + std::to_string(count) + " users; a Vantorix user base links at most " +
                  std::to_string(kMaxUsers) + ". Nothing was written."};
}

void NoteCut(Plan& plan, std::string_view where, std::string_view text, std::size_t limit) {
  if (text.size() <= limit) return;
  plan.Note(std::string(where) + " \"" + std::string(text) + "\" was cut to " + std::to_string(limit) +
            " characters: \"" + std::string(text.substr(0, limit)) + "\".");
}

}  // namespace vntx::migrate
