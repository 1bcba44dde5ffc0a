// The protocol entry points the frame calls for letter Z.
#include <memory>

#include "transfer/protocols.h"
#include "transfer/zmodem/engine.h"

namespace vntx::transfer {
namespace {

// One download is one Zmodem session across several calls: the sender
// keeps its line state (CRC kind, buffers) from the first file to the end.
struct SenderSlot {
  Session* session = nullptr;
  std::unique_ptr<zmodem::Sender> sender;
};
SenderSlot& Slot() {
  static SenderSlot slot;
  return slot;
}

zmodem::Sender& SenderFor(Session& session) {
  SenderSlot& s = Slot();
  if (s.session != &session || !s.sender) {
    s.sender = std::make_unique<zmodem::Sender>(session);
    s.session = &session;
  }
  return *s.sender;
}

}  // namespace

bool ZmodemReceive(Session& session, const std::string& uploadDir) {
  zmodem::Receiver receiver(session);
  return receiver.Run(uploadDir);
}

ZmodemSendResult ZmodemSend(Session& session, const std::string& path, bool first) {
  if (first) Slot().sender.reset();
  return SenderFor(session).Send(path, first);
}

void ZmodemEndSession(Session& session) {
  SenderFor(session).EndSession();
  Slot().sender.reset();
  Slot().session = nullptr;
}

}  // namespace vntx::transfer
