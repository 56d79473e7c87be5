#ifndef PV_RECFILE_WRITE_BEHIND_H_
#define PV_RECFILE_WRITE_BEHIND_H_

// Writing behind: the appended records of the files a run writes are held
// back in memory and written in blocks of many records instead of one
// call per record. A run makes one WriteBehindGroup and gives it to the
// files it writes behind (RecordFile::SetBlockIo); the group keeps the
// order in which the records were made, over all of its files.
//
// What is on disk stays at every moment where record-by-record writing
// can leave it when the run ends: the held-back records of every file of
// the group are written together before any other write, create or close
// of a data file, before any other read of a file that holds some, and
// before an engine error is reported (RecordFile::FlushAllWrites does the
// same for a program's own message). When a held-back record cannot be
// written, every file of the group keeps exactly the records made before
// it (records written past them are cut off again), the failure is
// reported as that record's own WriteRecord would have reported it, with
// the file and its counters as they would have stood then, and the
// records made after it are dropped.
//
//   WriteBehindGroup write_behind;          // lives as long as the run
//   out->SetBlockIo(true, &write_behind);
//   ... out->WriteRecord() ...              // held back
//   out->Close();                           // written, then the counters

#include <cstddef>
#include <cstdint>
#include <vector>

namespace pv {

class RecordFile;

// The appended records one file holds back, in the order they were made,
// and the counters of the file as they stood before the first of them.
struct HeldRecords {
  std::vector<uint8_t> bytes;  // room for one block of records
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

  // Flushes every group there is. The engine's error route calls it
  // (through RecordFile::FlushAllWrites) for a file that need not belong
  // to the group: a report about any file, a file being created, a write
  // to any file. A run has one group; several (tests) flush one by one.
  static bool FlushAll();

 private:
  friend class RecordFile;

  // The files the group lets write behind.
  void Join(RecordFile* file);
  void Leave(RecordFile* file);
  // Puts a file that holds its first record since the last flush on the
  // list of files that hold some.
  void List(RecordFile* file);
  uint64_t NextWrite() { return next_write_++; }

  std::vector<RecordFile*> members_;
  RecordFile* holding_ = nullptr;  // the files that hold records, the last listed first
  uint64_t next_write_ = 0;        // the number of the next record held back
  WriteBehindGroup* next_group_ = nullptr;
};

}  // namespace pv

#endif  // PV_RECFILE_WRITE_BEHIND_H_
