#ifndef PV_RECFILE_WRITE_BEHIND_H_
#define PV_RECFILE_WRITE_BEHIND_H_

// Writing behind: the appended records of the files a run writes are held
// back in memory and written in blocks of many records instead of one
// call per record. A run makes one WriteBehindGroup and opens every file
// of the run with it (RecordFile::Open and CreateNew); the files with block I/O
// hold their appended records back in it, and the group keeps the order
// in which the records were made, over all of its files.
//
// What is on disk stays at every moment where record-by-record writing
// can leave it when the run ends: the held-back records of every file of
// the group are written together before any other write, create or close
// of a data file of the run, before any other read of a file that holds
// some, and before an error about any file of the run is reported (the
// engine's own, and a program's through RecordFile::ReportOwnError). When
// a held-back record cannot be
// written, every file of the group keeps exactly the records made before
// it (records written past them are cut off again), the failure is
// reported as that record's own WriteRecord would have reported it, with
// the file and its counters as they would have stood then, and the
// records made after it are dropped.
//
//   WriteBehindGroup write_behind;          // lives as long as the run
//   Options options;
//   options.block_io = true;
//   auto out = RecordFile::CreateNew(def, path, options, &write_behind);
//   ... out->WriteRecord() ...              // held back
//   out->Close();                           // written, then the counters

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
  BlockBytes bytes;            // room for one block of records
  std::vector<uint64_t> seq;   // the group's write number of each record
  size_t count = 0;
  size_t round_written = 0;    // bytes placed by the flush under way
  int64_t start = 0;           // the file offset of the first
  int32_t first_record = 0;
  int32_t append_count = 0;
  uint16_t check_total = 0;
  RecordFile* next = nullptr;  // the next file of the group that holds some
  bool listed = false;         // in the group's list of files that hold some

  // The number of records made before write number `seq`.
  size_t Before(uint64_t write) const;
};

class WriteBehindGroup {
 public:
  WriteBehindGroup();
  // Writes what the files still hold back and lets them go: from then on
  // they write record by record.
  ~WriteBehindGroup();
  WriteBehindGroup(const WriteBehindGroup&) = delete;
  WriteBehindGroup& operator=(const WriteBehindGroup&) = delete;

  // Writes the records the files of the group hold back; false after a
  // failure, which has been reported.
  bool Flush();

 private:
  friend class RecordFile;

  // The files opened with the group.
  void Join(RecordFile* file);
  void Leave(RecordFile* file);
  // Puts a file that holds its first record since the last flush on the
  // list of files that hold some.
  void List(RecordFile* file);
  uint64_t NextWrite() { return next_write_++; }

  std::vector<RecordFile*> members_;
  RecordFile* holding_ = nullptr;  // the files that hold records, the last listed first
  uint64_t next_write_ = 0;        // the number of the next record held back
};

}  // namespace pv

#endif  // PV_RECFILE_WRITE_BEHIND_H_
