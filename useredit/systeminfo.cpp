/*
 * Loads and rewrites two single-record system files, with a default record standing in when a load
 * fails.
 */
#include "systeminfo.h"

#include "platform/dospath.h"
#include "platform/fileio.h"
#include "records/config.h"

namespace vntx::useredit {
namespace {

std::string PathIn(const std::string& dir, const char* name) { return JoinPath(dir, MatchNameInDir(dir, name)); }

}  // namespace

SysInfo LoadSysInfo(const std::string& systemDir) {
  SysInfo r;
  if (LoadSingleRecord(PathIn(systemDir, kSysInfoFile), r) != LoadResult::kOk) r = SysInfo{};
  return r;
}

MsgInfo LoadMsgInfo(const std::string& systemDir) {
  MsgInfo r;
  if (LoadSingleRecord(PathIn(systemDir, kMsgInfoFile), r) != LoadResult::kOk) r = MsgInfo{};
  return r;
}

SysInfo SaveSysInfo(const std::string& systemDir, std::int32_t totalCalls, const std::string& lastCaller) {
  // The file is read again just before it is written, so a change made since the editor last
  // loaded it survives in every byte outside the two fields set below.
  SysInfo r = LoadSysInfo(systemDir);
  r.SetTotalCalls(totalCalls);
  r.SetLastCaller(lastCaller);
  File f = File::Create(PathIn(systemDir, kSysInfoFile));
  f.WriteAt(0, r.raw.data(), SysInfo::kSize);
  return r;
}

}  // namespace vntx::useredit
