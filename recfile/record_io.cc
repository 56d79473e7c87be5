// Record positioning, the record directory of NEW files, and reading and
// writing whole records. A record is read and written with one positioned
// call at the position the engine keeps, unless block I/O is on: then
// records are served from a block read ahead, and appended records are
// held back and written together.

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "index/index_file.h"
#include "recfile/engine_error.h"
#include "recfile/layout.h"
#include "recfile/record_file.h"
#include "support/platform.h"
#include "support/share.h"

namespace pv {

namespace {

constexpr int kDosFileNotOpen = 103;

// The append count goes round in 32 bits, as the file keeps it; whatever a
// header said, adding to it never overflows.
int32_t CounterPlus(int32_t count, int64_t n) {
  return static_cast<int32_t>(static_cast<uint32_t>(count) + static_cast<uint32_t>(n));
}

// Cursor slots: block offsets reached, then the entries taken.
constexpr int kCursorLevel2 = 0;
constexpr int kCursorLevel3 = 1;
constexpr int kCursorLeaf = 2;
constexpr int kCursorRootEntry = 3;
constexpr int kCursorLevel2Entry = 4;
constexpr int kCursorLevel3Entry = 5;
constexpr int kCursorSlot = 6;

// The blocks met on one walk through the directory. A block must lie after
// the root's start and inside the file, and must not overlap a block met
// before it (a pointer back into the walk would make it go round).
class DirectoryWalk {
 public:
  DirectoryWalk(int64_t root, int64_t file_size) : root_(root), size_(file_size) {}
  bool Add(int64_t at, size_t length) {
    const int64_t end = at + static_cast<int64_t>(length);
    if (at < root_ || root_ < static_cast<int64_t>(kHeaderSize) || end > size_) return false;
    for (int i = 0; i < count_; i++) {
      if (at < end_[i] && start_[i] < end) return false;
    }
    start_[count_] = at;
    end_[count_] = end;
    count_++;
    return true;
  }

 private:
  int64_t root_, size_;
  int64_t start_[4] = {}, end_[4] = {};
  int count_ = 0;
};

size_t BlockSize(int level) { return level < 2 ? kPointerBlockSize : kLeafBlockSize; }

// Bytes read ahead, and bytes of appended records held back, per file.
constexpr size_t kIoBlockBytes = 64 * 1024;

// The files that hold back appended records, and the number of the next
// held-back write: the order in which record-by-record I/O would have
// written them.
RecordFile* g_holding_files = nullptr;
uint64_t g_next_write = 0;

}  // namespace

// ---------------------------------------------------------------------------
// Block I/O

void RecordFile::SetBlockIo(bool on) {
  if (!on) FlushWrites();
  block_io_ = on;
  read_block_size_ = 0;
  if (on) {
    read_block_.resize(kIoBlockBytes);
    held_.resize(kIoBlockBytes);
    held_seq_.resize(buffer_.empty() ? 0 : held_.size() / buffer_.size());
  }
}

bool RecordFile::HoldsBackWrites() const {
  return block_io_ && !shared_ && !has_directory_ && index_ == nullptr && !buffer_.empty() &&
         buffer_.size() <= held_.size();
}

void RecordFile::Unregister() {
  if (!registered_) return;
  for (RecordFile** f = &g_holding_files; *f != nullptr; f = &(*f)->next_holding_) {
    if (*f == this) {
      *f = next_holding_;
      break;
    }
  }
  next_holding_ = nullptr;
  registered_ = false;
}

bool RecordFile::FlushWrites() { return held_records_ == 0 || FlushAllWrites(); }

size_t RecordFile::HeldBefore(uint64_t seq) const {
  const uint64_t* first = held_seq_.data();
  return static_cast<size_t>(std::lower_bound(first, first + held_records_, seq) - first);
}

void RecordFile::PutBackCounters(size_t kept) {
  const size_t length = buffer_.size();
  uint16_t check_total = held_check_total_;
  for (size_t i = 0; i < kept; i++) {
    check_total = static_cast<uint16_t>(check_total + DecodeWord(&held_[(i + 1) * length - 2]));
  }
  check_total_ = check_total;
  record_count_ = held_first_record_ + static_cast<int32_t>(kept);
  append_count_ = CounterPlus(held_append_count_, static_cast<int64_t>(kept));
  current_record_ = record_count_ - 1;
  position_ = held_start_ + static_cast<int64_t>(kept * length);
}

bool RecordFile::FlushAllWrites() {
  if (g_holding_files == nullptr) return true;
  RecordFile* const files = g_holding_files;
  g_holding_files = nullptr;

  // Each file writes its block. After a failure the files still to write
  // write only the records made before the one that failed; a failure
  // among those is earlier still and takes its place.
  uint64_t cutoff = UINT64_MAX;
  RecordFile* failed = nullptr;
  int failed_rc = kDosOk;
  size_t failed_written = 0;
  size_t failed_index = 0;
  for (RecordFile* f = files; f != nullptr; f = f->next_holding_) {
    f->read_block_size_ = 0;
    f->round_written_ = 0;
    const size_t records = f->HeldBefore(cutoff);
    if (records == 0) continue;
    const size_t length = f->buffer_.size();
    const size_t bytes = records * length;
    size_t written = 0;
    const int rc = f->file_ == kNoFile
                       ? kDosFileNotOpen
                       : GetEnv()->WriteAt(f->file_, static_cast<uint64_t>(f->held_start_),
                                           f->held_.data(), bytes, &written);
    f->round_written_ = written;
    f->known_end_ = std::max(f->known_end_, f->held_start_ + static_cast<int64_t>(written));
    if (rc == kDosOk && written == bytes) continue;
    const size_t index = written / length < records ? written / length : records - 1;
    cutoff = f->held_seq_[index];
    failed = f;
    failed_index = index;
    failed_rc = rc;
    failed_written = written;
  }

  // Every other file keeps the records made before the failed one; what it
  // wrote of later ones is cut off again (they were appended at its end).
  for (RecordFile* f = files; f != nullptr;) {
    RecordFile* const next = f->next_holding_;
    if (f != failed && cutoff != UINT64_MAX) {
      const size_t kept = f->HeldBefore(cutoff);
      const int64_t end = f->held_start_ + static_cast<int64_t>(kept * f->buffer_.size());
      if (f->held_start_ + static_cast<int64_t>(f->round_written_) > end &&
          GetEnv()->TruncateFile(f->file_, static_cast<uint64_t>(end)) == kDosOk) {
        f->known_end_ = end;
      }
      if (kept < f->held_records_) f->PutBackCounters(kept);
    }
    f->next_holding_ = nullptr;
    f->registered_ = false;
    if (f != failed) f->held_records_ = 0;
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
  failed->append_count_ = CounterPlus(failed->append_count_, -1);
  failed->current_record_ = failed->record_count_;
  failed->position_ -= static_cast<int64_t>(length);
  failed->held_records_ = 0;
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

const uint8_t* RecordFile::BufferedRecord(int32_t n) const {
  if (read_block_size_ == 0 || has_directory_ || n < 0 || n >= record_count_) return nullptr;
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

bool RecordFile::SeekTo(int64_t offset) {
  int rc = file_ == kNoFile ? kDosFileNotOpen : GetEnv()->Seek(file_, offset);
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
  int64_t p = int64_t{data_start_} + int64_t{n} * record_length_;
  if (format_kind_ == 2 && has_directory_) {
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

int64_t RecordFile::LocateRecord(int32_t n) {
  operation_ = kOpLocateRecord;
  for (int64_t& c : cursor_) c = 0;
  if (n < 0 || n >= kMaxDirectoryRecords) return 0;  // beyond any directory
  uint64_t size = 0;
  if (!QueryFileSize(&size)) return -1;
  if (header_.size() != kHeaderSize) {
    ReportError(kErrFileStructure);
    return -1;
  }
  const int64_t root = DecodeLong(&header_[kHeaderDirectoryRoot]);
  DirectoryWalk walk(root, static_cast<int64_t>(size));
  if (!walk.Add(root, kPointerBlockSize)) {
    ReportError(kErrFileStructure);
    return -1;
  }
  // The entries of every level are kept even where the walk stops early,
  // so that AllocateSlot fills the right ones.
  int32_t rest = n;
  for (int level = 0; level < 3; level++) {
    cursor_[kCursorRootEntry + level] = rest / kLevelSpan[level];
    rest %= kLevelSpan[level];
  }
  cursor_[kCursorSlot] = rest;
  int64_t b = root;
  for (int level = 0; level < 3; level++) {
    const int64_t e = cursor_[kCursorRootEntry + level];
    uint8_t raw[4];
    size_t got = 0;
    int rc = ReadBytes(b + 4 * e, raw, sizeof(raw), &got);
    if (rc == kDosOk && got < sizeof(raw)) rc = kDosShortRead;
    if (rc != kDosOk) {
      ReportError(rc == kDosSharingViolation ? kErrShareInPointerBlock : -rc);
      return -1;
    }
    b = static_cast<int32_t>(DecodeLong(raw));
    cursor_[kCursorLevel2 + level] = b;
    if (b == 0) return 0;
    if (!walk.Add(b, BlockSize(level))) {
      ReportError(kErrFileStructure);
      return -1;
    }
  }
  uint8_t raw[4];
  size_t got = 0;
  int rc = ReadBytes(b + static_cast<int64_t>(kLeafSlots + kLeafSlotSize * rest), raw,
                     sizeof(raw), &got);
  if (rc == kDosOk && got < sizeof(raw)) rc = kDosShortRead;
  if (rc != kDosOk) {
    ReportError(rc == kDosSharingViolation ? kErrShareInLeaf : -rc);
    return -1;
  }
  const int64_t at = static_cast<int32_t>(DecodeLong(raw));
  if (at < 0 || (at > 0 && at < root)) {
    ReportError(kErrFileStructure);  // a record inside the header or definition
    return -1;
  }
  return at;
}

// The last leaf block of the directory: the last non-zero entry of the
// root, of the level-2 block it leads to, and of the level-3 block.
int64_t RecordFile::LastLeaf() {
  uint64_t size = 0;
  if (!QueryFileSize(&size)) return -1;
  const int64_t root = DecodeLong(&header_[kHeaderDirectoryRoot]);
  DirectoryWalk walk(root, static_cast<int64_t>(size));
  if (!walk.Add(root, kPointerBlockSize)) {
    ReportError(kErrFileStructure);
    return -1;
  }
  int64_t b = root;
  uint8_t block[kPointerBlockSize];
  for (int level = 0; level < 3; level++) {
    if (!ReadWhole(b, block, sizeof(block))) return -1;
    int64_t next = 0;
    for (int e = kPointerEntries - 1; e >= 0 && next == 0; e--) {
      next = static_cast<int32_t>(DecodeLong(block + 4 * e));
    }
    if (next <= 0 || !walk.Add(next, BlockSize(level))) {
      ReportError(kErrFileStructure);  // an empty or damaged pointer block
      return -1;
    }
    b = next;
  }
  return b;
}

// Makes entry e of the pointer block at `parent` point to a new, empty
// pointer block at *end; returns its offset.
int64_t RecordFile::NewPointerBlock(int64_t parent, int entry, int64_t* end) {
  uint8_t block[kPointerBlockSize];
  if (!ReadWhole(parent, block, sizeof(block))) return -1;
  EncodeLong(block + 4 * entry, static_cast<uint32_t>(*end));
  if (!WriteWhole(parent, block, sizeof(block))) return -1;
  std::memset(block, 0, sizeof(block));
  if (!WriteWhole(*end, block, sizeof(block))) return -1;
  const int64_t at = *end;
  *end += static_cast<int64_t>(kPointerBlockSize);
  return at;
}

void RecordFile::AllocateSlot(int32_t n) {
  operation_ = kOpAllocateSlot;
  uint64_t size = 0;
  if (!QueryFileSize(&size)) return;
  int64_t end = static_cast<int64_t>(size + (size & 1));
  const int64_t located = LocateRecord(n);
  if (located != 0) return;  // has its place, or reported
  if (n < 0 || n >= kMaxDirectoryRecords) return;  // the seek reports it

  int64_t previous_leaf = 0;
  if (cursor_[kCursorLeaf] == 0) {
    previous_leaf = LastLeaf();
    if (previous_leaf < 0) return;
  }
  const int64_t root = DecodeLong(&header_[kHeaderDirectoryRoot]);
  if (cursor_[kCursorLevel2] == 0) {
    cursor_[kCursorLevel2] =
        NewPointerBlock(root, static_cast<int>(cursor_[kCursorRootEntry]), &end);
    if (cursor_[kCursorLevel2] < 0) return;
  }
  if (cursor_[kCursorLevel3] == 0) {
    cursor_[kCursorLevel3] = NewPointerBlock(
        cursor_[kCursorLevel2], static_cast<int>(cursor_[kCursorLevel2Entry]), &end);
    if (cursor_[kCursorLevel3] < 0) return;
  }
  uint8_t leaf[kLeafBlockSize];
  if (cursor_[kCursorLeaf] == 0) {
    uint8_t block[kPointerBlockSize];
    const int64_t level3 = cursor_[kCursorLevel3];
    if (!ReadWhole(level3, block, sizeof(block))) return;
    EncodeLong(block + 4 * cursor_[kCursorLevel3Entry], static_cast<uint32_t>(end));
    if (!WriteWhole(level3, block, sizeof(block))) return;
    std::memset(leaf, 0, sizeof(leaf));
    EncodeLong(leaf + kLeafPrevious, static_cast<uint32_t>(previous_leaf));
    if (!WriteWhole(end, leaf, sizeof(leaf))) return;
    cursor_[kCursorLeaf] = end;
    end += static_cast<int64_t>(kLeafBlockSize);
    if (previous_leaf != 0) {
      if (!ReadWhole(previous_leaf, leaf, sizeof(leaf))) return;
      EncodeLong(leaf + kLeafNext, static_cast<uint32_t>(cursor_[kCursorLeaf]));
      if (!WriteWhole(previous_leaf, leaf, sizeof(leaf))) return;
    }
  }
  const int64_t at = cursor_[kCursorLeaf];
  if (!ReadWhole(at, leaf, sizeof(leaf))) return;
  uint8_t* slot = leaf + kLeafSlots + kLeafSlotSize * cursor_[kCursorSlot];
  EncodeLong(slot, static_cast<uint32_t>(end));
  EncodeLong(slot + 4, static_cast<uint32_t>(record_length_));
  WriteWhole(at, leaf, sizeof(leaf));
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
      if (!RetryOnShare(data_path_, &code)) continue;  // waited; read again here
    }
    position_ += static_cast<int64_t>(got);
    ReportError(-rc);
    return;
  }
  std::memcpy(previous_.data(), buffer_.data(), length);
}

void RecordFile::WriteRecord() {
  if (error_code_ != 0) return;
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
  const int words = static_cast<int>(length / 2);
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
    if (held_records_ > 0 && (held_records_ + 1) * length > held_.size() && !FlushWrites()) {
      return;
    }
    if (is_new && has_directory_) {
      AllocateSlot(r);
      if (error_code_ != 0) return;
    }
    SeekRecord(r);
    if (error_code_ != 0) return;
  }

  uint16_t check = kCheckWordBase;
  for (int i = 0; i < words - 1; i++) check = static_cast<uint16_t>(check + DecodeWord(&buffer_[2 * i]));
  EncodeWord(&buffer_[length - 2], check);
  check_total_ = static_cast<uint16_t>(check_total_ + check);

  bool hold = append && HoldsBackWrites();
  if (hold && held_records_ > 0 &&
      held_start_ + static_cast<int64_t>(held_records_ * length) != position_ && !FlushWrites()) {
    return;
  }
  // Only records that extend the file are held back, so that records
  // written ahead of a failure elsewhere can always be cut off again.
  if (hold && held_records_ == 0 && position_ != known_end_) hold = false;
  if (hold) {
    if (held_records_ == 0) {
      // The counters as they stand before this record, for a failed write.
      held_start_ = position_;
      held_first_record_ = r;
      held_append_count_ = append_count_;
      held_check_total_ = static_cast<uint16_t>(check_total_ - check);
      if (!registered_) {
        next_holding_ = g_holding_files;
        g_holding_files = this;
        registered_ = true;
      }
    }
    held_seq_[held_records_] = g_next_write++;
    std::memcpy(&held_[held_records_ * length], buffer_.data(), length);
    held_records_++;
  } else if (!WriteWhole(position_, buffer_.data(), length)) {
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

}  // namespace pv
