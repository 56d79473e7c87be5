#include "pv120/line_index.h"

#include <algorithm>

namespace pv {

namespace {

// Beyond this many entries in all segment lists the list is walked.
constexpr size_t kMaxIndexEntries = size_t{1} << 22;

}  // namespace

LineIndex::LineIndex(const StructureList& list) : list_(list) {
  for (const StructureLine& line : list) {
    if (line.suau1 > line.suau2) continue;  // matches no account
    cuts_.push_back(line.suau1);
    cuts_.push_back(int64_t{line.suau2} + 1);
  }
  std::sort(cuts_.begin(), cuts_.end());
  cuts_.erase(std::unique(cuts_.begin(), cuts_.end()), cuts_.end());

  // Segment j holds the accounts a with j cuts at or below a. A line
  // covers the segments after its start's cut up to its end's cut.
  auto cut_number = [this](int64_t cut) {
    return static_cast<size_t>(std::lower_bound(cuts_.begin(), cuts_.end(), cut) - cuts_.begin());
  };
  const size_t segments = cuts_.size() + 1;
  std::vector<int64_t> change(segments + 1, 0);
  for (const StructureLine& line : list) {
    if (line.suau1 > line.suau2) continue;
    change[cut_number(line.suau1) + 1]++;
    change[cut_number(int64_t{line.suau2} + 1) + 1]--;
  }
  offsets_.assign(segments + 1, 0);
  int64_t covering = 0;
  size_t total = 0;
  for (size_t j = 0; j < segments; j++) {
    covering += change[j];
    offsets_[j] = static_cast<uint32_t>(total);
    total += static_cast<size_t>(covering);
    if (total > kMaxIndexEntries) {
      walk_ = true;
      cuts_.clear();
      offsets_.clear();
      return;
    }
  }
  offsets_[segments] = static_cast<uint32_t>(total);

  // About one bucket per cut.
  if (!cuts_.empty()) {
    const uint64_t span = static_cast<uint64_t>(cuts_.back() - cuts_.front()) + 1;
    while ((span >> shift_) > cuts_.size()) shift_++;
    const size_t buckets = static_cast<size_t>((span - 1) >> shift_) + 2;
    by_bucket_.resize(buckets);
    size_t c = 0;
    for (size_t b = 0; b < buckets; b++) {
      const int64_t start = cuts_.front() + (static_cast<int64_t>(b) << shift_);
      while (c < cuts_.size() && cuts_[c] < start) c++;
      by_bucket_[b] = static_cast<uint32_t>(c);
    }
  }

  // Lines in list order append themselves to every segment they cover.
  lines_.resize(total);
  std::vector<uint32_t> fill(offsets_.begin(), offsets_.end() - 1);
  for (size_t n = 0; n < list.size(); n++) {
    const StructureLine& line = list[n];
    if (line.suau1 > line.suau2) continue;
    const size_t last = cut_number(int64_t{line.suau2} + 1);
    for (size_t j = cut_number(line.suau1) + 1; j <= last; j++) {
      lines_[fill[j]++] = static_cast<uint32_t>(n);
    }
  }
}

size_t LineIndex::SegmentOf(int32_t account) const {
  if (cuts_.empty() || account < cuts_.front()) return 0;
  const uint64_t b = static_cast<uint64_t>(int64_t{account} - cuts_.front()) >> shift_;
  if (b + 1 >= by_bucket_.size()) return cuts_.size();  // at or past the last cut
  // The cuts at or below the account: all before the bucket's first cut,
  // and those of the bucket up to the account.
  const auto first = cuts_.begin() + by_bucket_[b];
  const auto last = cuts_.begin() + by_bucket_[b + 1];
  return static_cast<size_t>(std::upper_bound(first, last, int64_t{account}) - cuts_.begin());
}

std::span<const uint32_t> LineIndex::Matches(int32_t account) const {
  if (walk_) {
    walked_.clear();
    for (size_t n = 0; n < list_.size(); n++) {
      if (list_[n].Holds(account)) walked_.push_back(static_cast<uint32_t>(n));
    }
    return walked_;
  }
  const size_t j = SegmentOf(account);
  return std::span<const uint32_t>(lines_.data() + offsets_[j], offsets_[j + 1] - offsets_[j]);
}

}  // namespace pv
