// Registering the language files of a new system.
//
// Every *.LNG file of the start directory (any letter case, regular files
// only) gets the text and menu directories written into its header and is
// listed in LANGUAGE.CTL: ENGLISH.LNG first, the others sorted by name
// (the order of a directory listing means nothing on this host).
//
// A file is rewritten whole under a work name and renamed into place, so
// that a crash leaves either the old or the new file; only the two path
// fields change. A file that cannot be read whole, or is shorter than its
// header, is left untouched and kept out of LANGUAGE.CTL: writing a header
// of zeros would throw away its texts. A file whose bytes would not change
// is not written at all, so a second run changes nothing.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "records/langheader.h"

namespace vntx::install {

// Names of the language files in `dir`, in registration order.
std::vector<std::string> FindLanguageFiles(const std::string& dir);

// The header of a language file's bytes; nothing when they are fewer than
// one whole header.
std::optional<LanguageHeader> ReadLanguageHeader(const std::vector<std::uint8_t>& bytes);

struct LanguageResult {
  std::string file;          // the name as found
  bool installed = false;    // header written (or already right) and listed
  std::string languageName;  // when installed
  std::string problem;       // why not
};

// Points every language file of `dir` at the two directories and writes
// LANGUAGE.CTL (CR LF lines) in `dir` once its list is complete.
std::vector<LanguageResult> InstallLanguages(const std::string& dir, const std::string& textDir,
                                             const std::string& menuDir);

}  // namespace vntx::install
