// Every binary record family read and written back: each field is read
// from random bytes and written again, and must then read the same. Fields
// other than strings must leave the record byte-identical; a string does
// too unless its length byte was above the field (it then reads as the
// field's length and is written so).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iterator>

#include "records/areas.h"
#include "records/config.h"
#include "records/nodes.h"
#include "records/sysfiles.h"
#include "records/userbase.h"

namespace {

using namespace vntx;

// Stops the run with abort, which a fuzzer reports as a crash and which, unlike assert, stays
// active when NDEBUG is defined. The do-while makes the macro a single statement, so it can stand
// under the unbraced if in RoundTrip.
#define VNTX_FUZZ_CHECK(cond) \
  do {                        \
    if (!(cond)) std::abort(); \
  } while (0)

// Writes the value read from r into a copy and requires the copy to give the same value back. With
// exact set the whole raw image must match too, so a setter that changes a neighbouring field or
// the leftover bytes behind a short string stops the run. Getter and setter come as member
// pointers, so a new field needs just one line in its family's function.
template <class Rec, class Get, class Set>
void RoundTrip(const Rec& r, Get get, Set set, bool exact) {
  Rec w = r;
  const auto v = (r.*get)();
  (w.*set)(v);
  VNTX_FUZZ_CHECK((w.*get)() == v);
  // A Name with length byte 3 uses bytes 1 to 3, and the random bytes 4 to 35 must survive SetName
  // for this to hold. With length byte 200 the name is written back with length 35, byte 0
  // differs, and the caller therefore passes exact as false.
  if (exact) VNTX_FUZZ_CHECK(w.raw == r.raw);
}

// Builds a record from the front of the input, so input of any length is usable: a short one fills
// just the leading bytes and leaves the others as Rec's construction left them, and surplus bytes
// are ignored.
template <class Rec>
Rec Take(const std::uint8_t* data, std::size_t size) {
  Rec r;
  // The smaller of the two sizes keeps memcpy inside both the input and raw.
  const std::size_t n = size < Rec::kSize ? size : Rec::kSize;
  std::memcpy(r.raw.data(), data, n);
  data += n;
  size -= n;
  return r;
}

// The raw[] index in each string line is the field's length byte, and the characters follow it:
// Name starts at 0 and holds 35, so City's length byte is at 0 + 1 + 35 = 36 and Password's at 36
// + 1 + 25 = 62. The bound must equal the field's capacity. Set too high, it reports a clamped
// length as a broken round trip; set too low, it skips the byte comparison for lengths that fit.
void FuzzUserRecord(const std::uint8_t* data, std::size_t size) {
  const auto r = Take<UserRecord>(data, size);
  RoundTrip(r, &UserRecord::Name, &UserRecord::SetName, r.raw[0] <= 35);
  RoundTrip(r, &UserRecord::City, &UserRecord::SetCity, r.raw[36] <= 25);
  RoundTrip(r, &UserRecord::Password, &UserRecord::SetPassword, r.raw[62] <= 15);
  RoundTrip(r, &UserRecord::DataPhone, &UserRecord::SetDataPhone, r.raw[78] <= 12);
  RoundTrip(r, &UserRecord::HomePhone, &UserRecord::SetHomePhone, r.raw[91] <= 12);
  RoundTrip(r, &UserRecord::LastTime, &UserRecord::SetLastTime, r.raw[104] <= 5);
  RoundTrip(r, &UserRecord::LastDate, &UserRecord::SetLastDate, r.raw[110] <= 8);
  // Fields without a length byte pass true: any bit pattern, even one the program has no meaning
  // for, must come back unchanged. An accessor pair that masked or normalised bits would fail
  // here.
  RoundTrip(r, &UserRecord::Attributes, &UserRecord::SetAttributes, true);
  RoundTrip(r, &UserRecord::Flags, &UserRecord::SetFlags, true);
  RoundTrip(r, &UserRecord::Credit, &UserRecord::SetCredit, true);
  RoundTrip(r, &UserRecord::Pending, &UserRecord::SetPending, true);
  RoundTrip(r, &UserRecord::MsgsPosted, &UserRecord::SetMsgsPosted, true);
  RoundTrip(r, &UserRecord::HighMsgRead, &UserRecord::SetHighMsgRead, true);
  RoundTrip(r, &UserRecord::Security, &UserRecord::SetSecurity, true);
  RoundTrip(r, &UserRecord::Calls, &UserRecord::SetCalls, true);
  RoundTrip(r, &UserRecord::Uploads, &UserRecord::SetUploads, true);
  RoundTrip(r, &UserRecord::Downloads, &UserRecord::SetDownloads, true);
  RoundTrip(r, &UserRecord::UploadKb, &UserRecord::SetUploadKb, true);
  RoundTrip(r, &UserRecord::DownloadKb, &UserRecord::SetDownloadKb, true);
  RoundTrip(r, &UserRecord::TodayKb, &UserRecord::SetTodayKb, true);
  RoundTrip(r, &UserRecord::Elapsed, &UserRecord::SetElapsed, true);
  RoundTrip(r, &UserRecord::ScreenLength, &UserRecord::SetScreenLength, true);
  RoundTrip(r, &UserRecord::Age, &UserRecord::SetAge, true);
  RoundTrip(r, &UserRecord::ExtPointer, &UserRecord::SetExtPointer, true);
}

// The strings listed here do not all adjoin, so an index cannot always be worked out from the
// string before it: Comment ends at 91 + 79 = 170, while Alias has its length byte at 185.
void FuzzUserExtRecord(const std::uint8_t* data, std::size_t size) {
  const auto r = Take<UserExtRecord>(data, size);
  RoundTrip(r, &UserExtRecord::Name, &UserExtRecord::SetName, r.raw[0] <= 35);
  RoundTrip(r, &UserExtRecord::Birthday, &UserExtRecord::SetBirthday, r.raw[36] <= 8);
  RoundTrip(r, &UserExtRecord::ExtAttributes, &UserExtRecord::SetExtAttributes, true);
  RoundTrip(r, &UserExtRecord::FlagsCopy, &UserExtRecord::SetFlagsCopy, true);
  RoundTrip(r, &UserExtRecord::FirstTime, &UserExtRecord::SetFirstTime, r.raw[51] <= 5);
  RoundTrip(r, &UserExtRecord::FirstDate, &UserExtRecord::SetFirstDate, r.raw[57] <= 8);
  RoundTrip(r, &UserExtRecord::Comment, &UserExtRecord::SetComment, r.raw[91] <= 79);
  RoundTrip(r, &UserExtRecord::DefaultProtocol, &UserExtRecord::SetDefaultProtocol, true);
  RoundTrip(r, &UserExtRecord::UserPointer, &UserExtRecord::SetUserPointer, true);
  RoundTrip(r, &UserExtRecord::Alias, &UserExtRecord::SetAlias, r.raw[185] <= 35);
  RoundTrip(r, &UserExtRecord::TotalTime, &UserExtRecord::SetTotalTime, true);
  RoundTrip(r, &UserExtRecord::ViewFile, &UserExtRecord::SetViewFile, r.raw[225] <= 12);
  RoundTrip(r, &UserExtRecord::FirstMenu, &UserExtRecord::SetFirstMenu, r.raw[238] <= 8);
  RoundTrip(r, &UserExtRecord::TimeBank, &UserExtRecord::SetTimeBank, true);
  RoundTrip(r, &UserExtRecord::CallsToday, &UserExtRecord::SetCallsToday, true);
  RoundTrip(r, &UserExtRecord::LanguageFile, &UserExtRecord::SetLanguageFile, r.raw[250] <= 8);
  RoundTrip(r, &UserExtRecord::ExpirationDate, &UserExtRecord::SetExpirationDate, r.raw[259] <= 8);
}

// Both keys are compared exactly whatever they hold, so neither setter may adjust a key or disturb
// the other one.
void FuzzNameIndexEntry(const std::uint8_t* data, std::size_t size) {
  const auto r = Take<NameIndexEntry>(data, size);
  RoundTrip(r, &NameIndexEntry::NameKey, &NameIndexEntry::SetNameKey, true);
  RoundTrip(r, &NameIndexEntry::AliasKey, &NameIndexEntry::SetAliasKey, true);
}

void FuzzAccessGroup(const std::uint8_t* data, std::size_t size) {
  const auto r = Take<AccessGroup>(data, size);
  RoundTrip(r, &AccessGroup::Security, &AccessGroup::SetSecurity, true);
  RoundTrip(r, &AccessGroup::Flags, &AccessGroup::SetFlags, true);
}

// StartTime takes bytes 1 to 6 and LastRunDate 10 to 18. Bytes 7 to 9 belong to neither string,
// yet the raw comparison covers them as well.
void FuzzEventEntry(const std::uint8_t* data, std::size_t size) {
  const auto r = Take<EventEntry>(data, size);
  RoundTrip(r, &EventEntry::Status, &EventEntry::SetStatus, true);
  RoundTrip(r, &EventEntry::StartTime, &EventEntry::SetStartTime, r.raw[1] <= 5);
  RoundTrip(r, &EventEntry::LastRunDate, &EventEntry::SetLastRunDate, r.raw[10] <= 8);
}

void FuzzMsgAreaEntry(const std::uint8_t* data, std::size_t size) {
  const auto r = Take<MsgAreaEntry>(data, size);
  RoundTrip(r, &MsgAreaEntry::AreaName, &MsgAreaEntry::SetAreaName, r.raw[0] <= 16);
  RoundTrip(r, &MsgAreaEntry::Kind, &MsgAreaEntry::SetKind, true);
  RoundTrip(r, &MsgAreaEntry::MsgKind, &MsgAreaEntry::SetMsgKind, true);
  RoundTrip(r, &MsgAreaEntry::OptionA, &MsgAreaEntry::SetOptionA, true);
  RoundTrip(r, &MsgAreaEntry::OptionB, &MsgAreaEntry::SetOptionB, true);
}

void FuzzMainConfig(const std::uint8_t* data, std::size_t size) {
  const auto r = Take<MainConfig>(data, size);
  MainConfig w = r;
  // Message areas count from 1 and events from 0, hence the different loop bounds. All writes
  // gather in one copy, and each entry receives what r already holds in that place, so a getter
  // and setter that disagree about an entry's position leave w different from r.
  for (int n = 1; n <= kMsgAreaCount; ++n) {
    w.SetMsgArea(n, r.MsgArea(n));
    w.SetAreaAddressIndex(n, r.AreaAddressIndex(n));
  }
  for (int i = 0; i < MainConfig::kEventCount; ++i) w.SetEvent(i, r.Event(i));
  // No length condition is needed here: the entries move as whole values, so even an overlong
  // length byte inside one has to come through unchanged.
  VNTX_FUZZ_CHECK(w.raw == r.raw);
  RoundTrip(r, &MainConfig::CommPort, &MainConfig::SetCommPort, true);
  RoundTrip(r, &MainConfig::MenuPath, &MainConfig::SetMenuPath, r.raw[355] <= 66);
  RoundTrip(r, &MainConfig::TextPath, &MainConfig::SetTextPath, r.raw[422] <= 66);
  RoundTrip(r, &MainConfig::NewUserSecurity, &MainConfig::SetNewUserSecurity, true);
  RoundTrip(r, &MainConfig::NewUserCredit, &MainConfig::SetNewUserCredit, true);
  RoundTrip(r, &MainConfig::NewUserFlags, &MainConfig::SetNewUserFlags, true);
  RoundTrip(r, &MainConfig::SysopName, &MainConfig::SetSysopName, r.raw[766] <= 35);
  RoundTrip(r, &MainConfig::BbsName, &MainConfig::SetBbsName, r.raw[1291] <= 40);
  RoundTrip(r, &MainConfig::HighSecurityLevel, &MainConfig::SetHighSecurityLevel, true);
}

// This record is long, and an input must be long to reach its end: filling EditorPassword, whose
// last byte is 2699 + 15 = 2714, takes 2715 record bytes plus the byte that chooses the family,
// 2716 in all.
void FuzzExtConfig(const std::uint8_t* data, std::size_t size) {
  const auto r = Take<ExtConfig>(data, size);
  RoundTrip(r, &ExtConfig::MsgBasePath, &ExtConfig::SetMsgBasePath, r.raw[67] <= 66);
  RoundTrip(r, &ExtConfig::PortName, &ExtConfig::SetPortName, r.raw[201] <= 12);
  RoundTrip(r, &ExtConfig::AgeLineOff, &ExtConfig::SetAgeLineOff, true);
  RoundTrip(r, &ExtConfig::NodeCount, &ExtConfig::SetNodeCount, true);
  RoundTrip(r, &ExtConfig::NodePath, &ExtConfig::SetNodePath, r.raw[1848] <= 79);
  RoundTrip(r, &ExtConfig::QwkId, &ExtConfig::SetQwkId, r.raw[2038] <= 6);
  RoundTrip(r, &ExtConfig::AreaDefaultMode, &ExtConfig::SetAreaDefaultMode, true);
  RoundTrip(r, &ExtConfig::NodelistPath, &ExtConfig::SetNodelistPath, r.raw[2547] <= 72);
  RoundTrip(r, &ExtConfig::UserInfoPath, &ExtConfig::SetUserInfoPath, r.raw[2629] <= 66);
  RoundTrip(r, &ExtConfig::BoardsInCurrentDir, &ExtConfig::SetBoardsInCurrentDir, true);
  RoundTrip(r, &ExtConfig::EditorPassword, &ExtConfig::SetEditorPassword, r.raw[2699] <= 15);
}

// QwkName's length byte at 31 directly follows AreaName (0 + 1 + 30), so a SetAreaName that wrote
// one character too many would change it and fail the raw comparison.
void FuzzBoardRecord(const std::uint8_t* data, std::size_t size) {
  const auto r = Take<BoardRecord>(data, size);
  RoundTrip(r, &BoardRecord::AreaName, &BoardRecord::SetAreaName, r.raw[0] <= 30);
  RoundTrip(r, &BoardRecord::QwkName, &BoardRecord::SetQwkName, r.raw[31] <= 12);
  RoundTrip(r, &BoardRecord::Kind, &BoardRecord::SetKind, true);
  RoundTrip(r, &BoardRecord::MsgKind, &BoardRecord::SetMsgKind, true);
  RoundTrip(r, &BoardRecord::OptionB, &BoardRecord::SetOptionB, true);
  RoundTrip(r, &BoardRecord::KindLetter, &BoardRecord::SetKindLetter, true);
  RoundTrip(r, &BoardRecord::BoardFlags, &BoardRecord::SetBoardFlags, true);
  RoundTrip(r, &BoardRecord::AddressIndex, &BoardRecord::SetAddressIndex, true);
}

// With no strings in the list, each input gets the full byte comparison for all three counters.
void FuzzMsgInfo(const std::uint8_t* data, std::size_t size) {
  const auto r = Take<MsgInfo>(data, size);
  RoundTrip(r, &MsgInfo::LowMsg, &MsgInfo::SetLowMsg, true);
  RoundTrip(r, &MsgInfo::HighMsg, &MsgInfo::SetHighMsg, true);
  RoundTrip(r, &MsgInfo::TotalMsgs, &MsgInfo::SetTotalMsgs, true);
}

// The capacities 60 and 79 are also the limits by which flsearch_ctl_fuzz.cpp skips entries that
// do not fit this record, so a change to either field has to be made in both places.
void FuzzFileAreaRecord(const std::uint8_t* data, std::size_t size) {
  const auto r = Take<FileAreaRecord>(data, size);
  RoundTrip(r, &FileAreaRecord::AreaName, &FileAreaRecord::SetAreaName, r.raw[0] <= 60);
  RoundTrip(r, &FileAreaRecord::AreaPath, &FileAreaRecord::SetAreaPath, r.raw[61] <= 79);
  RoundTrip(r, &FileAreaRecord::Security, &FileAreaRecord::SetSecurity, true);
  RoundTrip(r, &FileAreaRecord::Flags, &FileAreaRecord::SetFlags, true);
  RoundTrip(r, &FileAreaRecord::Options, &FileAreaRecord::SetOptions, true);
  RoundTrip(r, &FileAreaRecord::Setting, &FileAreaRecord::SetSetting, true);
  RoundTrip(r, &FileAreaRecord::ListPath, &FileAreaRecord::SetListPath, r.raw[155] <= 67);
}

// OnlineName ends at byte 35 and OnlineLocation starts at 40; the raw comparison also guards the
// four bytes between them.
void FuzzNodeStatusRecord(const std::uint8_t* data, std::size_t size) {
  const auto r = Take<NodeStatusRecord>(data, size);
  RoundTrip(r, &NodeStatusRecord::OnlineName, &NodeStatusRecord::SetOnlineName, r.raw[0] <= 35);
  RoundTrip(r, &NodeStatusRecord::NodeFlags, &NodeStatusRecord::SetNodeFlags, true);
  RoundTrip(r, &NodeStatusRecord::NodeActivity, &NodeStatusRecord::SetNodeActivity, true);
  RoundTrip(r, &NodeStatusRecord::OnlineSpeed, &NodeStatusRecord::SetOnlineSpeed, true);
  RoundTrip(r, &NodeStatusRecord::OnlineLocation, &NodeStatusRecord::SetOnlineLocation, r.raw[40] <= 25);
  RoundTrip(r, &NodeStatusRecord::ChatNumber, &NodeStatusRecord::SetChatNumber, true);
}

// The date and the two times adjoin: 102 + 1 + 8 = 111 and 111 + 1 + 5 = 117. A wrong capacity in
// one setter would therefore show in the next field's length byte.
void FuzzCallerRecord(const std::uint8_t* data, std::size_t size) {
  const auto r = Take<CallerRecord>(data, size);
  RoundTrip(r, &CallerRecord::CallerName, &CallerRecord::SetCallerName, r.raw[0] <= 71);
  RoundTrip(r, &CallerRecord::CallerCity, &CallerRecord::SetCallerCity, r.raw[72] <= 25);
  RoundTrip(r, &CallerRecord::CallerLine, &CallerRecord::SetCallerLine, true);
  RoundTrip(r, &CallerRecord::CallerSpeed, &CallerRecord::SetCallerSpeed, true);
  RoundTrip(r, &CallerRecord::CallDate, &CallerRecord::SetCallDate, r.raw[102] <= 8);
  RoundTrip(r, &CallerRecord::LogonTime, &CallerRecord::SetLogonTime, r.raw[111] <= 5);
  RoundTrip(r, &CallerRecord::LogoffTime, &CallerRecord::SetLogoffTime, r.raw[117] <= 5);
}

// Just Security is set here, but Take fills the whole record, so the comparison also proves that
// SetSecurity leaves the other bytes alone. limits_ctl_fuzz.cpp compares whole records after a
// trip through their text form.
void FuzzLimitsRecord(const std::uint8_t* data, std::size_t size) {
  const auto r = Take<LimitsRecord>(data, size);
  RoundTrip(r, &LimitsRecord::Security, &LimitsRecord::SetSecurity, true);
}

// The strings are packed closely, which lets the indexes be checked by adding: 22 + 1 + 127 = 150,
// 150 + 1 + 127 = 278, 278 + 1 + 66 = 345 and 345 + 1 + 66 = 412. Text2 ends at 433 + 20 = 453,
// which leaves the single byte 454 before Text3 at 455.
void FuzzProtocolRecord(const std::uint8_t* data, std::size_t size) {
  const auto r = Take<ProtocolRecord>(data, size);
  RoundTrip(r, &ProtocolRecord::ProtocolName, &ProtocolRecord::SetProtocolName, r.raw[0] <= 15);
  RoundTrip(r, &ProtocolRecord::Key, &ProtocolRecord::SetKey, true);
  RoundTrip(r, &ProtocolRecord::Setting17, &ProtocolRecord::SetSetting17, true);
  RoundTrip(r, &ProtocolRecord::Setting18, &ProtocolRecord::SetSetting18, true);
  RoundTrip(r, &ProtocolRecord::Setting19, &ProtocolRecord::SetSetting19, true);
  RoundTrip(r, &ProtocolRecord::Setting20, &ProtocolRecord::SetSetting20, true);
  RoundTrip(r, &ProtocolRecord::Options, &ProtocolRecord::SetOptions, true);
  RoundTrip(r, &ProtocolRecord::Command1, &ProtocolRecord::SetCommand1, r.raw[22] <= 127);
  RoundTrip(r, &ProtocolRecord::Command2, &ProtocolRecord::SetCommand2, r.raw[150] <= 127);
  RoundTrip(r, &ProtocolRecord::Command3, &ProtocolRecord::SetCommand3, r.raw[278] <= 66);
  RoundTrip(r, &ProtocolRecord::Command4, &ProtocolRecord::SetCommand4, r.raw[345] <= 66);
  RoundTrip(r, &ProtocolRecord::Text1, &ProtocolRecord::SetText1, r.raw[412] <= 20);
  RoundTrip(r, &ProtocolRecord::Text2, &ProtocolRecord::SetText2, r.raw[433] <= 20);
  RoundTrip(r, &ProtocolRecord::Setting454, &ProtocolRecord::SetSetting454, true);
  RoundTrip(r, &ProtocolRecord::Text3, &ProtocolRecord::SetText3, r.raw[455] <= 60);
  RoundTrip(r, &ProtocolRecord::Text4, &ProtocolRecord::SetText4, r.raw[516] <= 60);
}

// LastCaller's length byte is at 4, behind the record's first four bytes, and its characters end
// at 4 + 35 = 39.
void FuzzSysInfo(const std::uint8_t* data, std::size_t size) {
  const auto r = Take<SysInfo>(data, size);
  RoundTrip(r, &SysInfo::TotalCalls, &SysInfo::SetTotalCalls, true);
  RoundTrip(r, &SysInfo::LastCaller, &SysInfo::SetLastCaller, r.raw[4] <= 35);
}

}  // namespace

// Each run tests one family: its function builds a record with Take and passes it to RoundTrip
// field by field. Nothing is kept between runs, so a failing input reproduces by itself.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The first byte chooses the record family, the rest are its bytes.
  if (size == 0) return 0;
  using Fuzzer = void (*)(const std::uint8_t*, std::size_t);
  // The position in this table is part of the input format. Reordering or inserting entries makes
  // saved inputs exercise another family; appending keeps first bytes 0 to 15 as they are but
  // changes the remainder for larger ones.
  static constexpr Fuzzer kFamilies[] = {
      FuzzUserRecord,
      FuzzUserExtRecord,
      FuzzNameIndexEntry,
      FuzzAccessGroup,
      FuzzEventEntry,
      FuzzMsgAreaEntry,
      FuzzMainConfig,
      FuzzExtConfig,
      FuzzBoardRecord,
      FuzzMsgInfo,
      FuzzFileAreaRecord,
      FuzzNodeStatusRecord,
      FuzzCallerRecord,
      FuzzLimitsRecord,
      FuzzProtocolRecord,
      FuzzSysInfo,
  };
  // With 16 entries a first byte of 22 gives 22 % 16 = 6, FuzzMainConfig. The size check above
  // makes size - 1 at least 0; an input of one byte still runs its family, on a record that
  // receives no input bytes.
  kFamilies[data[0] % std::size(kFamilies)](data + 1, size - 1);
  return 0;
}
