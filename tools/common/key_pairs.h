#ifndef PV_TOOLS_COMMON_KEY_PAIRS_H_
#define PV_TOOLS_COMMON_KEY_PAIRS_H_

// The records of two files paired by keys of a fixed number of bytes: the
// k-th record of a key in A with the k-th record of that key in B, as a
// keyed comparison pairs them.
//
// Each file's keys are held in one block as entries of a fixed size (a
// hash, the record's number, the key's bytes, rounded up to 8 bytes), and
// sorted by a radix sort of the hash that keeps record order within a key;
// the two sorted lists are then merged. Every pass runs through memory in
// order, which a table of keys reached by hash, touched at random places
// for every record, does not. Memory: an entry per record of each file
// (24 bytes for a key of up to 16 bytes), and, while a list is sorted, a
// second block as large as the larger list. Nothing is allocated per
// record.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "support/large_alloc.h"

namespace pv {

// Numbers of records, one a record of a file.
using RecordNumbers = std::vector<int32_t, LargeAllocator<int32_t>>;
// The words of SortedKeys.
using KeyWords = std::vector<uint64_t, LargeAllocator<uint64_t>>;

// The keys of one file's records, in record order until sorted.
class SortedKeys {
 public:
  // Keys of up to this many bytes.
  static constexpr size_t kLongestKey = 64;

  // Keys of `key_size` bytes (at most kLongestKey) for up to `records` records: reserved, taken
  // as records are added.
  SortedKeys(size_t key_size, size_t records);

  // Room for the key of the next record (numbered from 0 in the order of
  // adding), key_size bytes, all zero: the caller writes the key there
  // before the next Add.
  uint8_t* Add();

  size_t size() const { return count_; }

  // Sorts by key; records of the same key stay in the order they were
  // added. `scratch` is a block the sort may use and keep for the next.
  void Sort(KeyWords* scratch);

 private:
  friend void PairKeys(const SortedKeys& a, const SortedKeys& b, RecordNumbers* partner_a,
                       RecordNumbers* partner_b);
  uint32_t Hash(size_t i) const { return static_cast<uint32_t>(words_[i * stride_]); }
  int32_t Record(size_t i) const { return static_cast<int32_t>(words_[i * stride_] >> 32); }
  const uint64_t* Key(size_t i) const { return &words_[i * stride_ + 1]; }
  // The order of two entries: by hash, then by the key's bytes.
  int Compare(size_t i, const SortedKeys& o, size_t j) const;
  // Sorts the entries [begin, end) by Compare, stably.
  void SortRun(size_t begin, size_t end);

  static constexpr size_t kLongestKeyWords = kLongestKey / 8;
  size_t key_words_;  // the key's bytes in 8-byte words
  size_t stride_;     // words an entry: one for hash and record, the key's
  size_t count_ = 0;
  KeyWords words_;
};

// Pairs the sorted lists a and b (same key size): (*partner_a)[r] is the
// record of B paired with record r of A, -1 for none; (*partner_b) the
// same for B's records.
void PairKeys(const SortedKeys& a, const SortedKeys& b, RecordNumbers* partner_a,
              RecordNumbers* partner_b);

// The records of B that have partners in A, laid out in the order of
// their partners, so that A read in order finds each partner's bytes in
// memory in order. B is read once, in order, and each record it keeps is
// put into the part of one block that holds the partners of its window of
// A (4,096 records of A); the records of a window are placed by their
// partners into a small block, which stays in the processor's cache, as
// A's reading reaches it. No place of a large block is reached at random.
//
// Memory: the bytes of each kept record and 4 bytes beside it, in one
// block, 4 bytes a record of B, and a window of 4,096 records (or of A's
// records, when fewer). Nothing is allocated per record.
class PartnerRecords {
 public:
  // partner[n]: the number of the record of B paired with record n of A
  // (A counted from 0, B from first_b), -1 for none; records of `length`
  // bytes; b_count records of B from first_b.
  PartnerRecords(size_t length, const RecordNumbers& partner, int32_t first_b, size_t b_count);

  // Whether record m of B (counted from first_b) has a partner.
  bool Wanted(size_t m) const { return partner_of_b_[m] >= 0; }
  // Keeps the bytes of record m of B (Wanted), given in B's order.
  void Put(size_t m, const uint8_t* record);
  // The bytes of the partner of record n of A (one that has a partner),
  // asked for in A's order once every record is put; they hold until a
  // record of a later window is asked for.
  const uint8_t* Partner(size_t n);

 private:
  static constexpr size_t kWindowBits = 12;
  static constexpr size_t kWindow = size_t{1} << kWindowBits;

  size_t length_;
  size_t stride_;               // 4 bytes of the partner's number, then the record
  RecordNumbers partner_of_b_;  // n of A for each record of B, -1 none
  std::vector<size_t> start_;   // where each window's records begin in block_
  std::vector<size_t> next_;    // the next place of each window's records
  std::vector<uint8_t, LargeAllocator<uint8_t>> block_;
  std::vector<uint8_t> window_;
  size_t placed_ = static_cast<size_t>(-1);  // the window placed in window_
};

}  // namespace pv

#endif  // PV_TOOLS_COMMON_KEY_PAIRS_H_
