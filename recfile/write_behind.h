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

#include <cstdint>
#include <vector>

namespace pv {

class RecordFile;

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
