// A file's bytes in memory for reading, mapped from the page cache where
// the system allows it (no copy and no fresh memory to fault in, which on a
// virtual machine costs more than the copy itself), read into the heap
// where it does not.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/fileio.h"

namespace vntx::lineup {

class FileBytes {
 public:
  // The first len bytes of src; a shorter file is DOS error 100.
  FileBytes(const File& src, std::uint64_t len);
  ~FileBytes();
  FileBytes(const FileBytes&) = delete;
  FileBytes& operator=(const FileBytes&) = delete;
  const std::uint8_t* data() const { return map_ ? map_ : copy_.get(); }
  std::uint64_t size() const { return len_; }

 private:
  std::uint64_t len_;
  const std::uint8_t* map_ = nullptr;
  std::unique_ptr<std::uint8_t[]> copy_;
};

}  // namespace vntx::lineup
