// The lifecycle of a RecordFile: telling the formats apart, reading a NEW
// definition, opening in the four modes, the counters kept in the end
// record or the header, and closing.

#include "recfile/record_file.h"

#include <algorithm>
#include <cstring>

#include "index/index_file.h"
#include "recfile/engine_error.h"
#include "recfile/layout.h"
#include "support/paths.h"
#include "support/platform.h"
#include "support/share.h"
#include "support/text.h"

namespace pv {

namespace {

constexpr int kDosFileNotOpen = 103;  // runtime: file not open
constexpr uint8_t kShareBits = 0x70;
constexpr int kProbeShare = 4;        // others may read and write
constexpr int kNoSharing = 1;         // others may neither read nor write
constexpr int kMinFieldDescriptorSize = 16;

int ShareOf(uint8_t setting) { return (setting & kShareBits) >> 4; }

// The first byte of the record lock of record n: a negative n locks record
// 0, an n past the end the record after the end record.
uint32_t RecordLockOffset(int32_t n, int32_t count, uint16_t start, int32_t length) {
  int64_t m = n < 0 ? 0 : n > count ? int64_t{count} + 1 : n;
  return static_cast<uint32_t>(start + m * length);
}

// Format kinds.
constexpr uint8_t kUnknownFormat = 0;
constexpr uint8_t kPlainFormat = 1;
constexpr uint8_t kNewFormat = 2;

}  // namespace

RecordFile::RecordFile() = default;

RecordFile::~RecordFile() {
  // A file that was not closed is released without writing anything more
  // than the records appended to it.
  FlushWrites();
  Unregister();
  if (file_ != kNoFile) GetEnv()->CloseFile(file_);
}

// ---------------------------------------------------------------------------
// Positioned I/O

int RecordFile::ReadBytes(int64_t offset, void* buf, size_t n, size_t* got) {
  *got = 0;
  FlushWrites();  // held-back records are read as written
  if (file_ == kNoFile) return kDosFileNotOpen;
  if (offset < 0) return kDosSeekError;
  return GetEnv()->ReadAt(file_, static_cast<uint64_t>(offset), buf, n, got);
}

int RecordFile::WriteBytes(int64_t offset, const void* buf, size_t n, size_t* written) {
  *written = 0;
  FlushAllWrites();  // every held-back record was made before this write
  read_block_size_ = 0;
  if (file_ == kNoFile) return kDosFileNotOpen;
  if (offset < 0) return kDosSeekError;
  const int rc = GetEnv()->WriteAt(file_, static_cast<uint64_t>(offset), buf, n, written);
  if (known_end_ >= 0) known_end_ = std::max(known_end_, offset + static_cast<int64_t>(*written));
  return rc;
}

bool RecordFile::ReadWhole(int64_t offset, void* buf, size_t n) {
  size_t got = 0;
  int rc = ReadBytes(offset, buf, n, &got);
  if (rc == kDosOk && got < n) rc = kDosShortRead;
  if (rc == kDosOk) return true;
  ReportError(-rc);
  return false;
}

bool RecordFile::WriteWhole(int64_t offset, const void* buf, size_t n) {
  size_t written = 0;
  int rc = WriteBytes(offset, buf, n, &written);
  if (rc == kDosOk && written == n) return true;
  // A write that placed nothing for want of room is the engine's own
  // "disk full"; anything else is the OS code (a partial write included).
  if (written == 0 && (rc == kDosOk || rc == kDosDiskFull)) {
    ReportError(kErrDiskFull);
  } else {
    ReportError(-(rc != kDosOk ? rc : kDosDiskFull));
  }
  return false;
}

bool RecordFile::QueryFileSize(uint64_t* size) {
  *size = 0;
  FlushWrites();  // the size counts the held-back records
  int rc = file_ == kNoFile ? kDosFileNotOpen : GetEnv()->FileSize(file_, size);
  if (rc == kDosOk) {
    known_end_ = static_cast<int64_t>(*size);
    return true;
  }
  ReportError(-rc);
  return false;
}

bool RecordFile::Usable() const {
  return is_open_ && record_length_ > 0 &&
         buffer_.size() == static_cast<size_t>(record_length_) &&
         previous_.size() == buffer_.size();
}

void RecordFile::CloseOsFile() {
  FlushWrites();
  read_block_size_ = 0;
  if (file_ == kNoFile) return;
  int rc = GetEnv()->CloseFile(file_);
  file_ = kNoFile;
  is_open_ = false;
  if (rc != kDosOk) ReportError(-rc);
}

// ---------------------------------------------------------------------------
// Open

std::unique_ptr<RecordFile> RecordFile::Open(char mode, const PStr& definition_path,
                                             const PStr& data_path) {
  std::unique_ptr<RecordFile> f(new RecordFile());
  f->OpenSteps(mode, definition_path, data_path);
  // A NEW file opened 'W' starts anew with its own definition: it gets its
  // descriptors, value lists and directory again, so that it stays
  // readable.
  if (f->error_code_ == 0 && f->mode_ == 'W' && f->format_kind_ == kNewFormat) {
    f->WriteNewLayout();
    if (f->error_code_ == 0) {
      f->ClearBuffer();
      f->current_record_ = -1;
    }
  }
  if (f->error_code_ != 0) f->Abandon();
  return f;
}

void RecordFile::Abandon() {
  FlushWrites();
  read_block_size_ = 0;
  if (file_ != kNoFile) GetEnv()->CloseFile(file_);
  file_ = kNoFile;
  is_open_ = false;
  std::vector<uint8_t>().swap(buffer_);
  std::vector<uint8_t>().swap(previous_);
  index_.reset();
}

void RecordFile::OpenSteps(char mode, const PStr& definition_path, const PStr& data_path,
                           bool create) {
  operation_ = kOpOpen;
  has_directory_ = false;
  check_total_ = 0;
  record_count_ = 0;
  append_count_ = 0;
  error_code_ = 0;
  fields_.clear();
  vm_resolved_ = false;
  buffer_.clear();
  previous_.clear();
  header_.clear();
  index_.reset();
  message_ = definition_path;
  data_path_.Clear();
  mode_ = (mode >= 'a' && mode <= 'z') ? static_cast<char>(mode - 'a' + 'A') : mode;
  is_open_ = false;
  format_kind_ = kUnknownFormat;
  data_start_ = 0;
  current_record_ = -1;

  if (mode_ != 'A' && mode_ != 'R' && mode_ != 'U' && mode_ != 'W') {
    ReportError(kErrOpenMode);
    return;
  }
  shared_ = (GetOpenSetting() & kShareBits) != 0;

  if (mode_ != 'W') {
    ProbeDataFile(data_path, mode_ == 'R');
  } else {
    PStr existing = data_path;
    if (ExtensionOf(existing).empty()) existing.Append(".RDA");
    if (!data_path.empty() && FileExists(existing)) {
      // The file is about to be replaced: one that cannot be read as a data
      // file (a run killed while making it, a file cut short) must not
      // stand in the way, and is replaced from the definition file.
      probing_replaced_ = true;
      unreadable_ = false;
      ProbeDataFile(data_path, false);
      probing_replaced_ = false;
      if (unreadable_) ForgetProbedDefinition();
    } else if (UpperAscii(ExtensionOf(definition_path)) == "RDA") {
      if (data_path.empty()) {
        // The definition file itself would be emptied as the data file.
        data_path_ = definition_path;
        ReportError(kErrFileStructure);
        return;
      }
      ProbeDataFile(definition_path, true);
    } else {
      format_kind_ = kPlainFormat;
    }
  }
  if (error_code_ != 0) return;
  if (format_kind_ == kUnknownFormat) {
    ReportError(kErrFileStructure);
    return;
  }
  if (format_kind_ == kPlainFormat) ReadDefinition(definition_path);
  record_words_ = record_length_ / 2;
  if (error_code_ != 0) return;

  if (index_ == nullptr && !data_path.empty()) data_path_ = data_path;
  if (ExtensionOf(data_path_).empty()) data_path_.Append(".RDA");
  buffer_.assign(record_length_, 0);
  previous_.assign(record_length_, 0);

  switch (mode_) {
    case 'R':
      OpenExisting();
      break;
    case 'A':
    case 'U':
      OpenExisting();
      if (error_code_ == 0) SeekRecord(mode_ == 'A' ? record_count_ : 0);
      break;
    case 'W':
      if (!create) return;
      CreateDataFile();
      return;
  }
  if (error_code_ == 0) {
    ClearBuffer();
    current_record_ = -1;
  }
}

void RecordFile::CreateDataFile() {
  operation_ = kOpOpen;
  FileId file = kNoFile;
  FlushAllWrites();  // the records of other files come before this one
  // The file is this run's alone until it is closed: a second run that
  // creates, writes or reads it waits, so that two runs never mix their
  // records in one file.
  Env* env = GetEnv();
  int rc;
  do {
    rc = env->CreateFile(data_path_, kNoSharing, &file);
  } while (!RetryOnShare(data_path_, &rc));
  if (rc != kDosOk) {
    ReportError(-rc);
    return;
  }
  known_end_ = 0;
  file_ = file;
  is_open_ = true;
  record_count_ = 0;
  // A new file counts nothing, whatever the file it replaces held.
  check_total_ = 0;
  append_count_ = 0;
  shared_ = false;
  ClearBuffer();
  current_record_ = -1;
}

void RecordFile::ForgetProbedDefinition() {
  error_code_ = 0;
  format_kind_ = kPlainFormat;
  fields_.clear();
  header_.clear();
  index_.reset();
  has_directory_ = false;
  record_length_ = 0;
  record_count_ = 0;
  append_count_ = 0;
  check_total_ = 0;
  data_start_ = 0;
  dir_value1_ = 4;
  dir_value2_ = 2;
}

// ---------------------------------------------------------------------------
// Telling the formats apart

void RecordFile::ProbeDataFile(const PStr& path, bool read_only) {
  operation_ = kOpProbeDataFile;
  if (path.empty()) return;
  header_.assign(kHeaderSize, 0);
  data_path_ = path;
  PathParts parts = SplitPath(data_path_);
  if (parts.ext.empty()) data_path_.Append(".RDA");

  index_ = OpenIndex(data_path_);
  if (index_ != nullptr && index_->status() == 0) {
    PStr p = parts.dir + parts.name;
    p.Truncate(75);
    p.Append(".RDA");
    p.Truncate(79);
    data_path_ = p;
  } else {
    index_.reset();
  }

  operation_ = kOpProbeOpen;
  Env* env = GetEnv();
  FileId file = kNoFile;
  int rc;
  do {
    rc = env->OpenFile(data_path_, read_only ? Access::kRead : Access::kReadWrite,
                       kProbeShare, &file);
  } while (!RetryOnShare(data_path_, &rc));
  if (rc != kDosOk) {
    ReportError(-rc);
    return;
  }
  file_ = file;

  operation_ = kOpProbeHeader;
  size_t got = 0;
  rc = ReadBytes(0, header_.data(), kHeaderSize, &got);
  if (rc != kDosOk) {
    ReportError(-rc);
  } else if (got == kHeaderSize && DecodeLong(&header_[kHeaderMark]) == kNewMark) {
    format_kind_ = kNewFormat;
    if (ApplyNewHeader()) ReadDescriptors();
  } else if (mode_ != 'W' && got >= 4 && DecodeLong(&header_[kHeaderMark]) == kNewMark) {
    // The NEW mark, but the file ends inside the header: a NEW file cut
    // short. Read as a plain file it would seem to hold no record at all.
    // (Mode 'W' empties the file anyway and makes it anew.)
    ReportError(kErrFileStructure);
  } else {
    format_kind_ = kPlainFormat;
    header_.clear();
    if (index_ != nullptr) {
      index_.reset();
      ReportError(kErrIndexOnPlain);
    }
  }
  // The index checks its key fields against the records it is given.
  if (index_ != nullptr && error_code_ == 0) index_->SetRecordLength(record_length_);
  // The file was only read: a failure to close it loses nothing.
  env->CloseFile(file_);
  file_ = kNoFile;
}

// Takes the members of a NEW header read by the probe. Returns false, after
// reporting 15, for a header that cannot be right.
bool RecordFile::ApplyNewHeader() {
  uint8_t* h = header_.data();
  if (DecodeLong(h + kHeaderRewritten) == 0xFFFFFFFFu) EncodeLong(h + kHeaderRewritten, 0);
  record_length_ = DecodeWord(h + kHeaderRecordLength);
  record_count_ = static_cast<int32_t>(DecodeLong(h + kHeaderRecordCount));
  append_count_ = static_cast<int32_t>(DecodeLong(h + kHeaderRecordCount) -
                                       DecodeLong(h + kHeaderRewritten));
  check_total_ = DecodeWord(h + kHeaderCheckTotal);
  data_start_ = static_cast<uint16_t>(DecodeLong(h + kHeaderDataStart));
  field_count_ = DecodeWord(h + kHeaderFieldCount);
  descriptor_size_ = static_cast<uint16_t>(2 * DecodeWord(h + kHeaderDescriptorWords));
  ident_width_ = static_cast<uint16_t>(descriptor_size_ - kMinFieldDescriptorSize);
  bool sound = record_length_ > 0 && record_length_ % 2 == 0 &&
               record_length_ <= kMaxRecordBytes && record_count_ >= 0 &&
               field_count_ <= kMaxFields &&
               // the size as kept (16 bits): a word count of 32768 or more
               // would otherwise pass as a large size and be used as a small one
               descriptor_size_ >= kMinFieldDescriptorSize;
  if (!sound) ReportError(kErrFileStructure);
  return sound;
}

void RecordFile::ReadDescriptors() {
  operation_ = kOpProbeDescriptors;
  uint64_t size = 0;
  if (!QueryFileSize(&size)) return;
  const int64_t size_bytes = static_cast<int64_t>(size);
  const int64_t definition_end =
      static_cast<int64_t>(kHeaderSize) + int64_t{field_count_} * descriptor_size_;
  if (definition_end > size_bytes) {
    ReportError(kErrFileStructure);  // more descriptors than the file holds
    return;
  }
  fields_.clear();
  fields_.resize(field_count_);
  std::vector<uint8_t> d(descriptor_size_);
  const int ident_bytes = ident_width_ < kMaxIdentBytes ? ident_width_ : kMaxIdentBytes;
  for (int k = 0; k < field_count_; k++) {
    int64_t at = static_cast<int64_t>(kHeaderSize) + int64_t{k} * descriptor_size_;
    if (!ReadWhole(at, d.data(), d.size())) return;
    FieldDef& f = fields_[k];
    f.type = d[kFieldDescType];
    f.position = static_cast<int16_t>((d[kFieldDescDecimals] / 8) * 100 + d[kFieldDescPlace] / 8);
    f.word_index = static_cast<int16_t>(DecodeWord(&d[kFieldDescWordIndex]) + 1);
    f.length = d[kFieldDescLength];
    f.extra1 = static_cast<int16_t>(DecodeWord(&d[kFieldDescExtra1]));
    f.width = static_cast<int16_t>(DecodeWord(&d[kFieldDescWidth]));
    f.extra2 = static_cast<int16_t>(DecodeWord(&d[kFieldDescExtra2]));
    PStr ident(std::string_view(reinterpret_cast<const char*>(&d[kFieldDescIdent]), ident_bytes));
    f.ident = UpperAscii(StripChar('R', ' ', ident));
    uint32_t list = DecodeLong(&d[kFieldDescValueList]);
    if (f.type == ftListedNumber && list != 0) {
      ReadValueList(&f, at + 2 * int64_t{list}, size);
      if (error_code_ != 0) return;
      operation_ = kOpProbeDescriptors;
    }
    if (f.type == ftHidden) has_directory_ = true;
  }
  // The directory values of the definition are kept in the header, so
  // that a file made anew from this one gets the same.
  if (has_directory_) {
    dir_value1_ = header_[kHeaderDirValue1];
    dir_value2_ = header_[kHeaderDirValue2];
  }
  // Records of a file without directory must lie after the definition.
  if (!has_directory_ && data_start_ < definition_end) ReportError(kErrFileStructure);
}

void RecordFile::ReadValueList(FieldDef* field, int64_t at, uint64_t file_size) {
  operation_ = kOpValueListStart;
  const int64_t size = static_cast<int64_t>(file_size);
  uint8_t head[kListHeaderSize];
  if (at + static_cast<int64_t>(kListHeaderSize) > size) {
    ReportError(kErrFileStructure);
    return;
  }
  if (!ReadWhole(at, head, sizeof(head))) return;
  const uint16_t count = DecodeWord(head + kListCount);
  const uint16_t width = DecodeWord(head + kListWidth);
  const int64_t entry = 2 + width + (width & 1);
  const int64_t first = at + static_cast<int64_t>(kListHeaderSize);
  if (first + count * entry > size) {
    ReportError(kErrFileStructure);
    return;
  }
  auto list = std::make_unique<ValueList>();
  list->width = width;
  list->entries.reserve(count);
  operation_ = kOpValueListEntries;
  constexpr int kKeptText = sizeof(ValueEntry::text);
  const int kept = width < kKeptText ? width : kKeptText;
  uint8_t e[2 + kKeptText];
  for (int i = 0; i < count; i++) {
    if (!ReadWhole(first + i * entry, e, 2 + kept)) return;
    list->Append(DecodeWord(e), std::string_view(reinterpret_cast<const char*>(e + 2), kept));
  }
  operation_ = kOpValueListReturn;
  field->value_list = std::move(list);
}

// ---------------------------------------------------------------------------
// Opening an existing file and its counters

void RecordFile::OpenExisting() {
  operation_ = kOpOpenExisting;
  error_code_ = 0;
  // A read-only run never opens its data for writing.
  const Access access = mode_ == 'R' ? Access::kRead : Access::kReadWrite;
  const int share = ShareOf(GetOpenSetting());
  Env* env = GetEnv();
  FileId file = kNoFile;
  int rc;
  do {
    rc = env->OpenFile(data_path_, access, share, &file);
  } while (!RetryOnShare(data_path_, &rc));
  is_open_ = rc == kDosOk;
  if (!is_open_) {
    ReportError(-rc);
    return;
  }
  file_ = file;
  CountRecords();
  if (error_code_ != 0) return;
  FindEndRecord(true);
  if (error_code_ != 0) return;
  SeekRecord(0);
  current_record_ = -1;
}

void RecordFile::CountRecords() {
  operation_ = kOpCountRecords;
  if (format_kind_ == kNewFormat) {
    record_count_ = static_cast<int32_t>(DecodeLong(&header_[kHeaderRecordCount]));
    SeekRecord(0);
    current_record_ = -1;
    return;
  }
  uint64_t size = 0;
  if (!QueryFileSize(&size)) return;
  uint64_t count = size / static_cast<uint64_t>(record_length_);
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
  const size_t length = static_cast<size_t>(record_length_);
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
  if (header_.size() != kHeaderSize) header_.assign(kHeaderSize, 0);
  if (shared_) LockBytes(0, kHeaderSize);
  size_t got = 0;
  int rc = ReadBytes(0, header_.data(), kHeaderSize, &got);
  if (rc != kDosOk || got < kHeaderSize) {
    if (shared_) UnlockBytes(0, kHeaderSize);
    // A header that is no longer whole cannot be right.
    ReportError(rc != kDosOk ? -rc : kErrFileStructure);
    return;
  }
  uint8_t* h = header_.data();
  if (DecodeLong(h + kHeaderRewritten) == 0xFFFFFFFFu) EncodeLong(h + kHeaderRewritten, 0);
  record_count_ = static_cast<int32_t>(DecodeLong(h + kHeaderRecordCount));
  append_count_ = static_cast<int32_t>(DecodeLong(h + kHeaderRecordCount) -
                                       DecodeLong(h + kHeaderRewritten));
  check_total_ = DecodeWord(h + kHeaderCheckTotal);
  if (record_count_ < 0) {
    if (shared_) UnlockBytes(0, kHeaderSize);
    ReportError(kErrFileStructure);
    return;
  }
  if (release && shared_) UnlockBytes(0, kHeaderSize);
}

void RecordFile::WriteHeader() {
  operation_ = kOpWriteHeader;
  if (header_.size() != kHeaderSize) header_.assign(kHeaderSize, 0);
  uint8_t* h = header_.data();
  EncodeLong(h + kHeaderRecordCount, static_cast<uint32_t>(record_count_));
  EncodeLong(h + kHeaderRewritten,
             static_cast<uint32_t>(record_count_) - static_cast<uint32_t>(append_count_));
  EncodeWord(h + kHeaderCheckTotal, check_total_);
  WriteWhole(0, h, kHeaderSize);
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

void RecordFile::ClearBuffer() { std::fill(buffer_.begin(), buffer_.end(), 0); }

// ---------------------------------------------------------------------------
// Locks (only when the file is Shared)

void RecordFile::LockBytes(uint32_t offset, uint32_t length) {
  if (file_ == kNoFile) return;
  // Refused locks are asked for again at once until granted.
  while (GetEnv()->LockRange(file_, offset, length) == kDosLockViolation) {
  }
}

void RecordFile::UnlockBytes(uint32_t offset, uint32_t length) {
  if (file_ == kNoFile) return;
  GetEnv()->UnlockRange(file_, offset, length);
}

void RecordFile::LockRecord(int32_t n) {
  LockBytes(RecordLockOffset(n, record_count_, data_start_, record_length_),
            static_cast<uint32_t>(record_length_));
}

void RecordFile::UnlockRecord(int32_t n) {
  UnlockBytes(RecordLockOffset(n, record_count_, data_start_, record_length_),
              static_cast<uint32_t>(record_length_));
}

// ---------------------------------------------------------------------------
// Close

void RecordFile::Close() {
  fields_.clear();
  vm_resolved_ = false;
  if (is_open_) {
    if (mode_ == 'A' || mode_ == 'W') WriteEnd();
    CloseOsFile();
  } else if (file_ != kNoFile) {
    CloseOsFile();
  }
  std::vector<uint8_t>().swap(buffer_);
  std::vector<uint8_t>().swap(previous_);
  is_open_ = false;
  std::vector<uint8_t>().swap(header_);
  index_.reset();
}

}  // namespace pv
