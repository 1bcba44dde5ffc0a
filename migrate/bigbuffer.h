// Byte buffers for whole files of users: tens of megabytes that are filled
// once. Large ones are mapped in huge pages where the host has them, which
// saves a page fault for every 4 KB the conversion touches.
#pragma once

#include <sys/mman.h>

#include <cstddef>
#include <cstdint>
#include <new>
#include <vector>

namespace vntx::migrate {

template <class T>
struct LargeAllocator {
  using value_type = T;
  // Below this a buffer is an ordinary allocation.
  static constexpr std::size_t kLarge = std::size_t{4} << 20;
  static constexpr std::size_t kHugePage = std::size_t{2} << 20;

  LargeAllocator() = default;
  template <class U>
  LargeAllocator(const LargeAllocator<U>&) {}

  T* allocate(std::size_t n) {
    std::size_t bytes = n * sizeof(T);
    if (bytes < kLarge) return static_cast<T*>(::operator new(bytes));
    std::size_t mapped = Rounded(bytes);
    void* p = ::mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) throw std::bad_alloc();
    ::madvise(p, mapped, MADV_HUGEPAGE);
    return static_cast<T*>(p);
  }
  void deallocate(T* p, std::size_t n) {
    std::size_t bytes = n * sizeof(T);
    if (bytes < kLarge)
      ::operator delete(p);
    else
      ::munmap(p, Rounded(bytes));
  }
  friend bool operator==(const LargeAllocator&, const LargeAllocator&) { return true; }

 private:
  static std::size_t Rounded(std::size_t bytes) { return (bytes + kHugePage - 1) / kHugePage * kHugePage; }
};

using ByteBuffer = std::vector<std::uint8_t, LargeAllocator<std::uint8_t>>;

}  // namespace vntx::migrate
