// What the editor takes from CONFIG.BBS, VCONFIG.BBS and its own VNTXUSER.CFG,
// all read from the current directory, with the built-in fallbacks.
#pragma once

#include <cstdint>
#include <string>

#include "records/bytes.h"
#include "userfiles.h"

namespace vntx::useredit {

inline constexpr const char* kEditorConfigFile = "VNTXUSER.CFG";
inline constexpr Colours kFallbackColours = {11, 14, 10, 13, 3, 14, 14, 10, 9, 3};

struct EditorSettings {
  std::uint16_t newUserSecurity = 5;
  std::int16_t newUserCredit = 0;
  FlagSets newUserFlags;
  Colours defaultColours = kFallbackColours;
  std::string editorPassword;
  // Password a new user starts with; the sysop's choice, empty when unset.
  std::string newUserPassword;
};

// dir is the directory holding the three files (the current directory).
EditorSettings LoadEditorSettings(const std::string& dir);

// The NewUserPassword entry of an editor configuration text: lines of
// "Key = value", keys without regard to case, ";" or "#" starting a comment
// line. The value is cut to 15 characters.
std::string ParseNewUserPassword(const std::string& text);

}  // namespace vntx::useredit
