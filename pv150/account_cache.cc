#include "pv150/account_cache.h"

#include <algorithm>

namespace pv {

bool AccountCache::KeyOf(std::span<const uint8_t> bytes, uint64_t* key) {
  if (bytes.empty() || bytes.size() > kMaxBytes) return false;
  uint64_t k = 0;
  for (uint8_t b : bytes) k = (k << 8) | b;
  *key = k | (uint64_t{bytes.size()} << 56);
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
