// Smaller system files: LIMITS.BBS, VPROTO.BBS, SYSINFO.BBS.
#pragma once

#include "records/bytes.h"

namespace vntx {

inline constexpr const char* kLimitsFile = "LIMITS.BBS";
inline constexpr const char* kLimitsTextFile = "LIMITS.CTL";
inline constexpr const char* kProtocolsFile = "VPROTO.BBS";
inline constexpr const char* kSysInfoFile = "SYSINFO.BBS";
inline constexpr const char* kFileAreasTextFile = "FLSEARCH.CTL";

// One security level of LIMITS.BBS, 73 bytes.
struct LimitsRecord : RecordBytes<73> {
  VNTX_FIELD_U16(Security, 0)
  // Limit k, 0..7: limit 0 is stored after limits 1 to 7.
  std::uint16_t Limit(int k) const { return k == 0 ? U16(16) : U16(2 + (k - 1) * 2); }
  void SetLimit(int k, std::uint16_t v) {
    if (k == 0)
      SetU16(16, v);
    else
      SetU16(2 + (k - 1) * 2, v);
  }
};

// One external protocol of VPROTO.BBS, 641 bytes.
struct ProtocolRecord : RecordBytes<641> {
  VNTX_FIELD_STR(ProtocolName, 0, 15)
  VNTX_FIELD_U8(Key, 16)
  VNTX_FIELD_U8(Setting17, 17)
  VNTX_FIELD_U8(Setting18, 18)
  VNTX_FIELD_U8(Setting19, 19)
  VNTX_FIELD_U8(Setting20, 20)
  VNTX_FIELD_U8(Options, 21)
  VNTX_FIELD_STR(Command1, 22, 127)
  VNTX_FIELD_STR(Command2, 150, 127)
  VNTX_FIELD_STR(Command3, 278, 66)
  VNTX_FIELD_STR(Command4, 345, 66)
  VNTX_FIELD_STR(Text1, 412, 20)
  VNTX_FIELD_STR(Text2, 433, 20)
  VNTX_FIELD_U8(Setting454, 454)
  VNTX_FIELD_STR(Text3, 455, 60)
  VNTX_FIELD_STR(Text4, 516, 60)
};

// SYSINFO.BBS, 168 bytes.
struct SysInfo : RecordBytes<168> {
  VNTX_FIELD_I32(TotalCalls, 0)
  VNTX_FIELD_STR(LastCaller, 4, 35)
};

}  // namespace vntx
