#include "migrate/source.h"

#include <algorithm>
#include <cstring>

#include "platform/fileio.h"

namespace vntx::migrate {

namespace {
// Room after the last record read: a text field at its very end may claim
// up to 255 characters.
constexpr std::size_t kMargin = 256;
}  // namespace

SourceBytes ReadSource(const std::string& path, std::size_t maxLen, std::size_t padTo) {
  File f = File::Open(path, OpenMode::kRead);
  SourceBytes s;
  s.fileSize = f.Size();
  std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(s.fileSize, maxLen));
  s.bytes.assign(std::max(want, padTo) + kMargin, 0);
  std::size_t got = f.ReadSomeAt(0, s.bytes.data(), want);
  // A file that shrank while being read is short: the rest stays zero.
  (void)got;
  return s;
}

std::string SourceView::ZText(std::size_t o, std::size_t len) const {
  const auto* begin = reinterpret_cast<const char*>(p_ + o);
  const void* zero = std::memchr(begin, 0, len);
  std::size_t n = zero ? static_cast<std::size_t>(static_cast<const char*>(zero) - begin) : len;
  return std::string(begin, n);
}

void PutFreshStr(std::uint8_t* p, std::size_t n, std::string_view text) {
  std::fill_n(p, n + 1, std::uint8_t{0});
  PutStr(p, n, text);
}

}  // namespace vntx::migrate
