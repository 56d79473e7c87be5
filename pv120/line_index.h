#ifndef PV_PV120_LINE_INDEX_H_
#define PV_PV120_LINE_INDEX_H_

// A lookup table over the StructureList that gives for every account the
// lines whose range holds it, in list order: exactly the lines that the walk
// of the whole list matches, in the order it meets them.
//
// The starts SUAU1 and the ends SUAU2 + 1 of all ranges cut the accounts
// into segments; every account of a segment lies inside the same lines, so
// each segment keeps its own list of line numbers, and a lookup is a binary
// search over the cuts. A structure whose lists would grow too large (very
// many ranges over the same accounts) is walked instead.

#include <cstdint>
#include <span>
#include <vector>

#include "pv120/structure.h"

namespace pv {

class LineIndex {
 public:
  // Builds the table over `list`; it describes the list as it is now (the
  // ranges of its lines must not change afterwards).
  explicit LineIndex(const StructureList& list);

  // Numbers (positions in the list) of the lines that hold `account`, in
  // list order. Valid until the next call.
  std::span<const uint32_t> Matches(int32_t account) const;

 private:
  const StructureList& list_;
  bool walk_ = false;
  // The segment of an account: the number of cuts at or below it.
  size_t SegmentOf(int32_t account) const;

  std::vector<int64_t> cuts_;  // ascending; segment j lies below cuts_[j]
  // Where the search for an account starts: the accounts from the first cut
  // on fall into buckets of 2^shift_ accounts, and bucket b's cuts begin
  // at cuts_[by_bucket_[b]].
  std::vector<uint32_t> by_bucket_;
  int shift_ = 0;
  std::vector<uint32_t> offsets_;  // segment j: lines_[offsets_[j] .. offsets_[j+1])
  std::vector<uint32_t> lines_;
  mutable std::vector<uint32_t> walked_;  // the result of a walk
};

}  // namespace pv

#endif  // PV_PV120_LINE_INDEX_H_
