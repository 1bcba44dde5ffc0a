// CONFIG.BBS and VCONFIG.BBS of a new system, from the sysop's answers.
//
// Used when there is no configuration program to run: the records start
// from the defaults every new system gets (records/newsystem.h) and take
// the names and directories the sysop gave. Directory fields are stored
// with a trailing separator, in the form paths.h chose.
#pragma once

#include <string>

#include "install/paths.h"
#include "records/config.h"

namespace vntx::install {

// Field lengths, for refusing an answer that does not fit.
inline constexpr std::size_t kBbsNameMax = 40;
inline constexpr std::size_t kSysopNameMax = 35;
inline constexpr std::size_t kConfigDirMax = 66;    // MenuPath, TextPath, MsgBasePath, UserInfoPath
inline constexpr std::size_t kNodelistDirMax = 72;  // NodelistPath
inline constexpr std::size_t kNodeDirMax = 79;      // NodePath
inline constexpr int kMaxNodes = 250;

struct MainAnswers {
  std::string bbsName;
  std::string sysopName;
  ResolvedDir text;
  ResolvedDir menu;
};

struct ExtAnswers {
  ResolvedDir msgBase;
  ResolvedDir nodelist;
  ResolvedDir userInfo;
  ResolvedDir nodes;
  int nodeCount = 1;
};

MainConfig BuildMainConfig(const MainAnswers& a);
ExtConfig BuildExtConfig(const ExtAnswers& a);

}  // namespace vntx::install
