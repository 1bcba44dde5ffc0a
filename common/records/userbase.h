// The user base: USERS.BBS, VUSERS.BBS, NAMEIDX.BBS and LASTREAD.BBS.
//
// One record per user in USERS.BBS, NAMEIDX.BBS and LASTREAD.BBS, at the
// same record number (the user pointer). VUSERS.BBS records are linked both
// ways: ExtPointer of the main record, UserPointer of the extended record,
// and the same Name byte for byte.
#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include "records/bytes.h"
#include "records/namekey.h"

namespace vntx {

inline constexpr const char* kUsersFile = "USERS.BBS";
inline constexpr const char* kExtUsersFile = "VUSERS.BBS";
inline constexpr const char* kNameIndexFile = "NAMEIDX.BBS";
inline constexpr const char* kLastReadFile = "LASTREAD.BBS";

// Pointers between the files are 16-bit signed, so a user base links at
// most this many users; programs refuse larger results before writing.
inline constexpr int kMaxUsers = 32767;

// Name of a user's info file in UserInfoPath: the name key of the
// index-upper-cased name in eight upper-case hex digits and ".inf"
// ("ABC" gives 5C7CFCB7.inf).
inline std::string UserInfoFileName(std::string_view name) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%08X.inf", static_cast<unsigned>(IndexKey(name)));
  return buf;
}

// USERS.BBS, 158 bytes.
struct UserRecord : RecordBytes<158> {
  VNTX_FIELD_STR(Name, 0, 35)
  VNTX_FIELD_STR(City, 36, 25)
  VNTX_FIELD_STR(Password, 62, 15)
  VNTX_FIELD_STR(DataPhone, 78, 12)
  VNTX_FIELD_STR(HomePhone, 91, 12)
  VNTX_FIELD_STR(LastTime, 104, 5)
  VNTX_FIELD_STR(LastDate, 110, 8)
  VNTX_FIELD_U8(Attributes, 119)
  VNTX_FIELD_FLAGS(Flags, 120)
  VNTX_FIELD_I16(Credit, 124)
  VNTX_FIELD_I16(Pending, 126)
  VNTX_FIELD_U16(MsgsPosted, 128)
  VNTX_FIELD_U16(HighMsgRead, 130)
  VNTX_FIELD_U16(Security, 132)
  VNTX_FIELD_U16(Calls, 134)
  VNTX_FIELD_U16(Uploads, 136)
  VNTX_FIELD_U16(Downloads, 138)
  VNTX_FIELD_U16(UploadKb, 140)
  VNTX_FIELD_U16(DownloadKb, 142)
  VNTX_FIELD_I16(TodayKb, 144)
  VNTX_FIELD_I16(Elapsed, 146)
  VNTX_FIELD_I16(ScreenLength, 148)
  VNTX_FIELD_U8(Age, 152)
  VNTX_FIELD_I16(ExtPointer, 153)

  static constexpr std::uint8_t kDeleted = 0x01;
  static constexpr std::uint8_t kScreenClears = 0x02;
  static constexpr std::uint8_t kMorePrompts = 0x04;
  static constexpr std::uint8_t kAnsiGraphics = 0x08;
  static constexpr std::uint8_t kNoKill = 0x10;
  static constexpr std::uint8_t kIgnoreDownloadHours = 0x20;
  static constexpr std::uint8_t kFullScreenEditor = 0x40;

  bool IsDeleted() const { return Attributes() & kDeleted; }
  bool IsNoKill() const { return Attributes() & kNoKill; }
};

// VUSERS.BBS, 684 bytes.
struct UserExtRecord : RecordBytes<684> {
  VNTX_FIELD_STR(Name, 0, 35)
  VNTX_FIELD_STR(Birthday, 36, 8)
  VNTX_FIELD_U16(ExtAttributes, 45)
  VNTX_FIELD_FLAGS(FlagsCopy, 47)
  VNTX_FIELD_STR(FirstTime, 51, 5)
  VNTX_FIELD_STR(FirstDate, 57, 8)
  VNTX_FIELD_STR(Comment, 91, 79)
  VNTX_FIELD_U8(DefaultProtocol, 171)
  VNTX_FIELD_I16(UserPointer, 172)
  VNTX_FIELD_STR(Alias, 185, 35)
  VNTX_FIELD_I32(TotalTime, 221)
  VNTX_FIELD_STR(ViewFile, 225, 12)
  VNTX_FIELD_STR(FirstMenu, 238, 8)
  VNTX_FIELD_U16(TimeBank, 247)
  VNTX_FIELD_U8(CallsToday, 249)
  VNTX_FIELD_STR(LanguageFile, 250, 8)
  VNTX_FIELD_STR(ExpirationDate, 259, 8)

  static constexpr std::size_t kCombinedBoardsOffset = 66;
  static constexpr std::size_t kColoursOffset = 174;

  // Board k (1..200) chosen for the combined mail check.
  bool CombinedBoard(int k) const { return (raw[kCombinedBoardsOffset + (k - 1) / 8] >> ((k - 1) % 8)) & 1; }
  void SetCombinedBoard(int k, bool on) {
    auto& b = raw[kCombinedBoardsOffset + (k - 1) / 8];
    auto bit = static_cast<std::uint8_t>(1u << ((k - 1) % 8));
    b = static_cast<std::uint8_t>(on ? (b | bit) : (b & ~bit));
  }
  // Colour i (0..9): header, From, To, subject, text, prompt, file name,
  // size, date, description.
  std::uint8_t Colour(int i) const { return raw[kColoursOffset + i]; }
  void SetColour(int i, std::uint8_t v) { raw[kColoursOffset + i] = v; }

  static constexpr std::uint16_t kMailCheck = 1u << 0;
  static constexpr std::uint16_t kNewFilesCheck = 1u << 1;
  static constexpr std::uint16_t kNoDownloadRatio = 1u << 2;
  static constexpr std::uint16_t kFemale = 1u << 3;
  static constexpr std::uint16_t kDeleteViewFile = 1u << 4;
  static constexpr std::uint16_t kViewFileOnce = 1u << 5;
  static constexpr std::uint16_t kFileViewed = 1u << 6;
  static constexpr std::uint16_t kFullscreenViewer = 1u << 7;
  static constexpr std::uint16_t kCombinedMailCheck = 1u << 8;
  static constexpr std::uint16_t kNoHotkeys = 1u << 9;
};

// NAMEIDX.BBS, 9 bytes; entry n belongs to main record n.
struct NameIndexEntry : RecordBytes<9> {
  VNTX_FIELD_U32(NameKey, 0)
  VNTX_FIELD_U32(AliasKey, 4)
};

// The index entry the packer writes for a user: the name key, and as alias
// key the key of the alias in his extended record, or the name key again
// when he has no extended record or its alias is empty. Both keys use the
// index upper-casing. `aliasKey` is IndexKey(alias) worked out beforehand,
// nullopt for no alias.
inline NameIndexEntry PackedIndexEntry(std::string_view name, std::optional<std::uint32_t> aliasKey) {
  NameIndexEntry e;
  e.SetNameKey(IndexKey(name));
  e.SetAliasKey(aliasKey ? *aliasKey : e.NameKey());
  return e;
}
// The same from the alias text (empty: none).
inline NameIndexEntry PackedIndexEntry(std::string_view name, std::string_view alias) {
  return PackedIndexEntry(name, alias.empty() ? std::nullopt : std::optional<std::uint32_t>(IndexKey(alias)));
}

// LASTREAD.BBS, 400 bytes per user; only the BBS looks inside.
struct LastReadRecord : RecordBytes<400> {};

}  // namespace vntx
