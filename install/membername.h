// Which names of an archive member may be unpacked, and as what.
//
// The example archives come with the BBS package, but an archive is outside
// input all the same: a member named "../../etc/x", "/etc/x", "C:\AUTOEXEC.BAT"
// or one that walks through a symbolic link must never write outside the
// directory it is unpacked into. A name is accepted only as a plain relative
// path: backslashes count as separators (DOS archivers wrote them), empty
// and "." components are dropped, and a name with a ".." component, a
// leading separator, a colon anywhere (a drive letter, or a stream name
// the nodes' file systems would read as one) or a control character is
// refused whole. What is left is joined with "/".
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vntx::install {

// The components of an accepted member name, or nothing.
std::optional<std::vector<std::string>> MemberPathComponents(std::string_view name);

// The same joined with "/" ("TEXT/WELCOME.ANS"), or nothing.
std::optional<std::string> SafeMemberPath(std::string_view name);

}  // namespace vntx::install
