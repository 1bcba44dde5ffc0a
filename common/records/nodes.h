// Node status (VUSERON.BBS) and caller log (CALLERS.BBS).
#pragma once

#include "records/bytes.h"

namespace vntx {

inline constexpr const char* kNodeStatusFile = "VUSERON.BBS";
inline constexpr const char* kCallersFile = "CALLERS.BBS";

// One node of VUSERON.BBS, 76 bytes; record n-1 is node n.
struct NodeStatusRecord : RecordBytes<76> {
  VNTX_FIELD_STR(OnlineName, 0, 35)
  VNTX_FIELD_U8(NodeFlags, 36)
  VNTX_FIELD_U8(NodeActivity, 37)
  VNTX_FIELD_U16(OnlineSpeed, 38)
  VNTX_FIELD_STR(OnlineLocation, 40, 25)
  VNTX_FIELD_U8(ChatNumber, 66)

  static constexpr std::uint8_t kUserOnline = 0x01;
  static constexpr std::uint8_t kWaitingForCall = 0x04;
};

// The text shown for a node activity ("Chat #3" for 10 with ChatNumber 2).
std::string NodeActivityText(std::uint8_t activity, std::uint8_t chatNumber);

// One call of CALLERS.BBS, 154 bytes. The name's length byte may claim up
// to 71 characters (the BBS writes it); readers show at most 29.
struct CallerRecord : RecordBytes<154> {
  VNTX_FIELD_STR(CallerName, 0, 71)
  VNTX_FIELD_STR(CallerCity, 72, 25)
  VNTX_FIELD_U8(CallerLine, 98)
  VNTX_FIELD_U16(CallerSpeed, 100)
  VNTX_FIELD_STR(CallDate, 102, 8)
  VNTX_FIELD_STR(LogonTime, 111, 5)
  VNTX_FIELD_STR(LogoffTime, 117, 5)
};

}  // namespace vntx
