// The blocks the node manager appends to a node's command file TOLINE<n>,
// which the BBS on that node reads: messages and down commands.
//
//   std::string b = MessageBlock(tempmsgBytes);   // CR LF lines, CP437
//   AppendBlock(path, b);                          // one write, file created
//   AppendBlock(path, DownBlock(7, confirm));
//
// Each block goes out in a single append so that a node reading the file
// meanwhile sees whole blocks or none.
#pragma once

#include <string>
#include <string_view>

namespace vntx::nodemgr {

inline constexpr const char* kMessageFile = "TEMPMSG";
inline constexpr int kMessageLineMax = 80;

// The lines of a TEMPMSG text: UTF-8 (as a Linux editor writes it) turned
// into CP437, text as CP437 otherwise; the end at a Ctrl-Z; CR LF or LF
// line ends.
std::string TempMessageToCp437(std::string_view bytes);

// "/MESSAGE,System Operator,0/", the message lines cut to 80 characters
// (leaving out every line that holds "/MESSAGE," or "/END/,"), "/END/".
std::string MessageBlock(std::string_view tempmsgBytes);
// "/DOWN <level>" and the confirmation line the nodes expect.
std::string DownBlock(int errorlevel, std::string_view confirmLine);

// Appends with one write, creating the file when it is missing; throws
// DosError on failure.
void AppendBlock(const std::string& path, std::string_view block);

}  // namespace vntx::nodemgr
