// What a brand-new system starts with: the constant settings of a new
// CONFIG.BBS and VCONFIG.BBS, and the empty data files the nodes and the
// tools expect to find.
//
// Whoever makes a system from nothing (the installer, the import of
// another package, the developers' sample maker) starts from zeroed
// records, applies the defaults, then fills in what it knows:
//
//   MainConfig main;
//   ExtConfig ext;
//   ApplyNewSystemDefaults(main, ext);      // colours, QwkId, the settings
//   main.SetBbsName(...); ext.SetNodeCount(...);
//   ...
//   WriteMissingSystemFiles({sysDir, msgDir, nodeDir}, ext.NodeCount());
//
// The defaults are the values an imported system gets wherever the other
// package has nothing to give: every byte not named in newsystem.cpp stays
// as it was (zero in a new record). The import of a package whose files do
// give a value for one of these bytes simply writes it afterwards.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "records/config.h"

namespace vntx {

// Sets the constant entries of both records (see newsystem.cpp for the
// list); touches no other byte.
void ApplyNewSystemDefaults(MainConfig& main, ExtConfig& ext);

// Host directories of a new system's files.
struct NewSystemDirs {
  std::string system;   // users, configuration, areas, SYSINFO.BBS
  std::string msgBase;  // MsgBasePath: the second MSGINFO.BBS
  std::string nodes;    // NodePath: VUSERON.BBS
};

struct NewSystemFile {
  std::string path;  // host path
  std::vector<std::uint8_t> bytes;
};

// The files of an empty system with their contents: the user base
// (USERS.BBS, VUSERS.BBS, NAMEIDX.BBS, LASTREAD.BBS) empty, SYSINFO.BBS
// and MSGINFO.BBS (system and message-base directories) zeroed, BOARDS.BBS
// with 200 unused areas, FLSEARCH.BBS and LIMITS.BBS empty, VUSERON.BBS
// with one zeroed record (a node that is down) per node. A file that two
// directories would both hold is listed once.
std::vector<NewSystemFile> NewSystemFiles(const NewSystemDirs& dirs, int nodeCount);

// Writes each of those files that does not exist yet, never replacing one
// that does (or one that appears meanwhile). Returns the paths written.
// Throws DosError when a file cannot be written.
std::vector<std::string> WriteMissingSystemFiles(const NewSystemDirs& dirs, int nodeCount);

}  // namespace vntx
