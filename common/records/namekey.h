// The index upper-casing and the 32-bit name key of user names.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vntx {

// Upper-cases one CP437 byte for the name index (a-z and the accented
// letters, which fold to their capitals or to the bare letter).
std::uint8_t IndexUpperChar(std::uint8_t c);
std::string IndexUpper(std::string_view s);

// CRC-32 (IEEE 802.3, reflected) started at 0xFFFFFFFF with no final
// complement: the key of "ABC" is 0x5C7CFCB7, of "" 0xFFFFFFFF.
std::uint32_t NameKey(std::string_view s, std::uint32_t start = 0xFFFFFFFFu);

// Name key of the index-upper-cased text.
std::uint32_t IndexKey(std::string_view s);

}  // namespace vntx
