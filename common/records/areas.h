// Message boards and file areas: BOARDS.BBS, MSGINFO.BBS, FLSEARCH.BBS.
#pragma once

#include "records/config.h"

namespace vntx {

inline constexpr const char* kBoardsFile = "BOARDS.BBS";
inline constexpr const char* kMsgInfoFile = "MSGINFO.BBS";
inline constexpr const char* kFileAreasFile = "FLSEARCH.BBS";
inline constexpr const char* kEchoOriginFile = "ECHOORIG.CTL";
inline constexpr const char* kFileListFile = "FILES.BBS";
inline constexpr const char* kDirNameFile = "DIR.BBS";

// One message area of BOARDS.BBS, 70 bytes; record n-1 is area n.
struct BoardRecord : RecordBytes<70> {
  VNTX_FIELD_STR(AreaName, 0, 30)
  VNTX_FIELD_STR(QwkName, 31, 12)
  VNTX_FIELD_U8(Kind, 44)
  VNTX_FIELD_U8(MsgKind, 45)
  VNTX_FIELD_U8(OptionB, 46)
  VNTX_FIELD_U8(KindLetter, 65)
  VNTX_FIELD_U8(BoardFlags, 68)
  VNTX_FIELD_U8(AddressIndex, 69)

  AccessGroup ReadAccess() const { return Part<AccessGroup>(47); }
  AccessGroup WriteAccess() const { return Part<AccessGroup>(53); }
  AccessGroup SysopAccess() const { return Part<AccessGroup>(59); }
  void SetReadAccess(const AccessGroup& g) { SetPart(47, g); }
  void SetWriteAccess(const AccessGroup& g) { SetPart(53, g); }
  void SetSysopAccess(const AccessGroup& g) { SetPart(59, g); }
  bool InUse() const { return U8(0) != 0; }
};

inline constexpr std::size_t kBoardsFileSize = BoardRecord::kSize * kMsgAreaCount;  // 14000

// MSGINFO.BBS, 406 bytes.
struct MsgInfo : RecordBytes<406> {
  VNTX_FIELD_U16(LowMsg, 0)
  VNTX_FIELD_U16(HighMsg, 2)
  VNTX_FIELD_U16(TotalMsgs, 4)
  // Messages in area n (1..200).
  std::uint16_t AreaMsgs(int n) const { return U16(6 + (n - 1) * 2); }
  void SetAreaMsgs(int n, std::uint16_t v) { SetU16(6 + (n - 1) * 2, v); }
};

// One file area of FLSEARCH.BBS, 253 bytes; record k describes area k+1.
struct FileAreaRecord : RecordBytes<253> {
  VNTX_FIELD_STR(AreaName, 0, 60)
  VNTX_FIELD_STR(AreaPath, 61, 79)
  VNTX_FIELD_U16(Security, 141)
  VNTX_FIELD_FLAGS(Flags, 143)
  VNTX_FIELD_U8(Options, 153)
  VNTX_FIELD_U8(Setting, 154)
  VNTX_FIELD_STR(ListPath, 155, 67)

  // FILES.BBS lies in AreaPath unless ListPath names another directory
  // (an empty ListPath or one beginning with "*" means AreaPath).
  bool ListApart() const {
    std::string lp = ListPath();
    return !lp.empty() && lp[0] != '*';
  }
  std::string FileListDir() const { return ListApart() ? ListPath() : AreaPath(); }
};

}  // namespace vntx
