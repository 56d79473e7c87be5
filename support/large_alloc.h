#ifndef PV_SUPPORT_LARGE_ALLOC_H_
#define PV_SUPPORT_LARGE_ALLOC_H_

// Memory for blocks of many megabytes (a million records' keys, a
// statement's cells): a block of at least kLargeBlock bytes is aligned to
// the system's large pages and asked to be backed by them, so that filling
// it costs a page fault per 2 MiB instead of one per 4 KiB (on a virtual
// machine a fault of 4 KiB can cost more than the work done on the page).
// Smaller blocks are ordinary ones.
//
//   std::vector<uint64_t, LargeAllocator<uint64_t>> words;

#include <cstddef>
#include <new>

namespace pv {

// Blocks from this size on are made of large pages.
inline constexpr size_t kLargeBlock = size_t{4} << 20;

// A block of `bytes`, as operator new gives one (or throws), and its
// release, given the same size.
void* AllocateLarge(size_t bytes);
void FreeLarge(void* p, size_t bytes);

template <class T>
struct LargeAllocator {
  using value_type = T;
  LargeAllocator() = default;
  template <class U>
  LargeAllocator(const LargeAllocator<U>&) {}

  T* allocate(size_t n) {
    if (n > static_cast<size_t>(-1) / sizeof(T)) throw std::bad_array_new_length();
    return static_cast<T*>(AllocateLarge(n * sizeof(T)));
  }
  void deallocate(T* p, size_t n) { FreeLarge(p, n * sizeof(T)); }

  template <class U>
  bool operator==(const LargeAllocator<U>&) const {
    return true;
  }
};

}  // namespace pv

#endif  // PV_SUPPORT_LARGE_ALLOC_H_
