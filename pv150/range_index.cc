#include "pv150/range_index.h"

#include <algorithm>
#include <utility>

namespace pv {

namespace {

// Bounds are grouped by their first two bytes, the top 16 bits of a key.
constexpr int kPrefixShift = 48;
constexpr size_t kPrefixes = size_t{1} << 16;

}  // namespace

uint64_t TextKey(const PStr& text) {
  uint64_t key = 0;
  for (int i = 0; i < kMaxKeyText; i++) key = key << 8 | (i < text.size() ? text[i] : 0);
  return key << 8 | static_cast<uint64_t>(text.size());
}

RangeIndex::RangeIndex(const RangeList& list) : list_(list) {
  for (const RangeEntry& e : list.entries) {
    if (e.low.size() > kMaxKeyText || e.high.size() > kMaxKeyText) {
      walk_ = true;
      return;
    }
    bounds_.push_back(TextKey(e.low));
    bounds_.push_back(TextKey(e.high));
  }
  std::sort(bounds_.begin(), bounds_.end());
  bounds_.erase(std::unique(bounds_.begin(), bounds_.end()), bounds_.end());
  by_prefix_.assign(kPrefixes + 1, 0);
  for (uint64_t key : bounds_) by_prefix_[(key >> kPrefixShift) + 1]++;
  for (size_t p = 0; p < kPrefixes; p++) by_prefix_[p + 1] += by_prefix_[p];

  // Entries in file order take the segments that no earlier entry took;
  // next_free[s] leads past the segments already taken.
  const size_t segments = 2 * bounds_.size() + 1;
  segments_.assign(segments, Segment());
  std::vector<size_t> next_free(segments + 1);
  for (size_t s = 0; s <= segments; s++) next_free[s] = s;
  auto find_free = [&next_free](size_t s) {
    size_t root = s;
    while (next_free[root] != root) root = next_free[root];
    while (next_free[s] != root) s = std::exchange(next_free[s], root);
    return root;
  };
  for (size_t n = 0; n < list.entries.size(); n++) {
    const RangeEntry& e = list.entries[n];
    const size_t low = SegmentOf(TextKey(e.low));
    const size_t high = SegmentOf(TextKey(e.high));
    for (size_t s = find_free(low); s <= high; s = find_free(s + 1)) {
      segments_[s].entry = static_cast<int32_t>(n);
      std::copy(std::begin(e.postings), std::end(e.postings), segments_[s].postings);
      next_free[s] = s + 1;
    }
  }
}

size_t RangeIndex::SegmentOf(uint64_t key) const {
  // The first bound of the key's two-byte prefix that is not below the
  // key, by a binary search whose steps are selections, not branches.
  const size_t prefix = static_cast<size_t>(key >> kPrefixShift);
  const uint64_t* at = bounds_.data() + by_prefix_[prefix];
  size_t n = by_prefix_[prefix + 1] - by_prefix_[prefix];
  while (n > 1) {
    const size_t half = n / 2;
    at = at[half] < key ? at + half : at;
    n -= half;
  }
  if (n == 1 && *at < key) at++;
  const size_t i = static_cast<size_t>(at - bounds_.data());
  return i < bounds_.size() && *at == key ? 2 * i + 1 : 2 * i;
}

const RangeEntry* RangeIndex::Find(const PStr& account) const {
  if (walk_ || account.size() > kMaxKeyText) return FindRange(list_, account);
  const int32_t n = segments_[SegmentOf(TextKey(account))].entry;
  return n < 0 ? nullptr : &list_.entries[static_cast<size_t>(n)];
}

const Posting* RangeIndex::FindPostings(const PStr& account) const {
  if (walk_ || account.size() > kMaxKeyText) {
    const RangeEntry* e = FindRange(list_, account);
    return e == nullptr ? nullptr : e->postings;
  }
  const Segment& s = segments_[SegmentOf(TextKey(account))];
  return s.entry < 0 ? nullptr : s.postings;
}

}  // namespace pv
