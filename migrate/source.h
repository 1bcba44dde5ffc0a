// Reading the other package's files: opened for reading only, never
// changed, and forgiving about their length (bytes a file does not hold
// read as zeros).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "migrate/bigbuffer.h"
#include "records/bytes.h"

namespace vntx::migrate {

// The first bytes of a source file, with zeros after the end of the file
// up to `padTo` bytes and a margin of zeros beyond that, so that a view may
// read any field of its last record. Throws DosError (file not found, read
// error) naming the file.
struct SourceBytes {
  ByteBuffer bytes;
  std::uint64_t fileSize = 0;  // as the file is, not as far as it was read
};
SourceBytes ReadSource(const std::string& path, std::size_t maxLen, std::size_t padTo);

// One source record: numbers little-endian, texts length-prefixed.
class SourceView {
 public:
  explicit SourceView(const std::uint8_t* p) : p_(p) {}
  const std::uint8_t* data() const { return p_; }
  std::uint8_t B(std::size_t o) const { return p_[o]; }
  std::uint16_t W(std::size_t o) const { return GetU16(p_ + o); }
  std::uint32_t D(std::size_t o) const { return GetU32(p_ + o); }
  // The text of a str[max] at o (a length byte above max reads as max).
  std::string Text(std::size_t o, std::size_t max = 255) const { return GetStr(p_ + o, max); }
  // A zero-ended text in a field of `len` bytes: it ends at the first zero
  // byte or at the end of the field.
  std::string ZText(std::size_t o, std::size_t len) const;

 private:
  const std::uint8_t* p_;
};

// Record n of a record file read by ReadSource (n * size must lie inside
// what was read).
inline SourceView RecordAt(const SourceBytes& s, std::size_t size, std::size_t n) {
  return SourceView(s.bytes.data() + n * size);
}

// Writes `text` into str[n] at p with zeros after it, as a new record has.
void PutFreshStr(std::uint8_t* p, std::size_t n, std::string_view text);

}  // namespace vntx::migrate
