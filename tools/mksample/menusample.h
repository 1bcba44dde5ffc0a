// The menu editor's part of the sample system.
#pragma once

#include <functional>
#include <string>

namespace vntx::mksample {

// Writes LANGUAGE.CTL (English and German), the two .LNG files,
// VMCONFIG.BBS, a menu set for each language (every command group, text
// codes, an automatic display line, lines limited by security and flags)
// and display files into `dir`. `dirText` gives the stored form of a
// directory below `dir` ("MENUS" -> "C:\MENUS\" or a host path).
void WriteMenuSample(const std::string& dir, const std::function<std::string(const std::string&)>& dirText);

}  // namespace vntx::mksample
