// Creating a NEW data file: the header, one descriptor per field, the value
// lists behind the descriptors, 40 zero bytes and, for a definition with a
// hidden field, the first blocks of the record directory. The header is
// written first with provisional offsets and again, complete, at the end.

#include <cstring>
#include <vector>

#include "recfile/engine_error.h"
#include "recfile/layout.h"
#include "recfile/record_file.h"
#include "support/paths.h"

namespace pv {

namespace {
constexpr int64_t kMaxDataStart = 0xFFFF;  // the header keeps 16 bits of it
}  // namespace

std::unique_ptr<RecordFile> RecordFile::CreateNew(const PStr& definition_path,
                                                  const PStr& data_path) {
  std::unique_ptr<RecordFile> f = PrepareNew(definition_path, data_path);
  if (f->error_code_ == 0) f->MakeNew();
  return f;
}

std::unique_ptr<RecordFile> RecordFile::PrepareNew(const PStr& definition_path,
                                                   const PStr& data_path) {
  std::unique_ptr<RecordFile> f(new RecordFile());
  f->operation_ = kOpCreateNew;
  f->OpenSteps('W', definition_path, data_path, /*create=*/false);
  if (f->error_code_ != 0) {
    f->Abandon();
  } else {
    f->prepared_ = true;
  }
  return f;
}

bool RecordFile::MakeNew() {
  if (!prepared_) return false;
  prepared_ = false;
  CreateDataFile();
  if (error_code_ == 0) WriteNewLayout();
  if (error_code_ == 0) SeekRecord(0);
  // A file that could not be made whole is left as it is on disk, and the
  // RecordFile is not used for it any more.
  if (error_code_ != 0) {
    Abandon();
    return false;
  }
  return true;
}

void RecordFile::WriteNewLayout() {
  format_kind_ = 2;
  descriptor_size_ = kNewDescriptorSize;
  ident_width_ = kNewIdentWidth;
  int64_t list_bytes = 0;
  const int count = static_cast<int>(fields_.size());

  header_.assign(kHeaderSize, 0);
  uint8_t* h = header_.data();
  const uint16_t definition_bytes =
      static_cast<uint16_t>(kDefinitionBytesBase + count * kNewDescriptorSize);
  EncodeLong(h + kHeaderMark, kNewMark);
  EncodeLong(h + kHeaderDataStart, kHeaderSize);
  EncodeWord(h + kHeaderRecordLength, static_cast<uint16_t>(record_length_));
  EncodeLong(h + kHeaderFixed104, kFixed104);
  EncodeWord(h + kHeaderDefinitionBytes, definition_bytes);
  EncodeLong(h + kHeaderRecordCount, 0);
  EncodeLong(h + kHeaderDirectoryRoot, kHeaderSize);
  h[kHeaderDirValue1] = has_directory_ ? dir_value1_ : 0;
  EncodeWord(h + kHeaderLastWord, static_cast<uint16_t>(record_words_ - 1));
  EncodeWord(h + kHeaderZeroBlock, kFirstZeroBlock);
  EncodeWord(h + kHeaderFixed22, kFixed22);
  EncodeLong(h + kHeaderRewritten, 0xFFFFFFFFu);
  const uint32_t created = StampSeconds(TakeStamp());
  EncodeLong(h + kHeaderCreated, created);
  EncodeLong(h + kHeaderCreatedCopy, created);
  h[kHeaderDirValue2] = has_directory_ ? dir_value2_ : 0;
  EncodeWord(h + kHeaderFixed19, kFixed19);
  EncodeWord(h + kHeaderDescriptorWords, kDescriptorWords);
  EncodeWord(h + kHeaderFieldCount, static_cast<uint16_t>(count));
  EncodeWord(h + kHeaderRecordWords, static_cast<uint16_t>(record_words_));
  EncodeWord(h + kHeaderRecordLength2, static_cast<uint16_t>(record_length_));
  EncodeWord(h + kHeaderDefinitionBytes2, definition_bytes);
  PutFixedLower(SplitPath(data_path_).name, h + kHeaderName, kHeaderNameWidth);
  EncodeWord(h + kHeaderRecordLength3, static_cast<uint16_t>(record_length_));
  if (has_directory_) {
    h[kHeaderDirectoryKind] =
        static_cast<uint8_t>(dir_value2_ == 3 ? dir_value1_ + kDirectoryKindPlus : dir_value1_);
  }
  h[kHeaderVersion] = kVersion;
  if (!WriteWhole(0, h, kHeaderSize)) return;

  // Descriptors; each value list goes behind all descriptors and the lists
  // written before it, its offset counted in words from its descriptor.
  int64_t at = kHeaderSize;
  for (int k = 1; k <= count; k++) {
    const FieldDef& f = fields_[k - 1];
    uint8_t d[kNewDescriptorSize] = {};
    d[kFieldDescType] = f.type;
    d[kFieldDescPlace] = static_cast<uint8_t>(f.Place() * 8);
    EncodeWord(d + kFieldDescWordIndex, static_cast<uint16_t>(f.word_index - 1));
    d[kFieldDescLength] = static_cast<uint8_t>(f.length);
    d[kFieldDescDecimals] = static_cast<uint8_t>(f.Decimals() * 8);
    EncodeWord(d + kFieldDescExtra1, static_cast<uint16_t>(f.extra1));
    EncodeWord(d + kFieldDescWidth, static_cast<uint16_t>(f.width));
    EncodeWord(d + kFieldDescExtra2, static_cast<uint16_t>(f.extra2));
    PutFixedLower(f.ident, d + kFieldDescIdent, kNewIdentWidth);
    if (f.type == ftHidden) has_directory_ = true;
    if (f.value_list != nullptr) {
      const int64_t offset = int64_t{count - k + 1} * kNewDescriptorSize + list_bytes;
      if (!WriteValueList(*f.value_list, at + offset, &list_bytes)) return;
      EncodeLong(d + kFieldDescValueList, static_cast<uint32_t>(offset / 2));
    }
    if (!WriteWhole(at, d, sizeof(d))) return;
    at += kNewDescriptorSize;
  }

  int64_t data_start = at + list_bytes;
  EncodeWord(h + kHeaderDefinitionBytes, static_cast<uint16_t>(definition_bytes + list_bytes));
  const uint8_t zeros[kZeroBlockSize] = {};
  if (!WriteWhole(data_start, zeros, sizeof(zeros))) return;
  EncodeWord(h + kHeaderZeroBlock, static_cast<uint16_t>(data_start));
  data_start += static_cast<int64_t>(kZeroBlockSize);
  EncodeLong(h + kHeaderDirectoryRoot, static_cast<uint32_t>(data_start));
  EncodeWord(h + kHeaderDefinitionBytes2, DecodeWord(h + kHeaderDefinitionBytes));

  if (has_directory_) {
    // Root, level-2 and level-3 blocks each pointing to the next, then an
    // empty leaf.
    uint8_t blocks[kFirstDirectorySize] = {};
    for (int i = 0; i < 3; i++) {
      const int64_t block = data_start + i * static_cast<int64_t>(kPointerBlockSize);
      EncodeLong(blocks + i * kPointerBlockSize,
                 static_cast<uint32_t>(block + static_cast<int64_t>(kPointerBlockSize)));
    }
    if (!WriteWhole(data_start, blocks, sizeof(blocks))) return;
    data_start += static_cast<int64_t>(kFirstDirectorySize);
  }
  EncodeLong(h + kHeaderDataStart, static_cast<uint32_t>(data_start));
  if (!has_directory_ && data_start > kMaxDataStart) {
    // Records are placed by the 16 bits of their start that the header
    // keeps; they would overwrite the definition.
    ReportError(kErrFileStructure);
    return;
  }
  if (!WriteWhole(0, h, kHeaderSize)) return;
  data_start_ = static_cast<uint16_t>(data_start);
}

bool RecordFile::WriteValueList(const ValueList& list, int64_t at, int64_t* list_bytes) {
  const uint16_t width = list.width;
  const size_t count = list.entries.size() < 0xFFFF ? list.entries.size() : 0xFFFF;
  uint8_t head[kListHeaderSize];
  EncodeWord(head + kListCount, static_cast<uint16_t>(count));
  EncodeWord(head + kListWidth, width);
  if (!WriteWhole(at, head, sizeof(head))) return false;
  at += static_cast<int64_t>(kListHeaderSize);
  *list_bytes += static_cast<int64_t>(kListHeaderSize);
  const size_t entry_size = 2 + width + (width & 1);
  std::vector<uint8_t> entry(entry_size);
  for (size_t i = 0; i < count; i++) {
    const ValueEntry& e = list.entries[i];
    std::fill(entry.begin(), entry.end(), 0);
    EncodeWord(entry.data(), e.code);
    PutFixedLower(PStr(e.Text()), entry.data() + 2, width);
    if (!WriteWhole(at, entry.data(), entry_size)) return false;
    at += static_cast<int64_t>(entry_size);
    *list_bytes += static_cast<int64_t>(entry_size);
  }
  return true;
}

}  // namespace pv
