// Stand-in until the console's code page conversion is merged.
#pragma once
#include <string>
#include <string_view>
namespace vntx::lineup {
std::string Cp437LineToUtf8(std::string_view cp437);
}
