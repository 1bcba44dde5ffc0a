#include "lineout.h"

#include <cerrno>
#include <memory>
#include <unistd.h>

namespace vntx {

bool StdoutIsTerminal() { return isatty(1) == 1; }

LineWriter::LineWriter(int fd) : fd_(fd), cs_(LocaleCharset()) {}

void LineWriter::Write(std::string_view cp437) {
  // CR LF (and a lone CR before LF) become LF; BEL and BS are dropped.
  std::string clean;
  for (char c : cp437) {
    if (pendingCr_ && c != '\n') clean += '\n';
    pendingCr_ = false;
    if (c == '\r') { pendingCr_ = true; continue; }
    if (c == '\a' || c == '\b') continue;
    clean += c;
  }
  std::string out = EncodeCp437(clean, cs_, true);
  const char* p = out.data();
  std::size_t left = out.size();
  while (left > 0) {
    ssize_t n = ::write(fd_, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      return;  // a closed pipe is not worth dying for
    }
    p += n;
    left -= static_cast<std::size_t>(n);
  }
}

void LineWriter::WriteLn(std::string_view cp437) {
  Write(cp437);
  Write("\n");
}

void UseLineMode(Screen& screen) {
  auto writer = std::make_shared<LineWriter>(1);
  screen.SetLineSink([writer](std::string_view text) { writer->Write(text); });
}

}  // namespace vntx
