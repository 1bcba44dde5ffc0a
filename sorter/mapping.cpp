#include "sorter/mapping.h"

#include <sys/mman.h>

#include "platform/doserror.h"

namespace vntx::lineup {

FileBytes::FileBytes(const File& src, std::uint64_t len) : len_(len) {
  if (len_ == 0) return;
  // Reading past the end of a mapping is a signal, not an error number.
  if (src.Size() < len_) throw DosError(dos::kDiskReadError, src.path(), "short read");
  void* p = ::mmap(nullptr, len_, PROT_READ, MAP_PRIVATE | MAP_POPULATE, src.fd(), 0);
  if (p != MAP_FAILED) {
    map_ = static_cast<const std::uint8_t*>(p);
    return;
  }
  copy_.reset(new std::uint8_t[len_]);
  src.ReadAt(0, copy_.get(), len_);
}

FileBytes::~FileBytes() {
  if (map_) ::munmap(const_cast<std::uint8_t*>(map_), len_);
}

}  // namespace vntx::lineup
