#include "pipeinput.h"

#include <cerrno>
#include <poll.h>
#include <unistd.h>

namespace vntx {

PipeInput::PipeInput(int fd) : fd_(fd), decoder_(KeyDecoder::Flavour::kXterm, LocaleCharset()) {}

void PipeInput::ReadSome(int timeoutMs) {
  if (eof_) return;
  struct pollfd p {fd_, POLLIN, 0};
  if (poll(&p, 1, timeoutMs) <= 0) return;
  char buf[512];
  ssize_t n = ::read(fd_, buf, sizeof buf);
  if (n < 0 && errno == EINTR) return;
  if (n <= 0) {
    eof_ = true;
    decoder_.Timeout();
    return;
  }
  std::string bytes;
  for (ssize_t i = 0; i < n; ++i) {
    // Text lines: LF (or CR LF) is the Enter key; an empty line is an Enter
    // of its own. The CR of a CR LF may have come with the previous read.
    if (buf[i] == '\n') {
      if (!afterCr_) bytes += '\r';
      afterCr_ = false;
    } else {
      bytes += buf[i];
      afterCr_ = buf[i] == '\r';
    }
  }
  decoder_.Feed(bytes);
}

void PipeInput::Wait(int timeoutMs) {
  if (eof_) {
    if (timeoutMs < 0) escDue_ = true;
    else if (timeoutMs > 0) poll(nullptr, 0, timeoutMs);
    return;
  }
  ReadSome(timeoutMs);
  if (decoder_.NeedsTimeout()) {
    ReadSome(kEscDelayMs);
    if (decoder_.NeedsTimeout()) decoder_.Timeout();
  }
}

std::optional<InputEvent> PipeInput::NextEvent() {
  ReadSome(0);
  while (auto d = decoder_.Next())
    if (d->type == DecodedEvent::Type::kInput) return d->input;
  if (escDue_) {
    escDue_ = false;
    return InputEvent::Key(key::kEsc);
  }
  return std::nullopt;
}

}  // namespace vntx
