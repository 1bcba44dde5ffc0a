/*
 * Builds the text blocks for a node's command file and appends them to it. A message passes
 * through TempMessageToCp437, is split into lines, cut and filtered by MessageBlock, and then goes
 * to AppendBlock as one finished string.
 */
#include "commandfile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/cp437.h"
#include "platform/doserror.h"

namespace vntx::nodemgr {
namespace {

constexpr std::string_view kLineEnd = "\r\n";

// Whether the bytes are UTF-8 with at least one multi-byte character.
bool LooksLikeUtf8(std::string_view s) {
  bool multi = false;
  for (std::size_t i = 0; i < s.size();) {
    auto c = static_cast<unsigned char>(s[i]);
    int extra = c < 0x80 ? 0 : (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2 : (c & 0xF8) == 0xF0 ? 3 : -1;
    // Rejects stray continuation bytes and the lead bytes C0 and C1, which could only start
    // overlong forms. A lone CP437 0x81 fails here, so its text stays as it is.
    if (extra < 0 || (extra == 1 && c < 0xC2)) return false;
    if (i + static_cast<std::size_t>(extra) >= s.size()) return false;
    for (int k = 1; k <= extra; ++k)
      if ((static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]) & 0xC0) != 0x80) return false;
    multi = multi || extra > 0;
    i += static_cast<std::size_t>(extra) + 1;
  }
  // Plain ASCII gives false and is copied unchanged.
  return multi;
}

}  // namespace

std::string TempMessageToCp437(std::string_view bytes) {
  // Cut before the encoding test, so that bytes after the Ctrl-Z cannot sway it.
  auto eof = bytes.find('\x1A');
  if (eof != std::string_view::npos) bytes = bytes.substr(0, eof);
  return LooksLikeUtf8(bytes) ? Utf8ToCp437(bytes) : std::string(bytes);
}

std::string MessageBlock(std::string_view tempmsgBytes) {
  std::string text = TempMessageToCp437(tempmsgBytes);
  std::string out = "/MESSAGE,System Operator,0/";
  out += kLineEnd;
  std::string_view rest = text;
  while (!rest.empty()) {
    auto nl = rest.find('\n');
    std::string_view line = rest.substr(0, nl);
    rest = nl == std::string_view::npos ? std::string_view() : rest.substr(nl + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // The text is CP437 by now, one byte per character, so the cut cannot split a character.
    line = line.substr(0, kMessageLineMax);
    if (line.find("/MESSAGE,") != std::string_view::npos || line.find("/END/,") != std::string_view::npos)
      continue;
    out.append(line);
    out += kLineEnd;
  }
  out += "/END/";
  out += kLineEnd;
  return out;
}

std::string DownBlock(int errorlevel, std::string_view confirmLine) {
  std::string out = "/DOWN " + std::to_string(errorlevel);
  out += kLineEnd;
  out.append(confirmLine);
  out += kLineEnd;
  return out;
}

void AppendBlock(const std::string& path, std::string_view block) {
  int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0664);
  if (fd < 0) ThrowErrno(path, true);
  ssize_t n;
  do {
    n = ::write(fd, block.data(), block.size());
  } while (n < 0 && errno == EINTR);
  if (n < 0) {
    // close may change errno, so the write's error is kept for ThrowErrno.
    int err = errno;
    ::close(fd);
    errno = err;
    ThrowErrno(path, true);
  }
  ::close(fd);
  // A short write is reported and not continued, since another writer's block could come in
  // between; the part written stays in the file.
  if (static_cast<std::size_t>(n) != block.size()) throw DosError(dos::kDiskWriteError, path);
}

}  // namespace vntx::nodemgr
