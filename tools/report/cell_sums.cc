#include "tools/report/cell_sums.h"

#include <algorithm>
#include <array>
#include <limits>
#include <utility>

#include "tools/common/mix_bits.h"

namespace pv {

namespace {

constexpr size_t kFirstSlots = 1024;
// Cells reserved at most before they come, once this many have come.
constexpr size_t kReserveAt = size_t{1} << 16;
constexpr size_t kMostReserved = size_t{1} << 20;
// The radix sort's digits: at most 11 bits; runs of up to kInsertion cells
// are sorted by insertion.
constexpr int kMostDigitBits = 11;
constexpr size_t kInsertion = 32;
// Buckets of up to this many cells are sorted through a scratch block of
// that size.
constexpr size_t kBucketSort = size_t{1} << 16;
// Cells moved in place go by digits of 8 bits: the next places of all
// buckets then stay in the processor's cache.
constexpr int kPlaceDigitBits = 8;
// How many cells ahead of a bucket's next place are asked for.
constexpr size_t kAhead = 8;

bool CellBefore(const StatementCell& a, const StatementCell& b) {
  if (a.page != b.page) return a.page < b.page;
  if (a.row != b.row) return a.row < b.row;
  return a.column < b.column;
}

uint64_t Distance(int64_t value, int64_t low) {
  return static_cast<uint64_t>(value) - static_cast<uint64_t>(low);
}

// Page, row and column packed into one number that keeps their order.
struct Packing {
  int64_t low[3];
  uint64_t rows, columns;  // how many rows and columns the numbers span
  uint64_t operator()(const StatementCell& c) const {
    return (Distance(c.page, low[0]) * rows + Distance(c.row, low[1])) * columns +
           Distance(c.column, low[2]);
  }
};

// What sorting a bucket of cells by the bits below its digit takes.
struct Scratch {
  std::vector<StatementCell> cells;
  std::vector<uint64_t> keys, keys_to;
};

// Sorts the `count` cells of a bucket (count at most kBucketSort) by the
// lowest `bits` bits of their packed numbers: passes of a stable radix
// sort through a scratch block, each with the cells' numbers beside.
void SortBucket(StatementCell* cells, size_t count, int bits, const Packing& key,
                Scratch& scratch) {
  uint64_t* keys = scratch.keys.data();
  uint64_t* keys_to = scratch.keys_to.data();
  StatementCell* from = cells;
  StatementCell* to = scratch.cells.data();
  for (size_t i = 0; i < count; i++) keys[i] = key(cells[i]);
  const int passes = (bits + kMostDigitBits - 1) / kMostDigitBits;
  const int digit_bits = (bits + passes - 1) / passes;
  const uint64_t mask = (uint64_t{1} << digit_bits) - 1;
  std::array<size_t, size_t{1} << kMostDigitBits> next;
  for (int p = 0; p < passes; p++) {
    const int shift = p * digit_bits;
    std::fill(next.begin(), next.begin() + (ptrdiff_t{1} << digit_bits), 0);
    for (size_t i = 0; i < count; i++) next[(keys[i] >> shift) & mask]++;
    size_t at = 0;
    for (size_t d = 0; d <= mask; d++) at += std::exchange(next[d], at);
    for (size_t i = 0; i < count; i++) {
      const size_t t = next[(keys[i] >> shift) & mask]++;
      to[t] = from[i];
      keys_to[t] = keys[i];
    }
    std::swap(from, to);
    std::swap(keys, keys_to);
  }
  if (from != cells) std::copy(from, from + count, cells);
}

// Sorts `count` cells of distinct packed numbers that agree above their
// lowest `bits` bits, in place: by the highest digit of those bits into
// buckets, each cell moved straight to its place in its bucket, then each
// bucket by the bits below; a few cells by insertion.
void SortBits(StatementCell* cells, size_t count, int bits, const Packing& key, Scratch& scratch) {
  if (count <= kInsertion) {
    for (size_t i = 1; i < count; i++) {
      const StatementCell c = cells[i];
      const uint64_t k = key(c);
      size_t j = i;
      for (; j > 0 && key(cells[j - 1]) > k; j--) cells[j] = cells[j - 1];
      cells[j] = c;
    }
    return;
  }
  if (count <= kBucketSort) return SortBucket(cells, count, bits, key, scratch);
  const int digit_bits = std::min(bits, kPlaceDigitBits);
  const int shift = bits - digit_bits;
  const size_t buckets = size_t{1} << digit_bits;
  const uint64_t mask = buckets - 1;
  auto digit = [&](const StatementCell& c) { return (key(c) >> shift) & mask; };
  std::array<size_t, (size_t{1} << kMostDigitBits) + 1> start{};
  for (size_t i = 0; i < count; i++) start[digit(cells[i]) + 1]++;
  for (size_t b = 0; b < buckets; b++) start[b + 1] += start[b];
  std::array<size_t, size_t{1} << kMostDigitBits> next;
  std::copy(start.begin(), start.begin() + static_cast<ptrdiff_t>(buckets), next.begin());
  for (size_t b = 0; b < buckets; b++) {
    while (next[b] < start[b + 1]) {
      StatementCell c = cells[next[b]];
      for (size_t d = digit(c); d != b; d = digit(c)) {
        // Each bucket is filled in order: its next places asked for now
        // are there when the bucket's turn comes again.
        if (next[d] + kAhead < count) __builtin_prefetch(&cells[next[d] + kAhead], 1);
        std::swap(c, cells[next[d]++]);
      }
      cells[next[b]++] = c;
    }
  }
  if (shift == 0) return;
  for (size_t b = 0; b < buckets; b++) {
    SortBits(cells + start[b], start[b + 1] - start[b], shift, key, scratch);
  }
}

// The tag of a slot: the low half of the hash (the home place of a table
// of up to 2^32 slots, and more bits beside).
uint32_t Tag(uint64_t slot) { return static_cast<uint32_t>(slot >> 32); }

}  // namespace

CellSums::CellSums(size_t records)
    : slots_(kFirstSlots, 0), reserve_(std::min(records, kMostReserved)) {}

uint64_t CellSums::Hash(int64_t page, int64_t row, int64_t column) {
  return MixBits(static_cast<uint64_t>(page) ^
                 MixBits(static_cast<uint64_t>(row) ^ MixBits(static_cast<uint64_t>(column))));
}

bool CellSums::Sum(Overflow* overflow) {
  if (failed_) {
    pending_count_ = 0;
    *overflow = overflow_;
    return false;
  }
  // The slots of the batch asked for, then the cells of those slots, so
  // that the random places are reached together, not one after the other.
  uint64_t mask = slots_.size() - 1;
  for (size_t i = 0; i < pending_count_; i++) {
    Pending& p = pending_[i];
    p.hash = Hash(p.page, p.row, p.column);
    __builtin_prefetch(&slots_[p.hash & mask]);
  }
  for (size_t i = 0; i < pending_count_; i++) {
    const uint64_t slot = slots_[pending_[i].hash & mask];
    if (slot != 0 && Tag(slot) == static_cast<uint32_t>(pending_[i].hash)) {
      __builtin_prefetch(&cells_[static_cast<uint32_t>(slot) - 1]);
    }
  }
  for (size_t i = 0; i < pending_count_; i++) {
    const Pending& p = pending_[i];
    StatementCell& c = cells_[Find(p)];
    if (!AddAmount(&c.amount, p.amount) || !AddAmount(&c.second, p.second)) {
      failed_ = true;
      overflow_ = Overflow{c, p.record};
      pending_count_ = 0;
      *overflow = overflow_;
      return false;
    }
  }
  pending_count_ = 0;
  return true;
}

size_t CellSums::Index(int64_t page, int64_t row, int64_t column) {
  if (pending_count_ > 0) {
    Overflow ignored;  // kept, and told by the next AddTo or Sum
    Sum(&ignored);
  }
  return Find(Pending{page, row, column, 0, 0, 0, Hash(page, row, column)});
}

bool CellSums::AddTo(size_t n, int64_t amount, int64_t second, int32_t record, Overflow* overflow) {
  if (!failed_) {
    StatementCell& c = cells_[n];
    if (AddAmount(&c.amount, amount) && AddAmount(&c.second, second)) return true;
    failed_ = true;
    overflow_ = Overflow{c, record};
  }
  *overflow = overflow_;
  return false;
}

size_t CellSums::Find(const Pending& p) {
  const uint64_t mask = slots_.size() - 1;
  const uint32_t tag = static_cast<uint32_t>(p.hash);
  for (uint64_t i = p.hash & mask;; i = (i + 1) & mask) {
    const uint64_t slot = slots_[i];
    if (slot == 0) {
      if (2 * (cells_.size() + 1) > slots_.size()) {
        Grow();
        return Find(p);
      }
      // Once the file has shown many cells, room for as many as it says it
      // has records.
      if (cells_.size() == kReserveAt && reserve_ > cells_.capacity()) cells_.reserve(reserve_);
      cells_.push_back(StatementCell{p.page, p.row, p.column, 0, 0});
      slots_[i] = p.hash << 32 | cells_.size();
      return cells_.size() - 1;
    }
    if (Tag(slot) != tag) continue;
    const size_t n = static_cast<uint32_t>(slot) - 1;
    const StatementCell& c = cells_[n];
    if (c.page == p.page && c.row == p.row && c.column == p.column) return n;
  }
}

void CellSums::Grow() {
  // Each slot's tag is the low half of its cell's hash, which holds the
  // home place in any table of up to 2^32 slots: taken in the old order,
  // the slots go to places in the same order, not at random.
  std::vector<uint64_t, LargeAllocator<uint64_t>> old(2 * slots_.size(), 0);
  old.swap(slots_);
  const uint64_t mask = slots_.size() - 1;
  for (const uint64_t slot : old) {
    if (slot == 0) continue;
    uint64_t i = Tag(slot) & mask;
    while (slots_[i] != 0) i = (i + 1) & mask;
    slots_[i] = slot;
  }
}

StatementCells CellSums::Take() {
  slots_ = {};
  Sort();
  StatementCells cells = std::move(cells_);
  *this = CellSums();
  return cells;
}

void CellSums::Sort() {
  if (cells_.size() < 2) return;
  // The packed number: page, row and column as distances from the
  // smallest of each, in a number system whose digits are as wide as each
  // one's range.
  Packing k;
  int64_t high[3];
  k.low[0] = high[0] = cells_[0].page;
  k.low[1] = high[1] = cells_[0].row;
  k.low[2] = high[2] = cells_[0].column;
  for (const StatementCell& c : cells_) {
    k.low[0] = std::min(k.low[0], c.page), high[0] = std::max(high[0], c.page);
    k.low[1] = std::min(k.low[1], c.row), high[1] = std::max(high[1], c.row);
    k.low[2] = std::min(k.low[2], c.column), high[2] = std::max(high[2], c.column);
  }
  unsigned __int128 all = 1;
  for (int i = 0; i < 3; i++) {
    const uint64_t span = Distance(high[i], k.low[i]);
    all *= static_cast<unsigned __int128>(span) + 1;
    if (all > static_cast<unsigned __int128>(1) << 64) {
      std::sort(cells_.begin(), cells_.end(), CellBefore);
      return;
    }
  }
  k.rows = Distance(high[1], k.low[1]) + 1;
  k.columns = Distance(high[2], k.low[2]) + 1;
  const uint64_t largest = static_cast<uint64_t>(all - 1);
  Scratch scratch;
  const size_t most = std::min(cells_.size(), kBucketSort);
  scratch.cells.resize(most);
  scratch.keys.resize(most);
  scratch.keys_to.resize(most);
  SortBits(cells_.data(), cells_.size(), 64 - __builtin_clzll(largest), k,
           scratch);  // the cells differ: largest > 0
}

}  // namespace pv
