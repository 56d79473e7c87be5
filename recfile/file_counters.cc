// The counters of a data file: its record count, check total and append
// count, kept in the end record of a plain file or in the header of a NEW
// file. They are read when the file is opened and again before an update,
// and written when a file that was appended to is closed and after every
// update; while the file is Shared, record locks guard them.

#include "recfile/engine_error.h"
#include "recfile/layout.h"
#include "recfile/record_file.h"
#include "support/platform.h"

namespace pv {

namespace {

constexpr int kDosFileNotOpen = 103;  // runtime: file not open
constexpr uint8_t kNewFormat = 2;

// The first byte of the record lock of record n: a negative n locks record
// 0, an n past the end the record after the end record.
uint32_t RecordLockOffset(int32_t n, int32_t count, uint16_t start, int32_t length) {
  int64_t m = n < 0 ? 0 : n > count ? int64_t{count} + 1 : n;
  return static_cast<uint32_t>(start + m * length);
}

}  // namespace

void RecordFile::CountRecords() {
  operation_ = kOpCountRecords;
  if (format_kind_ == kNewFormat) {
    record_count_ = static_cast<int32_t>(header_.record_count);
    if ((mode_ == 'A' || mode_ == 'U') && !definition_.has_directory) {
      // A header that counts more records than the file holds would have
      // the next append written far past the end of the file. (A reader
      // meets the read error of the first missing record instead.)
      uint64_t size = 0;
      if (!QueryFileSize(&size)) return;
      const int64_t end = int64_t{data_start_} + int64_t{record_count_} * definition_.record_length;
      if (record_count_ < 0 || end > static_cast<int64_t>(size)) {
        ReportError(kErrFileStructure);
        return;
      }
    }
    SeekRecord(0);
    current_record_ = -1;
    return;
  }
  uint64_t size = 0;
  if (!QueryFileSize(&size)) return;
  uint64_t count = size / static_cast<uint64_t>(definition_.record_length);
  if (count > static_cast<uint64_t>(INT32_MAX)) {
    ReportError(kErrFileStructure);
    return;
  }
  record_count_ = static_cast<int32_t>(count);
  if (record_count_ > 0) record_count_--;  // the last record is the end record
}

void RecordFile::FindEndRecord(bool release) {
  operation_ = kOpFindEndRecord;
  if (format_kind_ == kNewFormat) {
    ReadHeader(release);
    return;
  }
  uint8_t scratch[kMaxRecordBytes];
  const size_t length = static_cast<size_t>(definition_.record_length);
  check_total_ = 0;
  append_count_ = 0;
  error_code_ = 0;
  for (;;) {
    EncodeWord(scratch, 0);
    if (shared_) LockRecord(record_count_);
    SeekRecord(record_count_);
    if (error_code_ != 0) {
      if (shared_) UnlockRecord(record_count_);
      return;
    }
    size_t got = 0;
    int rc = ReadBytes(position_, scratch, length, &got);
    position_ += static_cast<int64_t>(got);
    if (rc != kDosOk || got < length) {
      if (shared_) UnlockRecord(record_count_);
      ReportError(kErrNoEndRecord);
      return;
    }
    if (DecodeWord(scratch) == kEndMark) {
      // Words that a very short record has no room for count as 0.
      check_total_ = length >= 4 ? DecodeWord(scratch + 2 * kEndWordCheckTotal) : 0;
      uint16_t appended = length >= 6 ? DecodeWord(scratch + 2 * kEndWordAppendCount) : 0;
      append_count_ = appended == 0xFFFF ? 0 : appended;
      break;
    }
    if (shared_) UnlockRecord(record_count_);
    record_count_++;
  }
  if (release && shared_) UnlockRecord(record_count_);
}

void RecordFile::ReadHeader(bool release) {
  operation_ = kOpReadHeader;
  check_total_ = 0;
  append_count_ = 0;
  error_code_ = 0;
  if (shared_) LockBytes(0, kHeaderSize);
  uint8_t raw[kHeaderSize];
  size_t got = 0;
  int rc = ReadBytes(0, raw, kHeaderSize, &got);
  if (rc != kDosOk || got < kHeaderSize) {
    if (shared_) UnlockBytes(0, kHeaderSize);
    // A header that is no longer whole cannot be right.
    ReportError(rc != kDosOk ? -rc : kErrFileStructure);
    return;
  }
  header_.DecodeFrom(raw);
  has_header_ = true;
  record_count_ = static_cast<int32_t>(header_.record_count);
  append_count_ = header_.AppendCount();
  check_total_ = header_.check_total;
  if (record_count_ < 0) {
    if (shared_) UnlockBytes(0, kHeaderSize);
    ReportError(kErrFileStructure);
    return;
  }
  if (release && shared_) UnlockBytes(0, kHeaderSize);
}

void RecordFile::WriteHeader() {
  operation_ = kOpWriteHeader;
  if (!has_header_) header_ = NewHeader();
  has_header_ = true;
  header_.SetCounters(record_count_, append_count_, check_total_);
  uint8_t raw[kHeaderSize];
  header_.EncodeTo(raw);
  WriteWhole(0, raw, kHeaderSize);
}

void RecordFile::WriteEnd() {
  operation_ = kOpWriteEnd;
  if (error_code_ != 0) return;
  if (!FlushWrites()) return;  // the records come before their count
  operation_ = kOpWriteEnd;
  if (format_kind_ == kNewFormat) {
    WriteHeader();
    return;
  }
  if (!Usable()) {
    ReportError(-kDosFileNotOpen);
    return;
  }
  // The end record is the buffer with its first words replaced; a record
  // too short for a word keeps only the words that fit.
  const size_t length = buffer_.size();
  EncodeWord(&buffer_[0], kEndMark);
  if (length >= 4) EncodeWord(&buffer_[2 * kEndWordCheckTotal], check_total_);
  if (length >= 6) {
    EncodeWord(&buffer_[2 * kEndWordAppendCount], static_cast<uint16_t>(append_count_));
  }
  SeekRecord(record_count_);
  if (error_code_ != 0) return;
  if (WriteWhole(position_, buffer_.data(), length)) position_ += static_cast<int64_t>(length);
}

// ---------------------------------------------------------------------------
// Locks (only when the file is Shared)

void RecordFile::LockBytes(uint32_t offset, uint32_t length) {
  if (file_ == kNoFile) return;
  // Refused locks are asked for again at once until granted.
  while (options_.env->LockRange(file_, offset, length) == kDosLockViolation) {
  }
}

void RecordFile::UnlockBytes(uint32_t offset, uint32_t length) {
  if (file_ == kNoFile) return;
  options_.env->UnlockRange(file_, offset, length);
}

void RecordFile::LockRecord(int32_t n) {
  LockBytes(RecordLockOffset(n, record_count_, data_start_, definition_.record_length),
            static_cast<uint32_t>(definition_.record_length));
}

void RecordFile::UnlockRecord(int32_t n) {
  UnlockBytes(RecordLockOffset(n, record_count_, data_start_, definition_.record_length),
              static_cast<uint32_t>(definition_.record_length));
}

}  // namespace pv
