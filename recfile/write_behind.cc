// The write-behind group, and the part of a RecordFile that holds back
// its appended records in it.

#include "recfile/write_behind.h"

#include <algorithm>
#include <cstring>

#include "recfile/engine_error.h"
#include "recfile/layout.h"
#include "recfile/record_file.h"
#include "support/coding.h"
#include "support/errors.h"
#include "support/platform.h"

namespace pv {

namespace {

constexpr int kDosFileNotOpen = 103;

}  // namespace

// ---------------------------------------------------------------------------
// The group

WriteBehindGroup::WriteBehindGroup() = default;

WriteBehindGroup::~WriteBehindGroup() {
  Flush();
  for (RecordFile* f : members_) {
    f->write_behind_ = nullptr;
  }
}

void WriteBehindGroup::Join(RecordFile* file) {
  if (std::find(members_.begin(), members_.end(), file) == members_.end()) {
    members_.push_back(file);
  }
}

void WriteBehindGroup::Leave(RecordFile* file) {
  members_.erase(std::remove(members_.begin(), members_.end(), file), members_.end());
  HeldRecords& held = file->held_;
  if (!held.listed) return;
  for (RecordFile** f = &holding_; *f != nullptr; f = &(*f)->held_.next) {
    if (*f == file) {
      *f = held.next;
      break;
    }
  }
  held.next = nullptr;
  held.listed = false;
}

void WriteBehindGroup::List(RecordFile* file) {
  HeldRecords& held = file->held_;
  if (held.listed) return;
  held.next = holding_;
  holding_ = file;
  held.listed = true;
}

bool WriteBehindGroup::Flush() {
  if (holding_ == nullptr) return true;
  RecordFile* const files = holding_;
  holding_ = nullptr;

  // Each file writes its block. After a failure the files still to write
  // write only the records made before the one that failed; a failure
  // among those is earlier still and takes its place.
  uint64_t cutoff = UINT64_MAX;
  RecordFile* failed = nullptr;
  int failed_rc = kDosOk;
  size_t failed_written = 0;
  size_t failed_index = 0;
  for (RecordFile* f = files; f != nullptr; f = f->held_.next) {
    HeldRecords& held = f->held_;
    f->read_block_size_ = 0;
    held.round_written = 0;
    const size_t records = held.Before(cutoff);
    if (records == 0) continue;
    const size_t length = f->buffer_.size();
    const size_t bytes = records * length;
    size_t written = 0;
    const int rc = f->file_ == kNoFile
                       ? kDosFileNotOpen
                       : f->options_.env->WriteAt(f->file_, static_cast<uint64_t>(held.start),
                                                  held.bytes.data(), bytes, &written);
    held.round_written = written;
    f->known_end_ = std::max(f->known_end_, held.start + static_cast<int64_t>(written));
    if (rc == kDosOk && written == bytes) continue;
    const size_t index = written / length < records ? written / length : records - 1;
    cutoff = held.seq[index];
    failed = f;
    failed_index = index;
    failed_rc = rc;
    failed_written = written;
  }

  // Every other file keeps the records made before the failed one; what it
  // wrote of later ones is cut off again (they were appended at its end).
  for (RecordFile* f = files; f != nullptr;) {
    HeldRecords& held = f->held_;
    RecordFile* const next = held.next;
    if (f != failed && cutoff != UINT64_MAX) {
      const size_t kept = held.Before(cutoff);
      const int64_t end = held.start + static_cast<int64_t>(kept * f->buffer_.size());
      if (held.start + static_cast<int64_t>(held.round_written) > end &&
          f->options_.env->TruncateFile(f->file_, static_cast<uint64_t>(end)) == kDosOk) {
        f->known_end_ = end;
      }
      if (kept < held.count) f->PutBackCounters(kept);
    }
    held.next = nullptr;
    held.listed = false;
    if (f != failed) held.count = 0;
    f = next;
  }
  if (failed == nullptr) return true;

  // The first record that did not go whole fails as its own write would
  // have failed: the records before it are written, its check word is
  // counted, the file stands at its place, and what followed is dropped.
  const size_t length = failed->buffer_.size();
  const size_t index = failed_index;
  failed->PutBackCounters(index + 1);
  failed->record_count_--;
  failed->append_count_ = RecordFile::CounterPlus(failed->append_count_, -1);
  failed->current_record_ = failed->record_count_;
  failed->position_ -= static_cast<int64_t>(length);
  failed->held_.count = 0;
  // An append's own write is reported under the operation number of its
  // positioning, the last one set before the write.
  failed->operation_ = kOpSeekRecord;
  const size_t placed = failed_written - index * length;
  if (placed == 0 && (failed_rc == kDosOk || failed_rc == kDosDiskFull)) {
    failed->ReportError(kErrDiskFull);
  } else {
    failed->ReportError(-(failed_rc != kDosOk ? failed_rc : kDosDiskFull));
  }
  return false;
}

// ---------------------------------------------------------------------------
// The records a RecordFile holds back

bool RecordFile::FlushWrites() {
  return held_.count == 0 || write_behind_ == nullptr || write_behind_->Flush();
}

bool RecordFile::FlushGroupWrites() { return write_behind_ == nullptr || write_behind_->Flush(); }

void RecordFile::TakeOptions(const Options& options, WriteBehindGroup* write_behind) {
  options_ = options;
  seek_only_validates_ = options_.env != nullptr && options_.env->SeekOnlyValidates();
  write_behind_ = write_behind;
  if (write_behind_ != nullptr) write_behind_->Join(this);
}

uint64_t RecordFile::NextWriteNumber() { return write_behind_->NextWrite(); }

void RecordFile::ReportOwnError(const PStr& message, MessagePage page, const PStr& subject) {
  FlushGroupWrites();  // the records so far, as if written one by one
  Failure failure;
  failure.message = message;
  failure.page = page;
  failure.path = subject;
  ReportFailure(options_, failure);
}

void RecordFile::LeaveWriteBehind() {
  if (write_behind_ != nullptr) write_behind_->Leave(this);
  write_behind_ = nullptr;
}

bool RecordFile::HoldBack(int32_t r, uint16_t check, bool* held) {
  *held = false;
  if (!HoldsBackWrites()) return true;
  const size_t length = buffer_.size();
  if (held_.count > 0 && held_.start + static_cast<int64_t>(held_.count * length) != position_ &&
      !FlushWrites()) {
    return false;
  }
  // Only records that extend the file are held back, so that records
  // written ahead of a failure elsewhere can always be cut off again.
  if (held_.count == 0 && position_ != known_end_) return true;
  if (held_.count == 0) {
    // The counters as they stand before this record, for a failed write.
    held_.start = position_;
    held_.first_record = r;
    held_.append_count = append_count_;
    held_.check_total = static_cast<uint16_t>(check_total_ - check);
    write_behind_->List(this);
  }
  held_.seq[held_.count] = write_behind_->NextWrite();
  CopyRecordBytes(&held_.bytes[held_.count * length], buffer_.data(), length);
  held_.count++;
  *held = true;
  return true;
}

bool RecordFile::FlushFullBlock() {
  const size_t length = buffer_.size();
  return held_.count == 0 || (held_.count + 1) * length <= held_.bytes.size() || FlushWrites();
}

void RecordFile::PutBackCounters(size_t kept) {
  const size_t length = buffer_.size();
  uint16_t check_total = held_.check_total;
  for (size_t i = 0; i < kept; i++) {
    check_total =
        static_cast<uint16_t>(check_total + DecodeWord(&held_.bytes[(i + 1) * length - 2]));
  }
  check_total_ = check_total;
  record_count_ = held_.first_record + static_cast<int32_t>(kept);
  append_count_ = CounterPlus(held_.append_count, static_cast<int64_t>(kept));
  current_record_ = record_count_ - 1;
  position_ = held_.start + static_cast<int64_t>(kept * length);
}

}  // namespace pv
