#ifndef PV_PV150_RANGE_INDEX_H_
#define PV_PV150_RANGE_INDEX_H_

// A lookup table over the RangeList that gives for every account the entry
// FindRange's walk gives: the first entry in file order whose bounds enclose
// the account, comparing texts byte by byte with a prefix first.
//
// The distinct bounds of all entries cut the accounts into segments: each
// bound itself, and the open stretches between neighbouring bounds. Every
// account of a segment lies inside the same entries, so the first of them
// is computed once per segment when the table is built, and a lookup is a
// binary search over the bounds.

#include <cstdint>
#include <vector>

#include "pv150/range_list.h"
#include "support/pstr.h"

namespace pv {

class RangeIndex {
 public:
  // Builds the table over `list`, which must outlive it and stay unchanged.
  explicit RangeIndex(const RangeList& list);

  // The entry that FindRange(list, account) returns, or null.
  const RangeEntry* Find(const PStr& account) const;
  // The four postings of that entry, kept in the table itself so that the
  // lookup touches no entry of the list; null when there is none.
  const Posting* FindPostings(const PStr& account) const;

 private:
  struct Segment {
    int32_t entry = -1;  // number of the first entry holding it, -1: none
    Posting postings[4];
  };

  // Segment of a key: 2i + 1 for the bound bounds_[i] itself, 2i for the
  // stretch below it (2m above the last of m bounds).
  size_t SegmentOf(uint64_t key) const;

  const RangeList& list_;
  bool walk_ = false;             // texts too long for keys: FindRange's walk
  std::vector<uint64_t> bounds_;  // distinct bound keys, ascending
  // bounds_[by_prefix_[p] .. by_prefix_[p + 1]) begin with the two bytes p.
  std::vector<uint32_t> by_prefix_;
  std::vector<Segment> segments_;
};

// A key whose unsigned order is the byte order of texts of up to 7 bytes:
// the bytes from the top, zero-filled, then the length (so that a text sorts
// before every longer text it begins).
uint64_t TextKey(const PStr& text);
constexpr int kMaxKeyText = 7;

}  // namespace pv

#endif  // PV_PV150_RANGE_INDEX_H_
