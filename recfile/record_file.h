#ifndef PV_RECFILE_RECORD_FILE_H_
#define PV_RECFILE_RECORD_FILE_H_

// RecordFile: one data file (.RDA, plain or NEW) opened in one mode together
// with its definition, record buffers, counters and error state.
//
// Every failure is a number: the failing operation stores it in ErrorCode(),
// builds the Czech message and hands it to the run's reporter
// (Options::reporter, support/errors.h). The programs' reporter ends the
// run at the first error. When a reporter returns (tests, tools), ReadRecord, WriteRecord
// and the end-record write do nothing while ErrorCode() is not 0, and Open
// goes no further; the field operations clear the error state.
//
// Typical use:
//   auto f = RecordFile::Open('R', "C:\\DEF\\OBRATY", "OBRATY.RDA");
//   for (int32_t n = 0; n < f->RecordCount(); n++) {
//     f->SeekRecord(n);
//     f->ReadRecord();
//     if (!f->IsActiveRecord()) continue;
//     PStr account = f->GetField("MD");
//   }
//   f->Close();

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "codec/field_def.h"
#include "recfile/engine_error.h"
#include "recfile/held_records.h"
#include "recfile/new_header.h"
#include "recfile/record_definition.h"
#include "recfile/record_directory.h"
#include "support/coding.h"
#include "support/console.h"
#include "support/options.h"
#include "support/pstr.h"

namespace pv {

class IndexFile;
struct PlainNumber;
class WriteBehindGroup;

class RecordFile {
 public:
  // Opens a data file in mode 'A', 'R', 'U' or 'W' (either case).
  // `definition_path` names an .RDF or, in mode 'W', a NEW data file whose
  // definition is used; ".RDF" / ".RDA" are appended to paths without an
  // extension. Never returns null: on failure the error has been reported
  // and the file stays unusable with ErrorCode() set (no OS file, no record
  // buffers; record operations then report, field operations read nothing).
  // A NEW file opened 'W' is made anew with its own definition, as
  // CreateNew makes it. Mode 'W' with an empty data path and a NEW data file
  // as definition is refused (15): the definition would be emptied.
  //
  // `options` (support/options.h) says how the file is read and written:
  // the Env, where failures are reported, what an identifier the
  // definition lacks reads as, how names split, the sharing of the open and
  // block I/O. The file keeps a copy. A file opened with the run's
  // `write_behind` group (recfile/write_behind.h) joins it.
  static std::unique_ptr<RecordFile> Open(char mode, const PStr& definition_path,
                                          const PStr& data_path, const Options& options = Options(),
                                          WriteBehindGroup* write_behind = nullptr);
  // Creates a new NEW-format data file from a definition and leaves it
  // open in mode 'W' for appending, positioned at record 0, with its record
  // count, check total and append count at 0.
  //
  // The new file is held for this file alone from its creation until it is
  // closed: another open of it, in any process, waits until then (see
  // RetryOnShare). An existing file of the name that cannot be read as a
  // data file is replaced as if it were not there, from the definition
  // file; an existing sound NEW file keeps its own definition.
  static std::unique_ptr<RecordFile> CreateNew(const PStr& definition_path, const PStr& data_path,
                                               const Options& options = Options(),
                                               WriteBehindGroup* write_behind = nullptr);
  // CreateNew in two steps, so that a run can find every definition of its
  // outputs before it empties any of them. PrepareNew does everything up
  // to the creation: the definition is read (from the existing file or the
  // definition file) and every error of that is reported, but the data
  // file is not changed. MakeNew then creates the file as CreateNew does;
  // false after an error, which has been reported.
  static std::unique_ptr<RecordFile> PrepareNew(const PStr& definition_path, const PStr& data_path,
                                                const Options& options = Options(),
                                                WriteBehindGroup* write_behind = nullptr);
  bool MakeNew();

  ~RecordFile();
  RecordFile(const RecordFile&) = delete;
  RecordFile& operator=(const RecordFile&) = delete;

  // Writes what the mode requires (end record or header in modes 'A' and
  // 'W'), closes the file and releases everything. Safe to call twice.
  void Close();

  // --- Record positioning and I/O -----------------------------------------
  // Positions at record n, clamped to 0..RecordCount().
  void SeekRecord(int32_t n);
  // Reads the record at the current position into the buffer.
  void ReadRecord();
  // Appends the buffer (modes 'A', 'W') or rewrites the current record
  // (mode 'U', after which the file is reopened at record 0).
  void WriteRecord();
  // SeekRecord(n) then ReadRecord(): the same state, calls into the Env
  // and reports, without the way through both where block I/O serves
  // record n from the block read ahead (the reading loops of the
  // programs).
  void ReadRecordAt(int32_t n);

  // --- Appending records that carry their check word ------------------------
  // For a caller that appends many records of one shape and keeps the sum
  // of their words as it builds them, so that no record's words need
  // summing again.
  //
  // The check word WriteRecord gives the record image `record`
  // (RecordLength() bytes): 12345 plus every word before the last, modulo
  // 65536.
  uint16_t CheckWordOf(const uint8_t* record) const;
  // WriteRecord for a buffer whose last word the caller has already set to
  // its check word, CheckWordOf(Buffer()): the same bytes, state and
  // errors, but the usual append of a file that writes behind takes the
  // check word as it stands and costs only the copy of the record and the
  // counting. A check word other than CheckWordOf(Buffer()) may be
  // written as it stands.
  void AppendChecked();

  // --- Field access by identifier ------------------------------------------
  // The first field whose identifier equals `ident` upper-cased, or null.
  const FieldDef* FindField(const PStr& ident) const;
  // Text form of a field of the buffer. An identifier the definition lacks
  // gives error 4, or "" when the options say so (MissingField).
  PStr GetField(const PStr& ident);
  // Stores text into a field of the buffer; unknown identifiers are skipped.
  void PutField(const PStr& ident, const PStr& text);
  // Raw value of an ftBitNumber / ftListedNumber field; 0 when unknown.
  uint16_t GetFieldInt(const PStr& ident);
  // True unless field "VM" holds a non-zero value.
  bool IsActiveRecord();

  // --- Fields resolved once -------------------------------------------------
  // A field looked up once, before a record loop. The operations on a handle
  // do exactly what the same operations by identifier do, without the
  // search. A handle belongs to the file that resolved it and holds until
  // that file is closed.
  struct FieldHandle {
    int index = -1;  // in Fields(); -1 when the definition lacks the field
    PStr ident;      // as the caller gave it: the subject of error 4
    // Whether the field lies inside a record of `fits_bytes` bytes, the
    // record length when the handle was made.
    size_t fits_bytes = 0;
    bool fits = false;
    // The bytes [span_begin, span_end) of a record that hold the field
    // (FieldSpan); an empty span when it has none.
    int span_begin = 0;
    int span_end = 0;
  };
  FieldHandle ResolveField(const PStr& ident) const;
  PStr GetField(const FieldHandle& field);
  // The bytes of the record buffer that the field's text is made from:
  // records equal there give the field the same text. Empty when the field
  // is missing or does not fit the record.
  std::span<const uint8_t> FieldBytes(const FieldHandle& field) const;
  // TextToReal(GetField(field)).value taken straight from the record words
  // where the field allows it (DecimalValue, on a field that lies inside
  // the record), clearing the error state as GetField does. Returns false,
  // having done nothing, for any other field: the caller then takes the
  // text.
  bool GetFieldReal(const FieldHandle& field, double* value);
  // The digits and sign of a decimal field (DecimalDigits, on a field that
  // lies inside the record), clearing the error state as GetField does.
  // Returns false, having done nothing, for any other field.
  bool GetFieldDigits(const FieldHandle& field, uint64_t* digits, bool* negative);
  // TextToInt(GetField(field)).value taken straight from the record where
  // the field allows it (PackedDigitsValue, on a field that lies inside the
  // record), clearing the error state as GetField does. Returns false,
  // having done nothing, for any other field: the caller then takes the
  // text.
  bool GetFieldInteger(const FieldHandle& field, int32_t* value);
  // The number of a field: *value := TextToReal(GetField(field)).value, by
  // GetFieldReal where it can, else from the text, which then also goes to
  // *text when `text` is given. True when the value came straight from the
  // record and no text was made.
  bool GetFieldAsReal(const FieldHandle& field, double* value, PStr* text = nullptr) {
    return GetFieldReal(field, value) || GetFieldRealFromText(field, value, text);
  }
  // *value := TextToInt(GetField(field)).value, by GetFieldInteger where it
  // can, else from the text. True when no text was made.
  bool GetFieldAsInteger(const FieldHandle& field, int32_t* value);
  void PutField(const FieldHandle& field, const PStr& text);
  // PutField(field, PlainNumberText(number)) done straight from the parts
  // where the field allows it (PlainNumberToField, on a field that lies
  // inside the record), clearing the error state as PutField does. Returns
  // false, having done nothing, for any other field or number: the caller
  // then puts the text.
  bool PutFieldNumber(const FieldHandle& field, const PlainNumber& number);
  uint16_t GetFieldInt(const FieldHandle& field);

  // --- Block I/O --------------------------------------------------------------
  // Reads ahead in blocks of many records instead of one call per record,
  // and when the file was opened with a write-behind group writes behind
  // in it: appended records are held back and written
  // together, as recfile/write_behind.h tells. On from the open when the
  // options say so, else off; never used while the file is Shared. Only
  // appends at the end of the file are held back, never those to a file
  // with a directory or an index. Turning block I/O off first writes what
  // the file holds.
  void SetBlockIo(bool on);
  // A program's own failure in a run that writes this file, on the route
  // of the engine's errors (support/errors.h): the records the run's
  // write-behind group holds back are written first, then the failure goes
  // to the file's reporter. The file's error state is left alone.
  void ReportOwnError(const PStr& message, MessagePage page = MessagePage::kKamenicky,
                      const PStr& subject = PStr());
  // The options the file was opened with.
  const Options& options() const { return options_; }
  // The bytes of record n when the block read ahead already holds them,
  // else null; reads nothing and reports nothing. Lets a caller look one
  // record ahead.
  const uint8_t* BufferedRecord(int32_t n) const;

  // --- State ----------------------------------------------------------------
  int32_t ErrorCode() const { return error_code_; }
  int32_t RecordCount() const { return record_count_; }
  int32_t CurrentRecord() const { return current_record_; }
  int32_t AppendCount() const { return append_count_; }
  uint16_t CheckTotal() const { return check_total_; }
  const PStr& DataPath() const { return data_path_; }
  const PStr& Message() const { return message_; }
  int RecordLength() const { return definition_.record_length; }
  const std::vector<FieldDef>& Fields() const { return definition_.fields; }
  const RecordDefinition& Definition() const { return definition_; }
  bool IsNewFormat() const { return format_kind_ == 2; }
  bool HasDirectory() const { return definition_.has_directory; }
  bool IsOpen() const { return is_open_; }
  // The NEW header as last read or written (142 bytes, encoded at the
  // call); null for a plain file.
  const uint8_t* Header() const;
  // The current record image (RecordLength() bytes).
  const uint8_t* Buffer() const { return buffer_.data(); }
  uint8_t* MutableBuffer() { return buffer_.data(); }

 private:
  RecordFile();

  friend class RecordFileInternals;  // tests
  friend class WriteBehindGroup;
  // The data file as the directory operations use it (record_io.cc).
  class DirectoryIo;

  // GetFieldAsReal's way through the text; returns false.
  bool GetFieldRealFromText(const FieldHandle& field, double* value, PStr* text);

  // Lifecycle (record_file.cc).
  // Mode 'W' stops before the file is created when `create` is false;
  // CreateDataFile() is the rest.
  void OpenSteps(char mode, const PStr& definition_path, const PStr& data_path, bool create = true);
  void CreateDataFile();
  // Forgets what the probe of an unreadable existing file took from it.
  void ForgetProbedDefinition();
  void ProbeDataFile(const PStr& path, bool read_only);
  bool ApplyNewHeader();
  void ReadDescriptors();
  // The definition of a plain file, from its .RDF.
  void ReadDefinition(const PStr& path);
  void OpenExisting();
  void ClearBuffer();
  void CloseOsFile();
  void Abandon();

  // The counters in the end record or the header, and the record locks
  // (file_counters.cc).
  void CountRecords();
  void FindEndRecord(bool release);
  void ReadHeader(bool release);
  void WriteHeader();
  void WriteEnd();
  void LockRecord(int32_t n);
  void UnlockRecord(int32_t n);
  void LockBytes(uint32_t offset, uint32_t length);
  void UnlockBytes(uint32_t offset, uint32_t length);

  // Record positioning and I/O, reading ahead (record_io.cc).
  int64_t LocateRecord(int32_t n);
  void AllocateSlot(int32_t n);
  // Positions at `offset` (the Env validates it); false after a failure,
  // which has been reported. An Env whose seeks only validate is not asked
  // for what it would grant.
  bool SeekTo(int64_t offset) {
    if (seek_only_validates_ && file_ != kNoFile && offset >= 0) [[likely]] {
      position_ = offset;
      error_code_ = 0;  // the seek's result is reported: success clears
      return true;
    }
    return SeekThroughEnv(offset);
  }
  bool SeekThroughEnv(int64_t offset);
  bool ReadFromBlock(size_t length);
  // The append count goes round in 32 bits, as the file keeps it.
  static int32_t CounterPlus(int32_t count, int64_t n) {
    return static_cast<int32_t>(static_cast<uint32_t>(count) + static_cast<uint32_t>(n));
  }

  // Creating a NEW file (create_new.cc).
  void WriteNewLayout();
  bool WriteValueList(const ValueList& list, int64_t at, int64_t* list_bytes);
  bool WriteHeaderBytes(const NewHeader& header);

  // The field of a handle when it lies inside the record buffer, else null.
  const FieldDef* FittingField(const FieldHandle& field) const;

  // Error reporting (engine_error.cc).
  void ReportError(int32_t code);

  // Writing behind (write_behind.cc). FlushWrites writes the held-back
  // records of the group when this file holds some, FlushGroupWrites when
  // any file of the group does; false after a failure, which has been
  // reported.
  bool HoldsBackWrites() const {
    return block_io_ && write_behind_ != nullptr && !shared_ && !definition_.has_directory &&
           index_ == nullptr && !buffer_.empty() && buffer_.size() <= held_.bytes.size();
  }
  bool FlushWrites();
  bool FlushGroupWrites();
  // Takes the options of an open, joining the write-behind group.
  void TakeOptions(const Options& options, WriteBehindGroup* write_behind);
  // Holds the buffer, record r with check word `check`, back when the file
  // writes behind and the record extends it (*held true). False after a
  // failure to write what was held before, which has been reported.
  bool HoldBack(int32_t r, uint16_t check, bool* held);
  // The group's number for the record held back next.
  uint64_t NextWriteNumber();
  // The append of WriteRecord (with `make_check`) or AppendChecked where
  // the record extends the records held back and their block has room for
  // it; false, having done nothing, for every other append.
  bool AppendHeldBack(bool make_check) {
    const size_t length = buffer_.size();
    const size_t count = held_.count;
    const int32_t r = record_count_;
    const int64_t at = int64_t{data_start_} + int64_t{r} * static_cast<int64_t>(length);
    if (error_code_ != 0 || (mode_ != 'A' && mode_ != 'W') || !Usable() || count == 0 ||
        r == INT32_MAX || !HoldsBackWrites() || (count + 1) * length > held_.bytes.size() ||
        held_.start + static_cast<int64_t>(count * length) != at) {
      return false;
    }
    operation_ = kOpSeekRecord;
    if (!SeekTo(at)) return true;
    current_record_ = r;
    if (make_check) EncodeWord(&buffer_[length - 2], CheckWordOf(buffer_.data()));
    const uint16_t check = DecodeWord(&buffer_[length - 2]);
    check_total_ = static_cast<uint16_t>(check_total_ + check);
    held_.seq[count] = NextWriteNumber();
    CopyRecordBytes(&held_.bytes[count * length], buffer_.data(), length);
    held_.count = count + 1;
    position_ = at + static_cast<int64_t>(length);
    append_count_ = CounterPlus(append_count_, 1);
    record_count_++;
    return true;
  }
  // Writes the held-back records when one more would not fit; false after
  // a failure, which has been reported.
  bool FlushFullBlock();
  // The counters as they stood after the first `kept` held-back records.
  void PutBackCounters(size_t kept);
  void LeaveWriteBehind();

  // Positioned I/O on the data file. Read/WriteBytes return the DOS code
  // (103 when the file is not open). ReadWhole and WriteWhole report a
  // failure themselves and return false.
  int ReadBytes(int64_t offset, void* buf, size_t n, size_t* got);
  int WriteBytes(int64_t offset, const void* buf, size_t n, size_t* written);
  bool ReadWhole(int64_t offset, void* buf, size_t n);
  bool WriteWhole(int64_t offset, const void* buf, size_t n);
  bool QueryFileSize(uint64_t* size);
  // True when the record buffers exist and the file is open.
  bool Usable() const {
    return is_open_ && definition_.record_length > 0 &&
           buffer_.size() == static_cast<size_t>(definition_.record_length) &&
           previous_.size() == buffer_.size();
  }

  Options options_;
  bool seek_only_validates_ = false;  // options_.env->SeekOnlyValidates()
  RecordDefinition definition_;

  // File and counters.
  PStr data_path_;
  PStr message_;
  PStr rejected_;  // the number text PutField was refused last (code 6)
  int file_ = -1;
  uint8_t format_kind_ = 0;
  NewHeader header_;  // of a NEW file, as last read or written
  bool has_header_ = false;
  mutable uint8_t header_bytes_[NewHeader::kSize] = {};  // Header()'s image
  uint16_t data_start_ = 0;
  char mode_ = 0;
  std::vector<uint8_t> buffer_;
  std::vector<uint8_t> previous_;
  uint16_t check_total_ = 0;
  int32_t record_count_ = 0;
  int32_t append_count_ = 0;
  bool shared_ = false;
  bool is_open_ = false;
  std::unique_ptr<IndexFile> index_;
  int32_t current_record_ = -1;
  RecordDirectory directory_;  // and the path of its last lookup
  int32_t error_code_ = 0;
  uint16_t operation_ = 0;
  int64_t position_ = 0;  // byte offset of the next record read or write
  // While an existing file that mode 'W' replaces is probed: a structure
  // error is noted in `unreadable_` instead of being reported.
  bool probing_replaced_ = false;
  bool unreadable_ = false;
  bool prepared_ = false;  // PrepareNew done, MakeNew not yet
  FieldHandle vm_;         // "VM", looked up at the first IsActiveRecord
  bool vm_resolved_ = false;

  // Block I/O: the block read last, the run's group written behind in
  // (until the group ends) and the appended records
  // held back there.
  bool block_io_ = false;
  BlockBytes read_block_;
  int64_t read_block_start_ = 0;
  size_t read_block_size_ = 0;
  WriteBehindGroup* write_behind_ = nullptr;
  HeldRecords held_;
  // The size of the data file as this engine knows it (-1: not known).
  int64_t known_end_ = -1;
};

}  // namespace pv

#endif  // PV_RECFILE_RECORD_FILE_H_
