/*
 * Describes the user fields in one table and gives access to their values by field number,
 * whichever of the two records holds them. FieldDisplay looks up the table row, picks the reader
 * by the field's kind and pads the result to the field's width. The setters store what they are
 * given and do not look at the table's limits, so range and length must be checked before they are
 * called. The case numbers in the switches have to agree with the table.
 */
#include "fields.h"

#include <array>
#include <cstdio>

#include "console/textutil.h"
#include "records/dates.h"

namespace vntx::useredit {
namespace {

using K = FieldKind;

// Row n must stand at index n - 1, because Field finds it by position and not by its number. The
// columns follow FieldDef: field 5 is on screen 1 at column 16, row 6, 5 wide, in the main record,
// a number from 0 to 32500. Values left out at the end of a row are 0. Width and maximum length
// may differ: field 25 shows 40 columns but takes 79 characters.
const std::array<FieldDef, kFieldCount> kFields = {{
    {1, 1, 16, 2, 35, false, K::kText, 0, 0, 35},
    {2, 1, 16, 3, 35, true, K::kText, 0, 0, 35},
    {3, 1, 16, 4, 25, false, K::kText, 0, 0, 25},
    {4, 1, 16, 5, 15, false, K::kPassword, 0, 0, 15},
    {5, 1, 16, 6, 5, false, K::kNumber, 0, 32500},
    {6, 1, 16, 8, 12, false, K::kText, 0, 0, 12},
    {7, 1, 44, 8, 12, false, K::kText, 0, 0, 12},
    {8, 1, 16, 10, 8, false, K::kDate},
    {9, 1, 44, 10, 5, false, K::kTime},
    {10, 1, 16, 11, 8, true, K::kDate},
    {11, 1, 44, 11, 5, true, K::kTime},
    {12, 1, 16, 12, 8, true, K::kDate},
    {13, 1, 16, 13, 8, true, K::kDate},
    {14, 1, 16, 15, 5, false, K::kNumber, 0, 64500},
    {15, 1, 44, 15, 5, false, K::kNumber, 0, 64500},
    {16, 1, 16, 16, 5, false, K::kNumber, 0, 64500},
    {17, 1, 44, 16, 5, false, K::kNumber, 0, 64500},
    {18, 1, 16, 17, 5, false, K::kNumber, 0, 64500},
    {19, 1, 44, 17, 5, false, K::kNumber, 0, 64500},
    {20, 1, 16, 18, 8, true, K::kNumber, 0, 99999999},
    {21, 1, 44, 18, 5, true, K::kNumber, 0, 65000},
    {22, 1, 16, 20, 5, false, K::kNumber, -32000, 32000},
    {23, 1, 44, 20, 5, false, K::kNumber, -32000, 32000},
    {24, 1, 16, 21, 3, true, K::kNumber, 0, 255},
    {25, 1, 16, 22, 40, true, K::kText, 0, 0, 79},
    {26, 2, 16, 5, 12, true, K::kText, 0, 0, 12},
    {27, 2, 16, 6, 8, true, K::kText, 0, 0, 8},
    {28, 2, 16, 7, 8, true, K::kText, 0, 0, 8},
    {29, 2, 16, 8, 3, false, K::kNumber, 12, 69},
    {30, 2, 16, 10, 5, false, K::kNumber, 0, 32000},
    {31, 2, 16, 11, 5, false, K::kNumber, 0, 32000},
    {32, 2, 16, 13, 5, false, K::kNumber, 0, 32000},
    {33, 2, 16, 14, 1, true, K::kChar},
    {34, 2, 16, 15, 6, true, K::kSex},
}};

}  // namespace

// no must be from 1 to 34; the index is not checked, and 0 would wrap to a huge one.
const FieldDef& Field(int no) { return kFields[static_cast<std::size_t>(no - 1)]; }

// Turns "12-31-95" into "31.12.95". The remainders hold each part to two digits, so the text fits
// the buffer.
std::string ShownDate(const std::string& stored) {
  DateParts d = ParseDateText(stored);
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d.%02d.%02d", d.day % 100, d.month % 100, d.yy % 100);
  return buf;
}

// Numbers and field 34 have no text here and give an empty string. hasExt is not looked at, so for
// a user without an extended record the caller must check it, as FieldDisplay does.
std::string FieldString(const LoadedUser& u, int no) {
  switch (no) {
    case 1: return u.main.Name();
    case 2: return u.ext.Alias();
    case 3: return u.main.City();
    case 4: return u.main.Password();
    case 6: return u.main.HomePhone();
    case 7: return u.main.DataPhone();
    case 8: return u.main.LastDate();
    case 9: return u.main.LastTime();
    case 10: return u.ext.FirstDate();
    case 11: return u.ext.FirstTime();
    case 12: return u.ext.Birthday();
    case 13: return u.ext.ExpirationDate();
    case 25: return u.ext.Comment();
    case 26: return u.ext.ViewFile();
    case 27: return u.ext.FirstMenu();
    case 28: return u.ext.LanguageFile();
    // A stored 0 means that no protocol is set and reads as an empty text, not as a string holding
    // a NUL.
    case 33: return u.ext.DefaultProtocol() ? std::string(1, static_cast<char>(u.ext.DefaultProtocol())) : "";
    default: return "";
  }
}

void SetFieldString(LoadedUser& u, int no, const std::string& v) {
  switch (no) {
    case 1:
      u.main.SetName(v);
      // The name is kept in both records, so a change has to reach both; without an extended
      // record there is no second copy to keep in step.
      if (u.hasExt) u.ext.SetName(v);
      break;
    case 2: u.ext.SetAlias(v); break;
    case 3: u.main.SetCity(v); break;
    case 4: u.main.SetPassword(v); break;
    case 6: u.main.SetHomePhone(v); break;
    case 7: u.main.SetDataPhone(v); break;
    case 8: u.main.SetLastDate(v); break;
    case 9: u.main.SetLastTime(v); break;
    case 10: u.ext.SetFirstDate(v); break;
    case 11: u.ext.SetFirstTime(v); break;
    case 12: u.ext.SetBirthday(v); break;
    case 13: u.ext.SetExpirationDate(v); break;
    case 25: u.ext.SetComment(v); break;
    case 26: u.ext.SetViewFile(v); break;
    case 27: u.ext.SetFirstMenu(v); break;
    case 28: u.ext.SetLanguageFile(v); break;
    // The reverse of the reading side: an empty text or a leading blank clears the protocol to 0,
    // and otherwise only the first character counts.
    case 33: u.ext.SetDefaultProtocol(v.empty() || v[0] == ' ' ? 0 : static_cast<std::uint8_t>(v[0])); break;
    default: break;
  }
}

// The result is 32 bits wide and signed, so that it can hold both 64500 and -32000. Fields that
// are not numbers give 0.
std::int32_t FieldNumber(const LoadedUser& u, int no) {
  switch (no) {
    case 5: return u.main.Security();
    case 14: return u.main.Uploads();
    case 15: return u.main.UploadKb();
    case 16: return u.main.Downloads();
    case 17: return u.main.DownloadKb();
    case 18: return u.main.Calls();
    case 19: return u.main.MsgsPosted();
    case 20: return u.ext.TotalTime();
    case 21: return u.ext.TimeBank();
    case 22: return u.main.TodayKb();
    case 23: return u.main.Elapsed();
    case 24: return u.ext.CallsToday();
    case 29: return u.main.ScreenLength();
    case 30: return u.main.Credit();
    case 31: return u.main.Pending();
    case 32: return u.main.HighMsgRead();
    default: return 0;
  }
}

void SetFieldNumber(LoadedUser& u, int no, std::int32_t v) {
  // Both narrowed forms are made in advance and each case takes the one its field is stored in.
  // 64500 survives only as w (as i it would be -1036), and -32000 only as i (as w it would be
  // 33536). Field 20 needs the full v, since it goes up to 99999999.
  auto w = static_cast<std::uint16_t>(v);
  auto i = static_cast<std::int16_t>(v);
  switch (no) {
    case 5: u.main.SetSecurity(w); break;
    case 14: u.main.SetUploads(w); break;
    case 15: u.main.SetUploadKb(w); break;
    case 16: u.main.SetDownloads(w); break;
    case 17: u.main.SetDownloadKb(w); break;
    case 18: u.main.SetCalls(w); break;
    case 19: u.main.SetMsgsPosted(w); break;
    case 20: u.ext.SetTotalTime(v); break;
    case 21: u.ext.SetTimeBank(w); break;
    case 22: u.main.SetTodayKb(i); break;
    case 23: u.main.SetElapsed(i); break;
    case 24: u.ext.SetCallsToday(static_cast<std::uint8_t>(v)); break;
    case 29: u.main.SetScreenLength(i); break;
    case 30: u.main.SetCredit(i); break;
    case 31: u.main.SetPending(i); break;
    case 32: u.main.SetHighMsgRead(w); break;
    default: break;
  }
}

std::string FieldDisplay(const LoadedUser& u, int no) {
  const FieldDef& f = Field(no);
  // Dashes over the whole width show that there is no stored value; u.ext would otherwise be shown
  // as if it came from the file.
  if (f.ext && !u.hasExt) return std::string(static_cast<std::size_t>(f.width), '-');
  std::string text;
  switch (f.kind) {
    // The comment can be longer than its field, so it is cut to 39 characters, which leaves the
    // last of the 40 columns blank.
    case K::kText: text = FieldString(u, no).substr(0, no == 25 ? 39 : std::string::npos); break;
    // One star for each character: the text stays hidden, its length does not.
    case K::kPassword: text = std::string(FieldString(u, no).size(), '*'); break;
    case K::kNumber: text = NumText(FieldNumber(u, no)); break;
    case K::kDate: text = ShownDate(FieldString(u, no)); break;
    case K::kTime: text = FieldString(u, no); break;
    case K::kChar: text = u.ext.DefaultProtocol() ? std::string(1, static_cast<char>(u.ext.DefaultProtocol())) : " "; break;
    // The sex is a single attribute bit, which is why field 34 is missing from the readers above.
    // Both words are six characters, the width of the field.
    case K::kSex: text = (u.ext.ExtAttributes() & UserExtRecord::kFemale) ? "Female" : " Male "; break;
  }
  return PadRight(text, ' ', f.width);
}

}  // namespace vntx::useredit
