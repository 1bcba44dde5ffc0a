#include "migrate/maximus.h"

#include <array>
#include <cctype>
#include <cstdio>
#include <cstdlib>

#include "migrate/common_steps.h"
#include "migrate/layouts.h"
#include "migrate/values.h"

namespace vntx::migrate {

namespace {

using namespace max;

// Maximus levels run from the twit class (negative) upwards; ours from 0.
constexpr std::int32_t kLevelFactor = 10;

std::uint16_t Security(SourceView r) {
  std::int32_t level = static_cast<std::int16_t>(r.W(kPriv)) * kLevelFactor;
  if (level < 0) return 0;  // locked out, as on the old system
  return level > 0xFFFF ? 0xFFFF : static_cast<std::uint16_t>(level);
}

int MonthOf(std::string_view name) {
  static constexpr const char* kMonths[] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                            "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
  std::string up;
  for (char ch : name) up += static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  for (int m = 0; m < 12; ++m)
    if (up == kMonths[m]) return m + 1;
  return 0;
}

// "dd Mon yy hh:mm:ss": date "mm-dd-yy" and time "hh:mm". A four-digit
// year keeps its last two digits, as every date text does.
void LastCall(const std::string& text, std::string& date, std::string& time) {
  if (text.empty()) return;
  std::size_t a = text.find(' ');
  std::size_t b = a == std::string::npos ? a : text.find(' ', a + 1);
  std::size_t c = b == std::string::npos ? b : text.find(' ', b + 1);
  std::string day = text.substr(0, a);
  std::string month = a == std::string::npos ? "" : text.substr(a + 1, b - a - 1);
  std::string year = b == std::string::npos ? "" : text.substr(b + 1, c == std::string::npos ? c : c - b - 1);
  std::string clock = c == std::string::npos ? "" : text.substr(c + 1);
  if (year.size() > 2) year = year.substr(year.size() - 2);
  char buf[64];
  std::snprintf(buf, sizeof buf, "%02d-%02d-%2s", MonthOf(month) % 100, std::atoi(day.c_str()) % 100, year.c_str());
  date = buf;
  time = clock.substr(0, 5);
}

}  // namespace

std::size_t MaximusRecordLength(const SourceBytes& file, const std::string& path) {
  std::uint8_t units = file.bytes[kRecordLength];
  if (units == 0) return kBaseSize;
  std::size_t len = 20u * units;
  if (len < kBaseSize)
    throw Refusal{"'" + path + "' is no Maximus user file: its first record claims a length of " +
                  std::to_string(len) + " bytes."};
  return len;
}

ConvertedUser ConvertMaximusUser(SourceView r, std::size_t len, int c) {
  const bool v2 = len >= kV2Size;
  ConvertedUser out;
  UserRecord& u = out.user;
  u.SetName(r.ZText(kName, kNameLen));
  u.SetCity(r.ZText(kCity, kCityLen));
  u.SetHomePhone(r.ZText(kPhone, kPhoneLen));
  u.SetPassword(r.ZText(kPassword, kPasswordLen));
  u.SetCalls(r.W(kCalls));
  u.SetSecurity(Security(r));
  std::string date, time;
  if (v2) {
    date = DosDateText(r.W(kV2LastCall));
    time = date.empty() ? "" : DosTimeText(r.W(kV2LastCall + 2));
    u.SetUploadKb(CapWord(r.D(kV2UploadKb)));
    u.SetDownloadKb(CapWord(r.D(kV2DownloadKb)));
  } else {
    LastCall(r.ZText(kLastCall, kLastCallLen), date, time);
    u.SetUploadKb(r.W(kUploadKb));
    u.SetDownloadKb(r.W(kDownloadKb));
  }
  u.SetLastDate(date);
  u.SetLastTime(time);
  u.SetScreenLength(static_cast<std::int16_t>(r.B(kScreenLen)));
  u.SetCredit(static_cast<std::int16_t>(r.W(kCredit)));
  u.SetPending(static_cast<std::int16_t>(r.W(kPending)));
  std::uint8_t bits = r.B(kBits);
  bool ansi = v2 ? r.B(kVideo) == kVideoAnsi : (bits & 0x20) != 0;
  std::uint16_t del = r.W(kDelFlags);
  u.SetAttributes(static_cast<std::uint8_t>(((bits >> 4) & 1) << 2 | (ansi ? 1 : 0) << 3 | ((bits >> 7) & 1) << 1 |
                                            ((bits & 0x08) ? 0 : 1) << 6 | (del & 1) |
                                            ((del >> 1) & 1) << 4));
  u.SetExtPointer(static_cast<std::int16_t>(c));

  UserExtRecord& x = out.ext;
  x.SetName(u.Name());
  x.SetAlias(r.ZText(kAlias, kAliasLen));
  x.SetFirstDate(date);
  x.SetFirstTime(time);
  x.SetExtAttributes(UserExtRecord::kMailCheck);
  x.SetUserPointer(static_cast<std::int16_t>(c));
  return out;
}

void ConvertMaximus(const std::string& path, Plan& plan, Progress& progress,
                    const std::function<void(int, const std::string&)>& shown) {
  // Records up to 20 x 255 bytes, 32768 of them at most before refusing.
  constexpr std::size_t kMaxRecord = 20 * 255;
  SourceBytes file = ReadSource(path, (kMaxUsers + 1) * kMaxRecord, kV2Size);
  std::size_t len = MaximusRecordLength(file, path);
  std::uint64_t count = file.fileSize / len;
  CheckUserCount(count, path);
  UserFilesOut out = AddUserFiles(plan, count);
  for (std::size_t c = 0; c < count; ++c) {
    progress.Tick(static_cast<std::int64_t>(c));
    SourceView r(file.bytes.data() + c * len);
    ConvertedUser cu = ConvertMaximusUser(r, len, static_cast<int>(c));
    if (shown) shown(static_cast<int>(c) + 1, cu.user.Name());
    out.Add(cu.user, cu.ext);
  }
}

}  // namespace vntx::migrate
