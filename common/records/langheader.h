// The header of a language file (.LNG): its first 7082-byte record.
//
// Only three fields of it belong to this system: the language's name and
// the two directories that the BBS takes its texts and menus from. The
// rest of the record (the language's texts) belongs to the language
// configuration program; whoever rewrites the header carries those bytes
// over unchanged, which keeping the record as raw bytes does by itself.
#pragma once

#include "records/bytes.h"

namespace vntx {

inline constexpr const char* kLanguageListFile = "LANGUAGE.CTL";

struct LanguageHeader : RecordBytes<7082> {
  VNTX_FIELD_STR(LanguageName, 2, 255)
  VNTX_FIELD_STR(LangTextPath, 258, 79)
  VNTX_FIELD_STR(LangMenuPath, 338, 79)
};

}  // namespace vntx
