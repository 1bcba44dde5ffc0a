// The nodelist index files the BBS reads: NodeIdx.VTX, one record per
// Zone, Region and Host line, and NodeInc.VTX, the indexed files in order.
#pragma once

#include "records/bytes.h"

namespace vntx::nl {

inline constexpr const char* kIndexFile = "NodeIdx.VTX";
inline constexpr const char* kIncludeFile = "NodeInc.VTX";

enum class LineKind : std::uint8_t { kZone = 0, kRegion = 1, kHost = 2 };

// One Zone, Region or Host line, 10 bytes.
struct NodeIndexRecord : RecordBytes<10> {
  VNTX_FIELD_U8(Kind, 0)
  VNTX_FIELD_I16(Number, 1)
  VNTX_FIELD_U16(Reserved, 3)  // always 0
  VNTX_FIELD_U8(FileNumber, 5) // 1-based; record FileNumber-1 of NodeInc.VTX
  VNTX_FIELD_I32(Offset, 6)    // where the line starts in that file
};

// One indexed file's name with extension, no directory, 17 bytes.
struct NodeIncludeRecord : RecordBytes<17> {
  VNTX_FIELD_STR(FileName, 0, 16)
};

}  // namespace vntx::nl
