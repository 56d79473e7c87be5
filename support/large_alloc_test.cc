/*
 * Fills vectors on both sides of the large-block limit and checks their contents and alignment.
 */
#include "support/large_alloc.h"

#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

namespace pv {
namespace {

TEST(LargeAllocator, HoldsSmallAndLargeBlocksAsAnyVectorDoes) {
  for (size_t n :
       {size_t{0}, size_t{10}, kLargeBlock / 8 - 1, kLargeBlock / 8, 3 * kLargeBlock / 8}) {
    std::vector<uint64_t, LargeAllocator<uint64_t>> v;
    for (size_t i = 0; i < n; i++) v.push_back(i * 7);
    // Growth may leave spare capacity; trimmed, 524287 elements stay just below 4 MiB and 524288
    // reach it.
    v.shrink_to_fit();
    for (size_t i = 0; i < n; i += 4099) ASSERT_EQ(v[i], i * 7) << n;
    if (n * 8 >= kLargeBlock) {
      EXPECT_EQ(reinterpret_cast<uintptr_t>(v.data()) % (size_t{2} << 20), 0u) << n;
    }
  }
}

}  // namespace
}  // namespace pv
