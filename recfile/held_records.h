#ifndef PV_RECFILE_HELD_RECORDS_H_
#define PV_RECFILE_HELD_RECORDS_H_

// The block buffers of block I/O and the appended records a file holds
// back in its run's write-behind group (recfile/write_behind.h), as a
// RecordFile keeps them.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <utility>
#include <vector>

namespace pv {

class RecordFile;

// The allocator of the block buffers of block I/O: the bytes a buffer is
// made with are left as they are, since every byte is written before it
// is read, so that a file opened for a few records costs no pass over a
// whole block.
template <typename T>
struct UninitializedAllocator : std::allocator<T> {
  template <typename U>
  struct rebind {
    using other = UninitializedAllocator<U>;
  };
  UninitializedAllocator() = default;
  template <typename U>
  UninitializedAllocator(const UninitializedAllocator<U>&) noexcept {}
  template <typename U>
  void construct(U* p) noexcept {
    ::new (static_cast<void*>(p)) U;
  }
  template <typename U, typename... Args>
  void construct(U* p, Args&&... args) {
    ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
  }
};
using BlockBytes = std::vector<uint8_t, UninitializedAllocator<uint8_t>>;

// The appended records one file holds back, in the order they were made,
// and the counters of the file as they stood before the first of them.
struct HeldRecords {
  BlockBytes bytes;           // room for one block of records
  std::vector<uint64_t> seq;  // the group's write number of each record
  size_t count = 0;
  size_t round_written = 0;  // bytes placed by the flush under way
  int64_t start = 0;         // the file offset of the first
  int32_t first_record = 0;
  int32_t append_count = 0;
  uint16_t check_total = 0;
  RecordFile* next = nullptr;  // the next file of the group that holds some
  bool listed = false;         // in the group's list of files that hold some

  // The number of records made before write number `seq`.
  size_t Before(uint64_t write) const {
    const uint64_t* first = seq.data();
    return static_cast<size_t>(std::lower_bound(first, first + count, write) - first);
  }
};

}  // namespace pv

#endif  // PV_RECFILE_HELD_RECORDS_H_
