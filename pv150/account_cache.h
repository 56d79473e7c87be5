#ifndef PV_PV150_ACCOUNT_CACHE_H_
#define PV_PV150_ACCOUNT_CACHE_H_

// Remembers, by the bytes of an input record's account field, the postings
// that the account's range gives (or that it lies in no range). Records with
// the same bytes there have the same account text, so a record whose bytes
// were met before needs neither the text nor a lookup. A month posts to a
// few thousand accounts over and over; the cache has 65536 places, a newer
// account taking the place of an older one that falls on the same one.

#include <cstdint>
#include <span>
#include <vector>

#include "pv150/range_list.h"

namespace pv {

class AccountCache {
 public:
  // Fields of more than this many bytes are not kept.
  static constexpr size_t kMaxBytes = 7;

  // The postings kept for these bytes (null: the account lies in no range),
  // or false when the bytes are not kept.
  bool Find(std::span<const uint8_t> bytes, const Posting** postings) const;
  // Starts fetching the place of these bytes into the processor's cache,
  // for a Find soon after.
  void Prefetch(std::span<const uint8_t> bytes) const;
  // Keeps the answer for these bytes (a copy of the four postings).
  void Add(std::span<const uint8_t> bytes, const Posting* postings);

 private:
  struct Slot {
    uint64_t key = 0;  // the bytes, their number and "no range"; 0: empty
    Posting postings[4];
  };
  static constexpr uint64_t kNoRange = uint64_t{1} << 63;
  static bool KeyOf(std::span<const uint8_t> bytes, uint64_t* key);
  static size_t SlotOf(uint64_t key);

  std::vector<Slot> slots_ = std::vector<Slot>(size_t{1} << 16);
};

}  // namespace pv

#endif  // PV_PV150_ACCOUNT_CACHE_H_
