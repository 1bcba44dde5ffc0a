#include "nlindex/scanner.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "platform/doserror.h"

namespace vntx::nl {
namespace {

constexpr std::size_t kBufferSize = 1 << 20;

bool PrefixNoCase(std::string_view line, std::string_view word) {
  if (line.size() < word.size()) return false;
  for (std::size_t i = 0; i < word.size(); ++i)
    if ((line[i] & ~0x20) != word[i]) return false;
  return true;
}

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

}  // namespace

std::optional<LineKind> ClassifyLine(std::string_view line) {
  if (PrefixNoCase(line, "ZONE")) return LineKind::kZone;
  if (PrefixNoCase(line, "REGION")) return LineKind::kRegion;
  if (PrefixNoCase(line, "HOST")) return LineKind::kHost;
  return std::nullopt;
}

std::int16_t SecondFieldNumber(std::string_view line) {
  auto first = line.find(',');
  if (first == std::string_view::npos) return 0;
  std::string_view field = line.substr(first + 1);
  field = Trim(field.substr(0, field.find(',')));
  bool negative = !field.empty() && field[0] == '-';
  if (!field.empty() && (field[0] == '-' || field[0] == '+')) field.remove_prefix(1);
  if (field.empty() || field.size() > 5) return 0;
  int value = 0;
  for (char c : field) {
    if (c < '0' || c > '9') return 0;
    value = value * 10 + (c - '0');
  }
  if (negative) value = -value;
  if (value < -32768 || value > 32767) return 0;
  return static_cast<std::int16_t>(value);
}

namespace {

// Looks at one line (without its LF) that starts at `offset`.
bool HandleLine(std::string_view line, std::uint64_t offset, const std::function<bool(const KindLine&)>& onLine) {
  if (line.empty()) return true;
  char c = static_cast<char>(line[0] & ~0x20);
  if (c != 'Z' && c != 'R' && c != 'H') return true;
  if (line.size() > kMaxLineLength) line = line.substr(0, kMaxLineLength);
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  auto kind = ClassifyLine(line);
  if (!kind) return true;
  return onLine(KindLine{*kind, SecondFieldNumber(line), offset});
}

}  // namespace

void ScanNodelist(int fd, const std::string& name, const std::function<bool(const KindLine&)>& onLine) {
#ifdef POSIX_FADV_SEQUENTIAL
  ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
#endif
  std::vector<char> buffer(kBufferSize);
  std::string carry;  // the start of a line that runs past the buffer
  bool carrying = false;
  std::uint64_t base = 0;       // file offset of buffer[0]
  std::uint64_t lineStart = 0;  // file offset of the current line
  bool endOfText = false;
  while (!endOfText) {
    ssize_t n = ::read(fd, buffer.data(), buffer.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      ThrowErrno(name);
    }
    if (n == 0) break;
    const char* begin = buffer.data();
    const char* end = begin + n;
    if (const void* z = std::memchr(begin, 0x1A, static_cast<std::size_t>(n))) {
      end = static_cast<const char*>(z);
      endOfText = true;
    }
    const char* p = begin;
    while (p < end) {
      const char* nl = static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)));
      const char* stop = nl ? nl : end;
      if (carrying || !nl) {
        std::size_t room = kMaxLineLength + 1 - std::min(carry.size(), kMaxLineLength + 1);
        carry.append(p, std::min(room, static_cast<std::size_t>(stop - p)));
        carrying = true;
        if (!nl) break;
        bool go = HandleLine(carry, lineStart, onLine);
        carry.clear();
        carrying = false;
        if (!go) return;
      } else if (!HandleLine(std::string_view(p, static_cast<std::size_t>(nl - p)), lineStart, onLine)) {
        return;
      }
      p = nl + 1;
      lineStart = base + static_cast<std::uint64_t>(p - begin);
    }
    base += static_cast<std::uint64_t>(n);
  }
  if (carrying) HandleLine(carry, lineStart, onLine);
}

}  // namespace vntx::nl
