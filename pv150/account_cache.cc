#include "pv150/account_cache.h"

#include <algorithm>

#include "support/coding.h"

namespace pv {

bool AccountCache::KeyOf(std::span<const uint8_t> bytes, uint64_t* key) {
  const size_t n = bytes.size();
  if (n == 0 || n > kMaxBytes) return false;
  // Byte i of the field in bits 8 i to 8 i + 7: from four bytes at either
  // end, which hold the same bytes where they overlap.
  const uint8_t* p = bytes.data();
  uint64_t k;
  if (n >= 4) {
    const uint64_t first = DecodeLong(p);
    const uint64_t last = DecodeLong(p + n - 4);
    k = first | last << (8 * (n - 4));
  } else {
    k = p[0];
    for (size_t i = 1; i < n; i++) k |= uint64_t{p[i]} << (8 * i);
  }
  *key = k | (uint64_t{n} << 56);
  return true;
}

size_t AccountCache::SlotOf(uint64_t key) {
  // Fibonacci hashing: the top bits of the product spread neighbouring
  // account numbers over the table.
  return static_cast<size_t>(((key & ~kNoRange) * 0x9E3779B97F4A7C15ull) >> 48);
}

bool AccountCache::Find(std::span<const uint8_t> bytes, const Posting** postings) const {
  uint64_t key;
  if (!KeyOf(bytes, &key)) return false;
  const Slot& slot = slots_[SlotOf(key)];
  if ((slot.key & ~kNoRange) != key) return false;
  *postings = (slot.key & kNoRange) != 0 ? nullptr : slot.postings;
  return true;
}

void AccountCache::Prefetch(std::span<const uint8_t> bytes) const {
  uint64_t key;
  if (KeyOf(bytes, &key)) __builtin_prefetch(&slots_[SlotOf(key)]);
}

void AccountCache::Add(std::span<const uint8_t> bytes, const Posting* postings) {
  uint64_t key;
  if (!KeyOf(bytes, &key)) return;
  Slot& slot = slots_[SlotOf(key)];
  if (postings == nullptr) {
    slot.key = key | kNoRange;
  } else {
    slot.key = key;
    std::copy(postings, postings + 4, slot.postings);
  }
}

}  // namespace pv
