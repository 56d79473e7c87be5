#ifndef PV_RECFILE_LIVE_RECORDS_H_
#define PV_RECFILE_LIVE_RECORDS_H_

// Reading a data file through once in record order, the loop of every
// reader of the suite's files: for each record number from 0 to the record
// count the file had when the walk began, ReadRecordAt (SeekRecord and
// ReadRecord) brings the record into the file's buffer, and a record whose
// field "VM" is not 0 is deleted and passed over (IsActiveRecord), unless every record is
// wanted. A read that fails ends the walk; the engine has reported it
// to the file's reporter.
//
//   std::unique_ptr<RecordFile> f = OpenToRead(definition, data_path);
//   if (f == nullptr) return false;
//   const RecordFile::FieldHandle md = f->ResolveField("MD");
//   LiveRecords records(f.get());
//   while (records.Next()) {
//     PStr account = f->GetField(md);
//   }
//   if (records.failed()) return false;
//   f->Close();
//
// The walk is header only: in the programs' record loops it costs nothing
// over the loop written out by hand.

#include <cstdint>
#include <memory>

#include "recfile/record_file.h"
#include "support/pstr.h"

namespace pv {

class LiveRecords {
 public:
  enum class Which {
    kLive,   // deleted records are passed over
    kEvery,  // every record, whatever its "VM" holds; "VM" is not read
  };

  explicit LiveRecords(RecordFile* file, Which which = Which::kLive)
      : file_(file), count_(file->RecordCount()), every_(which == Which::kEvery) {}

  LiveRecords(const LiveRecords&) = delete;
  LiveRecords& operator=(const LiveRecords&) = delete;

  // Reads the next record (the next live one with Which::kLive) into the
  // file's buffer and returns true. Returns false at the end, and when the
  // walk fails: a read fails, or `keep_going` answers false. `keep_going`
  // is asked after every read that succeeded, deleted records included,
  // before "VM" is looked at: a caller stops there for a failure of its
  // own (an output that refused a record), or counts its progress. After
  // a failure the walk reads nothing more.
  template <typename KeepGoing>
  bool Next(KeepGoing&& keep_going) {
    while (!failed_ && number_ + 1 < count_) {
      number_++;
      file_->ReadRecordAt(number_);
      if (file_->ErrorCode() != 0 || !keep_going()) {
        failed_ = true;
        return false;
      }
      if (every_ || file_->IsActiveRecord()) return true;
    }
    return false;
  }
  bool Next() {
    return Next([] { return true; });
  }

  // The number of the record read last, counted from 0; -1 before the
  // first. After a failure, the record whose read failed.
  int32_t number() const { return number_; }
  // True when the walk ended in a failure, not at the end of the file.
  bool failed() const { return failed_; }

 private:
  RecordFile* file_;
  int32_t count_;
  bool every_;
  int32_t number_ = -1;
  bool failed_ = false;
};

// Opens a data file in mode 'R' with `options` to be read through once,
// read ahead in blocks (SetBlockIo). Null when it cannot be opened: the
// engine has reported why to the reporter of `options`.
std::unique_ptr<RecordFile> OpenToRead(const PStr& definition_path, const PStr& data_path,
                                       const Options& options = Options());

}  // namespace pv

#endif  // PV_RECFILE_LIVE_RECORDS_H_
