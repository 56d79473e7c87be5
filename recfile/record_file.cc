// The lifecycle of a RecordFile: telling the formats apart, reading a NEW
// definition, opening in the four modes, and closing. The counters kept in
// the end record or the header are file_counters.cc.

#include "recfile/record_file.h"

#include <algorithm>

#include "index/codepage.h"
#include "index/index_file.h"
#include "recfile/engine_error.h"
#include "recfile/layout.h"
#include "support/errors.h"
#include "support/paths.h"
#include "support/platform.h"
#include "support/share.h"
#include "support/text.h"

namespace pv {

namespace {

constexpr int kDosFileNotOpen = 103;  // runtime: file not open
constexpr uint8_t kShareBits = 0x70;
constexpr int kProbeShare = 4;  // others may read and write
constexpr int kNoSharing = 1;   // others may neither read nor write

int ShareOf(uint8_t setting) { return (setting & kShareBits) >> 4; }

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
  LeaveWriteBehind();
  if (file_ != kNoFile) options_.env->CloseFile(file_);
}

// ---------------------------------------------------------------------------
// Positioned I/O

int RecordFile::ReadBytes(int64_t offset, void* buf, size_t n, size_t* got) {
  *got = 0;
  FlushWrites();  // held-back records are read as written
  if (file_ == kNoFile) return kDosFileNotOpen;
  if (offset < 0) return kDosSeekError;
  return options_.env->ReadAt(file_, static_cast<uint64_t>(offset), buf, n, got);
}

int RecordFile::WriteBytes(int64_t offset, const void* buf, size_t n, size_t* written) {
  *written = 0;
  FlushGroupWrites();  // every held-back record was made before this write
  read_block_size_ = 0;
  if (file_ == kNoFile) return kDosFileNotOpen;
  if (offset < 0) return kDosSeekError;
  const int rc = options_.env->WriteAt(file_, static_cast<uint64_t>(offset), buf, n, written);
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
  int rc = file_ == kNoFile ? kDosFileNotOpen : options_.env->FileSize(file_, size);
  if (rc == kDosOk) {
    known_end_ = static_cast<int64_t>(*size);
    return true;
  }
  ReportError(-rc);
  return false;
}

void RecordFile::CloseOsFile() {
  FlushWrites();
  read_block_size_ = 0;
  if (file_ == kNoFile) return;
  int rc = options_.env->CloseFile(file_);
  file_ = kNoFile;
  is_open_ = false;
  if (rc != kDosOk) ReportError(-rc);
}

// ---------------------------------------------------------------------------
// Open

std::unique_ptr<RecordFile> RecordFile::Open(char mode, const PStr& definition_path,
                                             const PStr& data_path, const Options& options,
                                             WriteBehindGroup* write_behind) {
  std::unique_ptr<RecordFile> f(new RecordFile());
  f->TakeOptions(options, write_behind);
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
  if (f->error_code_ != 0) {
    f->Abandon();
  } else if (options.block_io) {
    f->SetBlockIo(true);
  }
  return f;
}

void RecordFile::Abandon() {
  FlushWrites();
  read_block_size_ = 0;
  if (file_ != kNoFile) options_.env->CloseFile(file_);
  file_ = kNoFile;
  is_open_ = false;
  std::vector<uint8_t>().swap(buffer_);
  std::vector<uint8_t>().swap(previous_);
  index_.reset();
}

void RecordFile::OpenSteps(char mode, const PStr& definition_path, const PStr& data_path,
                           bool create) {
  operation_ = kOpOpen;
  definition_.has_directory = false;
  check_total_ = 0;
  record_count_ = 0;
  append_count_ = 0;
  error_code_ = 0;
  definition_.fields.clear();
  vm_resolved_ = false;
  buffer_.clear();
  previous_.clear();
  has_header_ = false;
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
  shared_ = (options_.open_setting & kShareBits) != 0;

  if (mode_ != 'W') {
    ProbeDataFile(data_path, mode_ == 'R');
  } else {
    PStr existing = data_path;
    if (ExtensionOf(existing).empty()) existing.Append(".RDA");
    if (!data_path.empty() && FileExists(options_.env, existing)) {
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
  if (error_code_ != 0) return;

  if (index_ == nullptr && !data_path.empty()) data_path_ = data_path;
  if (ExtensionOf(data_path_).empty()) data_path_.Append(".RDA");
  buffer_.assign(definition_.record_length, 0);
  previous_.assign(definition_.record_length, 0);

  switch (mode_) {
    case 'R': OpenExisting(); break;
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
  FlushGroupWrites();  // the records of other files come before this one
  // The file is this run's alone until it is closed: a second run that
  // creates, writes or reads it waits, so that two runs never mix their
  // records in one file.
  const int rc = CreateWaiting(options_.env, data_path_, kNoSharing, &file);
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
  definition_ = RecordDefinition();
  has_header_ = false;
  index_.reset();
  record_count_ = 0;
  append_count_ = 0;
  check_total_ = 0;
  data_start_ = 0;
}

// ---------------------------------------------------------------------------
// Telling the formats apart

void RecordFile::ProbeDataFile(const PStr& path, bool read_only) {
  operation_ = kOpProbeDataFile;
  if (path.empty()) return;
  data_path_ = path;
  PathParts parts = SplitPath(data_path_, options_.name_split);
  if (parts.ext.empty()) data_path_.Append(".RDA");

  index_ = OpenIndex(data_path_, options_);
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
  FileId file = kNoFile;
  int rc = OpenWaiting(options_.env, data_path_, read_only ? Access::kRead : Access::kReadWrite,
                       kProbeShare, &file);
  if (rc != kDosOk) {
    ReportError(-rc);
    return;
  }
  file_ = file;

  operation_ = kOpProbeHeader;
  uint8_t raw[kHeaderSize] = {};
  size_t got = 0;
  rc = ReadBytes(0, raw, kHeaderSize, &got);
  if (rc != kDosOk) {
    ReportError(-rc);
  } else if (got == kHeaderSize && NewHeader::HasNewMark(raw)) {
    format_kind_ = kNewFormat;
    header_.DecodeFrom(raw);
    has_header_ = true;
    if (ApplyNewHeader()) ReadDescriptors();
  } else if (mode_ != 'W' && got >= 4 && NewHeader::HasNewMark(raw)) {
    // The NEW mark, but the file ends inside the header: a NEW file cut
    // short. Read as a plain file it would seem to hold no record at all.
    // (Mode 'W' empties the file anyway and makes it anew.)
    ReportError(kErrFileStructure);
  } else {
    format_kind_ = kPlainFormat;
    if (index_ != nullptr) {
      index_.reset();
      ReportError(kErrIndexOnPlain);
    }
  }
  // The index checks its key fields against the records it is given.
  if (index_ != nullptr && error_code_ == 0) index_->SetRecordLength(definition_.record_length);
  // The file was only read: a failure to close it loses nothing.
  options_.env->CloseFile(file_);
  file_ = kNoFile;
}

// Takes the counters and the record length of a NEW header read by the
// probe. Returns false, after reporting 15, for a header that cannot be
// right.
bool RecordFile::ApplyNewHeader() {
  definition_.record_length = header_.record_length;
  record_count_ = static_cast<int32_t>(header_.record_count);
  append_count_ = header_.AppendCount();
  check_total_ = header_.check_total;
  data_start_ = static_cast<uint16_t>(header_.data_start);
  const bool sound = NewDefinitionIsSound(header_) && record_count_ >= 0;
  if (!sound) ReportError(kErrFileStructure);
  return sound;
}

void RecordFile::ReadDescriptors() {
  operation_ = kOpProbeDescriptors;
  uint64_t size = 0;
  if (!QueryFileSize(&size)) return;
  const ReadAtFn read = [this](int64_t at, void* buf, size_t n) {
    size_t got = 0;
    const int rc = ReadBytes(at, buf, n, &got);
    return rc == kDosOk && got < n ? kDosShortRead : rc;
  };
  ReportError(ParseNewDescriptors(header_, size, read, &definition_, &operation_));
}

void RecordFile::ReadDefinition(const PStr& path) {
  operation_ = kOpReadDefinition;
  const int32_t code = ReadRdf(options_.env, path, &definition_);
  // A definition file that could be opened names the data file first.
  if (code == 0 || code == kErrBadDefinition) data_path_ = definition_.data_name;
  ReportError(code);
}

const uint8_t* RecordFile::Header() const {
  if (!has_header_) return nullptr;
  header_.EncodeTo(header_bytes_);
  return header_bytes_;
}

// ---------------------------------------------------------------------------
// Opening an existing file

void RecordFile::OpenExisting() {
  operation_ = kOpOpenExisting;
  error_code_ = 0;
  // A read-only run never opens its data for writing.
  const Access access = mode_ == 'R' ? Access::kRead : Access::kReadWrite;
  const int share = ShareOf(options_.open_setting);
  FileId file = kNoFile;
  const int rc = OpenWaiting(options_.env, data_path_, access, share, &file);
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

void RecordFile::ClearBuffer() { std::fill(buffer_.begin(), buffer_.end(), 0); }

// ---------------------------------------------------------------------------
// Close

void RecordFile::Close() {
  definition_.fields.clear();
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
  has_header_ = false;
  index_.reset();
}

// ---------------------------------------------------------------------------
// Error reporting

static_assert(kOutputCodePage == kWindows1250,
              "the engine's messages reach the reporter in Windows-1250");

void RecordFile::ReportError(int32_t code) {
  error_code_ = code;
  if (code == 0) return;
  if (probing_replaced_ && code == kErrFileStructure) {
    // A file about to be replaced that is no data file: not an error.
    unreadable_ = true;
    return;
  }
  const PStr subject = message_;
  message_ = EngineMessage(code, message_, data_path_, record_count_, operation_, rejected_);
  const PStr path = LeadingPath(code, message_, subject, data_path_);
  message_ = ConvertCodePage(message_, kKamenicky, kOutputCodePage);
  // The reporter may end the run: every file first gets the records it was
  // given, as record-by-record writing would have left them.
  FlushGroupWrites();
  Failure failure;
  failure.code = code;
  failure.message = message_;
  failure.page = MessagePage::kWindows1250;
  failure.path = path;
  ReportFailure(options_, failure);
}

}  // namespace pv
