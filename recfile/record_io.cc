// Record positioning and reading and writing whole records. A record is
// read and written with one positioned call at the position the engine
// keeps, unless block I/O is on: then records are served from a block read
// ahead, and appended records are held back in the file's write-behind
// group (write_behind.cc). In a NEW file with a directory the place of a
// record comes from the directory (record_directory.cc).

#include <cstdint>
#include <cstring>

#include "index/index_file.h"
#include "recfile/engine_error.h"
#include "recfile/layout.h"
#include "recfile/record_file.h"
#include "recfile/write_behind.h"
#include "support/coding.h"
#include "support/platform.h"
#include "support/share.h"

namespace pv {

namespace {

constexpr int kDosFileNotOpen = 103;

// Bytes read ahead, and bytes of appended records held back, per file.
constexpr size_t kIoBlockBytes = 64 * 1024;

}  // namespace

// ---------------------------------------------------------------------------
// The record directory

class RecordFile::DirectoryIo : public DirectoryFile {
 public:
  explicit DirectoryIo(RecordFile* file) : f_(file) {}
  void SetOperation(uint16_t operation) override { f_->operation_ = operation; }
  bool Size(uint64_t* size) override { return f_->QueryFileSize(size); }
  int Read(int64_t at, void* buf, size_t n) override {
    size_t got = 0;
    const int rc = f_->ReadBytes(at, buf, n, &got);
    return rc == kDosOk && got < n ? kDosShortRead : rc;
  }
  bool ReadWhole(int64_t at, void* buf, size_t n) override { return f_->ReadWhole(at, buf, n); }
  bool WriteWhole(int64_t at, const void* buf, size_t n) override {
    return f_->WriteWhole(at, buf, n);
  }
  void Report(int32_t code) override { f_->ReportError(code); }

 private:
  RecordFile* f_;
};

int64_t RecordFile::LocateRecord(int32_t n) {
  DirectoryIo io(this);
  return directory_.Locate(&io, header_.directory_root, n);
}

void RecordFile::AllocateSlot(int32_t n) {
  DirectoryIo io(this);
  directory_.Allocate(&io, header_.directory_root, n, definition_.record_length);
}

// ---------------------------------------------------------------------------
// Block I/O

void RecordFile::SetBlockIo(bool on) {
  if (!on) FlushWrites();
  block_io_ = on;
  read_block_size_ = 0;
  if (on) {
    read_block_.resize(kIoBlockBytes);
    if (write_behind_ != nullptr) {
      held_.bytes.resize(kIoBlockBytes);
      held_.seq.resize(buffer_.empty() ? 0 : held_.bytes.size() / buffer_.size());
    }
  }
}

const uint8_t* RecordFile::BufferedRecord(int32_t n) const {
  if (read_block_size_ == 0 || definition_.has_directory || n < 0 || n >= record_count_) {
    return nullptr;
  }
  const int64_t length = static_cast<int64_t>(buffer_.size());
  const int64_t at = int64_t{data_start_} + int64_t{n} * length - read_block_start_;
  if (at < 0 || at + length > static_cast<int64_t>(read_block_size_)) return nullptr;
  return read_block_.data() + at;
}

bool RecordFile::ReadFromBlock(size_t length) {
  const int64_t block_end = read_block_start_ + static_cast<int64_t>(read_block_size_);
  if (position_ < read_block_start_ || position_ + static_cast<int64_t>(length) > block_end) {
    read_block_size_ = 0;
    size_t got = 0;
    const int rc = ReadBytes(position_, read_block_.data(), read_block_.size(), &got);
    // A block that fails or ends before the record is not used: the record
    // is then read on its own, which reports exactly what it meets.
    if (rc != kDosOk || got < length) return false;
    read_block_start_ = position_;
    read_block_size_ = got;
  }
  std::memcpy(buffer_.data(), &read_block_[static_cast<size_t>(position_ - read_block_start_)],
              length);
  position_ += static_cast<int64_t>(length);
  return true;
}

// ---------------------------------------------------------------------------
// Positioning, reading and writing records

bool RecordFile::SeekThroughEnv(int64_t offset) {
  int rc = file_ == kNoFile ? kDosFileNotOpen : options_.env->Seek(file_, offset);
  if (rc != kDosOk) {
    ReportError(-rc);
    return false;
  }
  position_ = offset;
  error_code_ = 0;  // the seek's result is reported: success clears
  return true;
}

void RecordFile::SeekRecord(int32_t n) {
  operation_ = kOpSeekRecord;
  if (n < 0) n = 0;
  if (n > record_count_) n = record_count_;
  int64_t p = int64_t{data_start_} + int64_t{n} * definition_.record_length;
  if (format_kind_ == 2 && definition_.has_directory) {
    p = LocateRecord(n);
    if (p < 0) return;  // reported
    if (p == 0) {
      if (n != 0 && n != record_count_) {
        ReportError(kErrPastEnd);
        position_ = 0;
        current_record_ = n;
        return;
      }
      // An empty directory file, or the place of the next appended record:
      // the end of the file.
      uint64_t size = 0;
      if (!QueryFileSize(&size)) return;
      p = static_cast<int64_t>(size);
    }
  }
  if (!SeekTo(p)) return;
  current_record_ = n;
}

void RecordFile::ReadRecord() {
  operation_ = kOpReadRecord;
  if (error_code_ != 0) return;
  if (mode_ != 'A' && mode_ != 'R' && mode_ != 'U') {
    ReportError(kErrWrongOperation);
    return;
  }
  if (!Usable()) {
    ReportError(-kDosFileNotOpen);
    return;
  }
  const size_t length = buffer_.size();
  if (block_io_ && !shared_) {
    if (!FlushWrites()) return;
    if (length <= read_block_.size() && ReadFromBlock(length)) {
      std::memcpy(previous_.data(), buffer_.data(), length);
      return;
    }
  }
  for (;;) {
    size_t got = 0;
    int rc = ReadBytes(position_, buffer_.data(), length, &got);
    if (rc == kDosOk && got < length) rc = kDosShortRead;
    if (rc == kDosOk) {
      position_ += static_cast<int64_t>(got);
      break;
    }
    if (shared_) {
      int code = rc;
      if (!RetryOnShare(options_.env, data_path_, &code)) continue;  // waited; read again here
    }
    position_ += static_cast<int64_t>(got);
    ReportError(-rc);
    return;
  }
  std::memcpy(previous_.data(), buffer_.data(), length);
}

void RecordFile::ReadRecordAt(int32_t n) {
  const size_t length = buffer_.size();
  const int64_t at = int64_t{data_start_} + int64_t{n} * static_cast<int64_t>(length);
  // What SeekRecord and ReadRecord do for a record of the block read
  // ahead, when nothing else can happen on the way: no directory, no
  // records held back, a mode that reads, the buffers in place.
  if (n >= 0 && n < record_count_ && block_io_ && !shared_ && held_.count == 0 &&
      !definition_.has_directory && file_ != kNoFile &&
      (mode_ == 'A' || mode_ == 'R' || mode_ == 'U') && at >= read_block_start_ &&
      at + static_cast<int64_t>(length) <=
          read_block_start_ + static_cast<int64_t>(read_block_size_) &&
      Usable()) [[likely]] {
    operation_ = kOpSeekRecord;
    if (!SeekTo(at)) return;
    current_record_ = n;
    operation_ = kOpReadRecord;
    const uint8_t* record = &read_block_[static_cast<size_t>(at - read_block_start_)];
    CopyRecordBytes(buffer_.data(), record, length);
    CopyRecordBytes(previous_.data(), record, length);
    position_ = at + static_cast<int64_t>(length);
    return;
  }
  SeekRecord(n);
  ReadRecord();
}

void RecordFile::WriteRecord() {
  if (error_code_ != 0) return;
  if (AppendHeldBack(true)) return;
  operation_ = kOpWriteRecord;
  if (mode_ != 'A' && mode_ != 'U' && mode_ != 'W') {
    ReportError(kErrWrongOperation);
    return;
  }
  if (!Usable()) {
    ReportError(-kDosFileNotOpen);
    return;
  }
  const bool is_new = format_kind_ == 2;
  // Releases what an update keeps locked from the rereading of the counters
  // to their rewriting.
  auto unlock_counters = [this, is_new]() {
    if (!shared_) return;
    if (is_new) {
      UnlockBytes(0, kHeaderSize);
    } else {
      UnlockRecord(record_count_);
    }
  };
  const size_t length = buffer_.size();
  int32_t r = current_record_;
  bool append = false;
  if (mode_ == 'U') {
    FindEndRecord(false);
    if (error_code_ != 0) {
      ReportError(kErrEndRecordLost);
      return;
    }
    // Only an existing record can be rewritten: the place of the end
    // record (or of the next append) holds none.
    if ((r < 0 ? 0 : r) >= record_count_) {
      unlock_counters();
      ReportError(kErrPastEnd);
      return;
    }
    check_total_ = static_cast<uint16_t>(check_total_ - DecodeWord(&buffer_[length - 2]));
    SeekRecord(r);
    if (error_code_ != 0) {
      unlock_counters();
      return;
    }
    r = current_record_;
  } else {
    append = true;
    r = record_count_;
    // A record count at its limit leaves no number for another record.
    if (r == INT32_MAX) {
      ReportError(kErrPastEnd);
      return;
    }
    // A full block of held-back records goes first; when it fails, this
    // append finds the error standing, as it would after a failed write.
    if (!FlushFullBlock()) return;
    if (is_new && definition_.has_directory) {
      AllocateSlot(r);
      if (error_code_ != 0) return;
    }
    SeekRecord(r);
    if (error_code_ != 0) return;
  }

  const uint16_t check = CheckWordOf(buffer_.data());
  EncodeWord(&buffer_[length - 2], check);
  check_total_ = static_cast<uint16_t>(check_total_ + check);

  bool held = false;
  if (append && !HoldBack(r, check, &held)) return;
  if (!held && !WriteWhole(position_, buffer_.data(), length)) {
    if (!append) unlock_counters();
    return;
  }
  position_ += static_cast<int64_t>(length);
  if (append) {
    append_count_ = CounterPlus(append_count_, 1);
    record_count_++;
  }
  current_record_ = r;
  if (index_ != nullptr) {
    index_->UpdateIndex(buffer_.data(), append ? nullptr : previous_.data(), r);
  }
  if (mode_ == 'U') {
    WriteEnd();
    unlock_counters();
    if (error_code_ != 0) return;
    CloseOsFile();
    if (error_code_ != 0) return;
    OpenExisting();
  }
}

// ---------------------------------------------------------------------------
// Appending records that carry their check word

uint16_t RecordFile::CheckWordOf(const uint8_t* record) const {
  return RecordCheckWord(record, buffer_.size() / 2);
}

void RecordFile::AppendChecked() {
  if (!AppendHeldBack(false)) WriteRecord();
}

}  // namespace pv
