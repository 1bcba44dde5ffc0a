/*
 * Turns a node's activity byte into the text shown for it, using the chat number only for activity
 * 10 and "?" for anything higher.
 */
#include "records/nodes.h"

namespace vntx {

std::string NodeActivityText(std::uint8_t activity, std::uint8_t chatNumber) {
  static const char* const kTexts[] = {"Browsing", "Download", "Upload",    "Read msgs", "Write msg",
                                       "Chat",     "Door",     "Logon",     "Using QWK", "Filelist"};
  if (activity < 10) return kTexts[activity];
  if (activity == 10) return "Chat #" + std::to_string(chatNumber + 1);
  return "?";
}

}  // namespace vntx
