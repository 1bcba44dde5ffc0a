// Stand-in while the Zmodem engine is not part of the build.
#include "transfer/protocols.h"

namespace vntx::transfer {

bool ZmodemReceive(Session& session, const std::string&) {
  session.ShowError("Zmodem is not available in this build");
  return false;
}

ZmodemSendResult ZmodemSend(Session& session, const std::string&, bool) {
  session.ShowError("Zmodem is not available in this build");
  return {};
}

void ZmodemEndSession(Session&) {}

}  // namespace vntx::transfer
