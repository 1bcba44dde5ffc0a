// Moving message-area definitions between CONFIG.BBS and BOARDS.BBS.
//
// AREAGET builds BOARDS.BBS from the 200-entry area table of CONFIG.BBS (and
// the per-area bytes of VCONFIG.BBS); AREAPUT writes the areas of BOARDS.BBS
// back into CONFIG.BBS for other packages' utilities. Both work in the
// current directory and end with exit code 0.
#pragma once

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "records/areas.h"
#include "records/config.h"

namespace vntx::areaconv {

// BOARDS.BBS record n from CONFIG.BBS area n, AreaOptionFlags byte n and
// VCONFIG.BBS's AreaDefaultMode.
BoardRecord BoardFromArea(const MsgAreaEntry& area, std::uint8_t optionFlag, std::uint8_t defaultMode);

// Puts BOARDS.BBS record n into area n of cfg (name, kind bytes, access
// groups, address index, option A); every other byte of cfg stays.
enum class NameSource { kQwkNames, kLongNames };
void PutBoardIntoConfig(const BoardRecord& board, int n, NameSource names, MainConfig& cfg);

// A key from the keyboard: the character, or -1 when none can be read.
using KeyReader = std::function<int()>;

// The whole AREAGET run.
int RunAreaGet(std::ostream& out, const KeyReader& readKey);
// The whole AREAPUT run; args are the parameters after the program name.
int RunAreaPut(const std::vector<std::string>& args, std::ostream& out);

}  // namespace vntx::areaconv
