// CONFIG.BBS (MainConfig) and VCONFIG.BBS (ExtConfig), one record each.
#pragma once

#include <optional>
#include <string>

#include "records/bytes.h"

namespace vntx {

inline constexpr const char* kConfigFile = "CONFIG.BBS";
inline constexpr const char* kExtConfigFile = "VCONFIG.BBS";
inline constexpr int kMsgAreaCount = 200;

// Word security level and four flag-set bytes, 6 bytes.
struct AccessGroup : RecordBytes<6> {
  VNTX_FIELD_U16(Security, 0)
  VNTX_FIELD_FLAGS(Flags, 2)
};

// One event of the event table, 19 bytes.
struct EventEntry : RecordBytes<19> {
  VNTX_FIELD_U8(Status, 0)
  VNTX_FIELD_STR(StartTime, 1, 5)
  VNTX_FIELD_STR(LastRunDate, 10, 8)
};

// One message area of CONFIG.BBS, 39 bytes.
struct MsgAreaEntry : RecordBytes<39> {
  VNTX_FIELD_STR(AreaName, 0, 16)
  VNTX_FIELD_U8(Kind, 17)
  VNTX_FIELD_U8(MsgKind, 18)
  VNTX_FIELD_U8(OptionA, 19)
  VNTX_FIELD_U8(OptionB, 20)
  AccessGroup ReadAccess() const { return Part<AccessGroup>(21); }
  AccessGroup WriteAccess() const { return Part<AccessGroup>(27); }
  AccessGroup SysopAccess() const { return Part<AccessGroup>(33); }
  void SetReadAccess(const AccessGroup& g) { SetPart(21, g); }
  void SetWriteAccess(const AccessGroup& g) { SetPart(27, g); }
  void SetSysopAccess(const AccessGroup& g) { SetPart(33, g); }
  bool InUse() const { return U8(0) != 0; }
};

// CONFIG.BBS, 9711 bytes.
struct MainConfig : RecordBytes<9711> {
  VNTX_FIELD_U16(CommPort, 0)
  VNTX_FIELD_STR(MenuPath, 355, 66)
  VNTX_FIELD_STR(TextPath, 422, 66)
  VNTX_FIELD_U16(NewUserSecurity, 626)
  VNTX_FIELD_I16(NewUserCredit, 628)
  VNTX_FIELD_FLAGS(NewUserFlags, 630)
  VNTX_FIELD_STR(SysopName, 766, 35)
  VNTX_FIELD_STR(BbsName, 1291, 40)
  VNTX_FIELD_U16(HighSecurityLevel, 1338)

  static constexpr std::size_t kAreaAddressIndexOffset = 1090;
  static constexpr std::size_t kEventsOffset = 1341;
  static constexpr int kEventCount = 30;
  static constexpr std::size_t kMsgAreasOffset = 1911;

  // Area n is 1..200.
  std::uint8_t AreaAddressIndex(int n) const { return raw[kAreaAddressIndexOffset + n - 1]; }
  void SetAreaAddressIndex(int n, std::uint8_t v) { raw[kAreaAddressIndexOffset + n - 1] = v; }
  MsgAreaEntry MsgArea(int n) const { return Part<MsgAreaEntry>(MsgAreaOffset(n)); }
  void SetMsgArea(int n, const MsgAreaEntry& e) { SetPart(MsgAreaOffset(n), e); }
  // Event i is 0..29.
  EventEntry Event(int i) const { return Part<EventEntry>(kEventsOffset + i * EventEntry::kSize); }
  void SetEvent(int i, const EventEntry& e) { SetPart(kEventsOffset + i * EventEntry::kSize, e); }

 private:
  static std::size_t MsgAreaOffset(int n) { return kMsgAreasOffset + (n - 1) * MsgAreaEntry::kSize; }
};

// VCONFIG.BBS, 5788 bytes.
struct ExtConfig : RecordBytes<5788> {
  VNTX_FIELD_STR(MsgBasePath, 67, 66)
  VNTX_FIELD_STR(PortName, 201, 12)
  VNTX_FIELD_U8(AgeLineOff, 1744)
  VNTX_FIELD_U8(NodeCount, 1847)
  VNTX_FIELD_STR(NodePath, 1848, 79)
  VNTX_FIELD_STR(QwkId, 2038, 6)
  VNTX_FIELD_U8(AreaDefaultMode, 2294)
  VNTX_FIELD_STR(NodelistPath, 2547, 72)
  VNTX_FIELD_STR(UserInfoPath, 2629, 66)
  VNTX_FIELD_U8(BoardsInCurrentDir, 2698)
  VNTX_FIELD_STR(EditorPassword, 2699, 15)

  static constexpr std::size_t kAreaOptionFlagsOffset = 302;
  static constexpr std::size_t kUserColoursOffset = 1792;

  std::uint8_t AreaOptionFlags(int n) const { return raw[kAreaOptionFlagsOffset + n - 1]; }
  void SetAreaOptionFlags(int n, std::uint8_t v) { raw[kAreaOptionFlagsOffset + n - 1] = v; }
  std::uint8_t UserColour(int i) const { return raw[kUserColoursOffset + i]; }
  void SetUserColour(int i, std::uint8_t v) { raw[kUserColoursOffset + i] = v; }
};

enum class LoadResult { kOk, kMissing, kUnreadable };

// Loads a one-record file: a file that cannot be opened is missing,
// one holding less than a whole record is unreadable. Bytes past the record
// are ignored. A directory, FIFO or device in its place throws DosError
// ("<name> is not a regular file"), as File::TryOpen does.
template <class Rec>
LoadResult LoadSingleRecord(const std::string& path, Rec& out);

}  // namespace vntx

#include "records/config_load.inl"
