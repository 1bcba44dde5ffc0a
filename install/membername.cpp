/*
 * Splits an archive member name into path components in one pass, refusing the whole name at the
 * first bad character or "..", and joins the accepted ones with "/".
 */
#include "install/membername.h"

namespace vntx::install {

std::optional<std::vector<std::string>> MemberPathComponents(std::string_view name) {
  if (name.empty() || name[0] == '/' || name[0] == '\\') return std::nullopt;
  std::vector<std::string> parts;
  std::string part;
  auto endPart = [&]() -> bool {
    if (part == "..") return false;
    if (!part.empty() && part != ".") parts.push_back(part);
    part.clear();
    return true;
  };
  for (char c : name) {
    auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7F || c == ':') return std::nullopt;
    if (c == '/' || c == '\\') {
      if (!endPart()) return std::nullopt;
    } else {
      part += c;
    }
  }
  // The last component may have no separator after it, so it is ended here. A name such as "./"
  // leaves no component and is refused.
  if (!endPart() || parts.empty()) return std::nullopt;
  return parts;
}

std::optional<std::string> SafeMemberPath(std::string_view name) {
  auto parts = MemberPathComponents(name);
  if (!parts) return std::nullopt;
  std::string out;
  for (const auto& p : *parts) {
    if (!out.empty()) out += '/';
    out += p;
  }
  return out;
}

}  // namespace vntx::install
