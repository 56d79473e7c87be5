#include "pv150/range_index.h"

#include <algorithm>
#include <utility>

namespace pv {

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

  // Entries in file order take the segments that no earlier entry took;
  // next_free[s] leads past the segments already taken.
  const size_t segments = 2 * bounds_.size() + 1;
  first_.assign(segments, -1);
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
      first_[s] = static_cast<int32_t>(n);
      next_free[s] = s + 1;
    }
  }
}

size_t RangeIndex::SegmentOf(uint64_t key) const {
  const auto at = std::lower_bound(bounds_.begin(), bounds_.end(), key);
  const size_t i = static_cast<size_t>(at - bounds_.begin());
  return at != bounds_.end() && *at == key ? 2 * i + 1 : 2 * i;
}

const RangeEntry* RangeIndex::Find(const PStr& account) const {
  if (walk_ || account.size() > kMaxKeyText) return FindRange(list_, account);
  const int32_t n = first_[SegmentOf(TextKey(account))];
  return n < 0 ? nullptr : &list_.entries[static_cast<size_t>(n)];
}

}  // namespace pv
