// Creating a NEW data file: the header, one descriptor per field, the value
// lists behind the descriptors, 40 zero bytes and, for a definition with a
// hidden field, the first blocks of the record directory. The header is
// written first with provisional offsets and again, complete, at the end.

#include <cstring>
#include <vector>

#include "recfile/engine_error.h"
#include "recfile/layout.h"
#include "recfile/new_header.h"
#include "recfile/record_definition.h"
#include "recfile/record_file.h"
#include "support/paths.h"

namespace pv {

namespace {
constexpr int64_t kMaxDataStart = 0xFFFF;  // the header keeps 16 bits of it
}  // namespace

std::unique_ptr<RecordFile> RecordFile::CreateNew(const PStr& definition_path,
                                                  const PStr& data_path, const Options& options,
                                                  WriteBehindGroup* write_behind) {
  std::unique_ptr<RecordFile> f = PrepareNew(definition_path, data_path, options, write_behind);
  if (f->error_code_ == 0) f->MakeNew();
  return f;
}

std::unique_ptr<RecordFile> RecordFile::PrepareNew(const PStr& definition_path,
                                                   const PStr& data_path, const Options& options,
                                                   WriteBehindGroup* write_behind) {
  std::unique_ptr<RecordFile> f(new RecordFile());
  f->TakeOptions(options, write_behind);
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
  if (options_.block_io) SetBlockIo(true);
  return true;
}

bool RecordFile::WriteHeaderBytes(const NewHeader& header) {
  uint8_t raw[kHeaderSize];
  header.EncodeTo(raw);
  return WriteWhole(0, raw, kHeaderSize);
}

void RecordFile::WriteNewLayout() {
  format_kind_ = 2;
  int64_t list_bytes = 0;
  const RecordDefinition& def = definition_;
  const int count = static_cast<int>(def.fields.size());
  const uint16_t record_words = static_cast<uint16_t>(def.record_length / 2);
  const uint16_t record_length = static_cast<uint16_t>(def.record_length);

  // The header with provisional offsets: the definition, the zero block
  // and the records as if there were no lists and no directory.
  NewHeader h;
  const uint16_t definition_bytes =
      static_cast<uint16_t>(kDefinitionBytesBase + count * kNewDescriptorSize);
  h.mark = kNewMark;
  h.data_start = kHeaderSize;
  h.record_length = record_length;
  h.fixed104 = kFixed104;
  h.definition_bytes = definition_bytes;
  h.record_count = 0;
  h.directory_root = kHeaderSize;
  h.dir_value1 = def.has_directory ? def.dir_value1 : 0;
  h.last_word = static_cast<uint16_t>(record_words - 1);
  h.zero_block = kFirstZeroBlock;
  h.fixed22 = kFixed22;
  h.rewritten = 0xFFFFFFFFu;
  h.created = StampSeconds(TakeStamp(options_.env));
  h.created_copy = h.created;
  h.dir_value2 = def.has_directory ? def.dir_value2 : 0;
  h.fixed19 = kFixed19;
  h.descriptor_words = kDescriptorWords;
  h.field_count = static_cast<uint16_t>(count);
  h.record_words = record_words;
  h.record_length2 = record_length;
  h.definition_bytes2 = definition_bytes;
  PutFixedLower(SplitPath(data_path_, options_.name_split).name, h.name.data(), kHeaderNameWidth);
  h.record_length3 = record_length;
  if (def.has_directory) {
    h.directory_kind = static_cast<uint8_t>(
        def.dir_value2 == 3 ? def.dir_value1 + kDirectoryKindPlus : def.dir_value1);
  }
  h.version = kVersion;
  header_ = h;
  has_header_ = true;
  if (!WriteHeaderBytes(header_)) return;

  // Descriptors; each value list goes behind all descriptors and the lists
  // written before it, its offset counted in words from its descriptor.
  int64_t at = kHeaderSize;
  for (int k = 1; k <= count; k++) {
    const FieldDef& f = def.fields[k - 1];
    uint32_t list_words = 0;
    if (f.type == ftHidden) definition_.has_directory = true;
    if (f.value_list != nullptr) {
      const int64_t offset = int64_t{count - k + 1} * kNewDescriptorSize + list_bytes;
      if (!WriteValueList(*f.value_list, at + offset, &list_bytes)) return;
      list_words = static_cast<uint32_t>(offset / 2);
    }
    uint8_t d[kNewDescriptorSize];
    EncodeNewDescriptor(f, list_words, d);
    if (!WriteWhole(at, d, sizeof(d))) return;
    at += kNewDescriptorSize;
  }

  int64_t data_start = at + list_bytes;
  header_.definition_bytes = static_cast<uint16_t>(definition_bytes + list_bytes);
  const uint8_t zeros[kZeroBlockSize] = {};
  if (!WriteWhole(data_start, zeros, sizeof(zeros))) return;
  header_.zero_block = static_cast<uint16_t>(data_start);
  data_start += static_cast<int64_t>(kZeroBlockSize);
  header_.directory_root = static_cast<uint32_t>(data_start);
  header_.definition_bytes2 = header_.definition_bytes;

  if (def.has_directory) {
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
  header_.data_start = static_cast<uint32_t>(data_start);
  if (!def.has_directory && data_start > kMaxDataStart) {
    // Records are placed by the 16 bits of their start that the header
    // keeps; they would overwrite the definition.
    ReportError(kErrFileStructure);
    return;
  }
  if (!WriteHeaderBytes(header_)) return;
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
