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
inline constexpr std::size_t kLanguageRecordSize = LanguageHeader::kSize;

// The same three fields as the menu editor reads them: only the first 418
// bytes, so a language file cut short after them still names its
// directories for the editor (INSTALL, which rewrites the whole record,
// leaves such a file alone).
struct LanguageHeaderStart : RecordBytes<418> {
  VNTX_FIELD_STR(LanguageName, 2, 255)
  VNTX_FIELD_STR(LangTextPath, 258, 79)
  VNTX_FIELD_STR(LangMenuPath, 338, 79)
};

}  // namespace vntx
