/*
 * Allocation and release choose between plain and aligned operator new and delete by the same size
 * test, so a different size could pick the wrong one.
 */
#include "support/large_alloc.h"

#include "support/platform.h"

namespace pv {

namespace {

constexpr std::align_val_t kLargePage{size_t{2} << 20};

}  // namespace

void* AllocateLarge(size_t bytes) {
  if (bytes < kLargeBlock) return ::operator new(bytes);
  void* p = ::operator new(bytes, kLargePage);
  AdviseLargePages(p, bytes);
  return p;
}

void FreeLarge(void* p, size_t bytes) {
  if (bytes < kLargeBlock) {
    ::operator delete(p);
  } else {
    ::operator delete(p, kLargePage);
  }
}

}  // namespace pv
