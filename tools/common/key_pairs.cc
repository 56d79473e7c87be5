#include "tools/common/key_pairs.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "tools/common/mix_bits.h"

namespace pv {

namespace {

// The radix sort's digits: two of 11 bits, the hash's highest 22 bits;
// entries that agree in them are few and put in order by insertion.
constexpr int kDigitBits = 11;
constexpr size_t kDigits = 2;
constexpr size_t kBuckets = size_t{1} << kDigitBits;
constexpr int kLowestSorted = 32 - static_cast<int>(kDigits) * kDigitBits;
constexpr uint32_t kSortedBits = ~((uint32_t{1} << kLowestSorted) - 1);
// Runs of entries up to this many are sorted by insertion.
constexpr size_t kInsertion = 32;
// How many entries ahead the merge asks for their places of the partners.
constexpr size_t kAhead = 16;

// Moves the entries of `from` to `to` in the order of one digit of their
// hash, each to the next place of its bucket; an entry is S words (0: the
// stride given).
template <size_t S>
void Scatter(const uint64_t* from, uint64_t* to, size_t count, size_t stride, int shift,
             std::array<size_t, kBuckets>& next) {
  const size_t s = S > 0 ? S : stride;
  for (size_t i = 0; i < count; i++) {
    const uint64_t* e = from + i * s;
    const size_t d = (static_cast<uint32_t>(e[0]) >> shift) & (kBuckets - 1);
    uint64_t* t = to + next[d]++ * s;
    for (size_t w = 0; w < s; w++) t[w] = e[w];
  }
}

}  // namespace

SortedKeys::SortedKeys(size_t key_size, size_t records)
    : key_words_((key_size + 7) / 8), stride_(1 + (key_size + 7) / 8) {
  words_.reserve(records * stride_);
}

uint8_t* SortedKeys::Add() {
  words_.push_back(static_cast<uint64_t>(count_) << 32);
  for (size_t w = 1; w < stride_; w++) words_.push_back(0);
  return reinterpret_cast<uint8_t*>(&words_[count_++ * stride_ + 1]);
}

int SortedKeys::Compare(size_t i, const SortedKeys& o, size_t j) const {
  const uint32_t x = Hash(i);
  const uint32_t y = o.Hash(j);
  if (x != y) return x < y ? -1 : 1;
  return std::memcmp(Key(i), o.Key(j), key_words_ * 8);
}

void SortedKeys::Sort(KeyWords* scratch) {
  // The hashes, and how many entries fall into each bucket of each digit.
  std::array<std::array<size_t, kBuckets>, kDigits> next{};
  for (size_t i = 0; i < count_; i++) {
    uint64_t* e = &words_[i * stride_];
    uint64_t h = 0x9e3779b97f4a7c15ULL;
    for (size_t w = 1; w <= key_words_; w++) h = MixBits(h ^ e[w]);
    const uint32_t hash = static_cast<uint32_t>(h);
    e[0] = (e[0] & 0xffffffff00000000ULL) | hash;
    for (size_t d = 0; d < kDigits; d++) {
      next[d][(hash >> (kLowestSorted + static_cast<int>(d) * kDigitBits)) & (kBuckets - 1)]++;
    }
  }
  // Each digit from the lowest: a stable pass that keeps the order of the
  // digits below it, and, for equal digits, the order of adding.
  if (scratch->size() < words_.size()) scratch->resize(words_.size());
  uint64_t* from = words_.data();
  uint64_t* to = scratch->data();
  for (size_t d = 0; d < kDigits; d++) {
    size_t place = 0;
    for (size_t& n : next[d]) {
      const size_t c = n;
      n = place;
      place += c;
    }
    const int shift = kLowestSorted + static_cast<int>(d) * kDigitBits;
    switch (stride_) {
      case 2: Scatter<2>(from, to, count_, stride_, shift, next[d]); break;
      case 3: Scatter<3>(from, to, count_, stride_, shift, next[d]); break;
      case 4: Scatter<4>(from, to, count_, stride_, shift, next[d]); break;
      default: Scatter<0>(from, to, count_, stride_, shift, next[d]); break;
    }
    std::swap(from, to);
  }
  // An odd number of passes leaves the sorted entries in the scratch block.
  if (from != words_.data()) {
    std::copy(from, from + count_ * stride_, words_.data());
  }
  // Entries whose hashes agree in the digits sorted, by the rest of the
  // hash and then the key's bytes.
  for (size_t i = 0; i < count_;) {
    const uint32_t sorted = Hash(i) & kSortedBits;
    size_t end = i + 1;
    while (end < count_ && (Hash(end) & kSortedBits) == sorted) end++;
    if (end - i > 1) SortRun(i, end);
    i = end;
  }
}

void SortedKeys::SortRun(size_t begin, size_t end) {
  if (end - begin > kInsertion) {
    // Only where hashes were made to agree: stably, by index.
    std::vector<size_t> order(end - begin);
    for (size_t i = 0; i < order.size(); i++) order[i] = begin + i;
    std::stable_sort(order.begin(), order.end(),
                     [this](size_t x, size_t y) { return Compare(x, *this, y) < 0; });
    std::vector<uint64_t> sorted;
    sorted.reserve(order.size() * stride_);
    for (size_t i : order) {
      sorted.insert(sorted.end(), words_.begin() + static_cast<ptrdiff_t>(i * stride_),
                    words_.begin() + static_cast<ptrdiff_t>((i + 1) * stride_));
    }
    std::copy(sorted.begin(), sorted.end(),
              words_.begin() + static_cast<ptrdiff_t>(begin * stride_));
    return;
  }
  // By insertion, an entry moving only past greater ones: stable.
  uint64_t held[kLongestKeyWords + 1];
  for (size_t i = begin + 1; i < end; i++) {
    size_t j = i;
    while (j > begin && Compare(j - 1, *this, i) > 0) j--;
    if (j == i) continue;
    std::copy(&words_[i * stride_], &words_[(i + 1) * stride_], held);
    std::copy_backward(&words_[j * stride_], &words_[i * stride_], &words_[(i + 1) * stride_]);
    std::copy(held, held + stride_, &words_[j * stride_]);
  }
}

void PairKeys(const SortedKeys& a, const SortedKeys& b, RecordNumbers* partner_a,
              RecordNumbers* partner_b) {
  partner_a->assign(a.size(), -1);
  partner_b->assign(b.size(), -1);
  size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    // Where the records ahead are paired, asked for now.
    if (i + kAhead < a.size()) {
      __builtin_prefetch(partner_a->data() + a.Record(i + kAhead), 1);
    }
    if (j + kAhead < b.size()) {
      __builtin_prefetch(partner_b->data() + b.Record(j + kAhead), 1);
    }
    const int c = a.Compare(i, b, j);
    if (c < 0) {
      i++;
    } else if (c > 0) {
      j++;
    } else {
      // The records of this key in both, each in the order of adding.
      size_t end_a = i + 1, end_b = j + 1;
      while (end_a < a.size() && a.Compare(end_a, a, i) == 0) end_a++;
      while (end_b < b.size() && b.Compare(end_b, b, j) == 0) end_b++;
      for (; i < end_a && j < end_b; i++, j++) {
        (*partner_a)[static_cast<size_t>(a.Record(i))] = b.Record(j);
        (*partner_b)[static_cast<size_t>(b.Record(j))] = a.Record(i);
      }
      i = end_a;
      j = end_b;
    }
  }
}

PartnerRecords::PartnerRecords(size_t length, const RecordNumbers& partner, int32_t first_b,
                               size_t b_count)
    : length_(length), stride_(length + sizeof(int32_t)), partner_of_b_(b_count, -1) {
  const size_t windows = (partner.size() + kWindow - 1) / kWindow;
  start_.assign(windows + 1, 0);
  for (size_t n = 0; n < partner.size(); n++) {
    if (partner[n] < 0) continue;
    partner_of_b_[static_cast<size_t>(partner[n] - first_b)] = static_cast<int32_t>(n);
    start_[(n >> kWindowBits) + 1]++;
  }
  for (size_t w = 0; w < windows; w++) start_[w + 1] += start_[w];
  next_.assign(start_.begin(), start_.end() - 1);
  block_.resize(start_[windows] * stride_);
  window_.resize(std::min(kWindow, partner.size()) * length_);  // no more than A's records
}

void PartnerRecords::Put(size_t m, const uint8_t* record) {
  const int32_t n = partner_of_b_[m];
  uint8_t* to = block_.data() + next_[static_cast<size_t>(n) >> kWindowBits]++ * stride_;
  std::memcpy(to, &n, sizeof n);
  std::memcpy(to + sizeof n, record, length_);
}

const uint8_t* PartnerRecords::Partner(size_t n) {
  const size_t w = n >> kWindowBits;
  if (w != placed_) {
    for (size_t i = start_[w]; i < start_[w + 1]; i++) {
      const uint8_t* from = block_.data() + i * stride_;
      int32_t at;
      std::memcpy(&at, from, sizeof at);
      std::memcpy(window_.data() + (static_cast<size_t>(at) & (kWindow - 1)) * length_,
                  from + sizeof at, length_);
    }
    placed_ = w;
  }
  return window_.data() + (n & (kWindow - 1)) * length_;
}

}  // namespace pv
