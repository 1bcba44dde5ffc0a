#include "install/newconfig.h"

#include "records/newsystem.h"

namespace vntx::install {
namespace {

// The first serial port, named the way the BBS names it, and the level at
// and above which users count as staff and stay out of the statistics.
constexpr std::uint16_t kFirstPort = 1;
constexpr const char* kFirstPortName = "COM1";
constexpr std::uint16_t kStaffLevel = 32000;

}  // namespace

MainConfig BuildMainConfig(const MainAnswers& a) {
  MainConfig main;
  ExtConfig unused;
  ApplyNewSystemDefaults(main, unused);
  main.SetCommPort(kFirstPort);
  main.SetBbsName(a.bbsName);
  main.SetSysopName(a.sysopName);
  main.SetTextPath(WithTrailingSeparator(a.text));
  main.SetMenuPath(WithTrailingSeparator(a.menu));
  main.SetHighSecurityLevel(kStaffLevel);
  return main;
}

ExtConfig BuildExtConfig(const ExtAnswers& a) {
  MainConfig unused;
  ExtConfig ext;
  ApplyNewSystemDefaults(unused, ext);
  ext.SetPortName(kFirstPortName);
  ext.SetMsgBasePath(WithTrailingSeparator(a.msgBase));
  ext.SetNodelistPath(WithTrailingSeparator(a.nodelist));
  ext.SetUserInfoPath(WithTrailingSeparator(a.userInfo));
  ext.SetNodePath(WithTrailingSeparator(a.nodes));
  ext.SetNodeCount(static_cast<std::uint8_t>(a.nodeCount));
  return ext;
}

}  // namespace vntx::install
