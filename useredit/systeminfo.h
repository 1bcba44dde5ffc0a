// SYSINFO.BBS and MSGINFO.BBS as the editor shows them.
#pragma once

#include <string>

#include "records/areas.h"
#include "records/sysfiles.h"

namespace vntx::useredit {

// The record from the system directory; all zero when the file is missing
// or shorter than one record.
SysInfo LoadSysInfo(const std::string& systemDir);
MsgInfo LoadMsgInfo(const std::string& systemDir);

// Writes SYSINFO.BBS anew with the sysop's call count and last caller laid
// over the record as it is in the file now (the nodes count calls too);
// the other bytes are written back as read.
SysInfo SaveSysInfo(const std::string& systemDir, std::int32_t totalCalls, const std::string& lastCaller);

}  // namespace vntx::useredit
