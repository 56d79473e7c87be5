#include "recfile/record_definition.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string_view>

#include "recfile/engine_error.h"
#include "recfile/layout.h"
#include "recfile/text_reader.h"
#include "support/paths.h"
#include "support/platform.h"
#include "support/share.h"
#include "support/text.h"

namespace pv {

namespace {

constexpr int kIdentColumns = 6;
constexpr int kFieldValues = 7;
constexpr int kMinFieldDescriptorSize = 16;

// Takes the next "/" value off line 2. Returns false for a value that is
// present but not a number; a blank value leaves *value unchanged.
bool NextSlashValue(PStr& rest, bool required, int32_t* value) {
  PStr token = NextToken(rest, '/');
  if (TrimBlanks(token).empty()) return !required;
  return ParseDecimal(token, value);
}

// The text of a value line: leading blanks go, then one quotation mark at
// the start and one at the end.
PStr CleanValueText(const PStr& raw) {
  PStr text = StripChar('L', ' ', raw);
  if (!text.empty() && text[0] == '"') text = PStr(text.view().substr(1));
  if (!text.empty() && text.back() == '"') text.Truncate(text.size() - 1);
  return text;
}

// Reads the value list at `at` of a NEW file of `size` bytes into `field`;
// an engine code as ParseNewDescriptors returns it.
int32_t ReadValueList(FieldDef* field, int64_t at, int64_t size, const ReadAtFn& read,
                      uint16_t* operation) {
  *operation = kOpValueListStart;
  uint8_t head[kListHeaderSize];
  if (at + static_cast<int64_t>(kListHeaderSize) > size) return kErrFileStructure;
  if (const int rc = read(at, head, sizeof(head)); rc != kDosOk) return -rc;
  const uint16_t count = DecodeWord(head + kListCount);
  const uint16_t width = DecodeWord(head + kListWidth);
  const int64_t entry = 2 + width + (width & 1);
  const int64_t first = at + static_cast<int64_t>(kListHeaderSize);
  if (first + count * entry > size) return kErrFileStructure;
  auto list = std::make_unique<ValueList>();
  list->width = width;
  list->entries.reserve(count);
  *operation = kOpValueListEntries;
  constexpr int kKeptText = sizeof(ValueEntry::text);
  const int kept = width < kKeptText ? width : kKeptText;
  uint8_t e[2 + kKeptText];
  for (int i = 0; i < count; i++) {
    if (const int rc = read(first + i * entry, e, 2 + kept); rc != kDosOk) return -rc;
    list->Append(DecodeWord(e), std::string_view(reinterpret_cast<const char*>(e + 2), kept));
  }
  *operation = kOpValueListReturn;
  field->value_list = std::move(list);
  return 0;
}

}  // namespace

int32_t ReadRdf(Env* env, const PStr& path, RecordDefinition* def) {
  PStr name = path;
  if (ExtensionOf(name).empty()) name.Append(".RDF");
  FileId file = kNoFile;
  const int code = OpenWaiting(env, name, Access::kRead, 0, &file);
  if (code != kDosOk) return code == kDosFileNotFound ? kErrNoDefinition : -code;
  TextReader in(env, file);
  const bool ok = ParseRdf(&in, def);
  env->CloseFile(file);
  return ok ? 0 : kErrBadDefinition;
}

bool ParseRdf(TextReader* in, RecordDefinition* def) {
  def->data_name = in->ReadLine();

  int32_t words = 0;
  if (in->ReadInteger(&words) != TextReader::Number::kOk) return false;
  PStr rest = in->ReadLine();
  int64_t bytes = 2 * static_cast<int64_t>(words);
  if (bytes <= 0 || bytes > kMaxRecordBytes) return false;
  def->record_length = static_cast<int32_t>(bytes);
  int32_t width = 0, dir1 = 4, dir2 = 2;
  if (!NextSlashValue(rest, true, &width)) return false;
  if (!rest.empty() && !NextSlashValue(rest, false, &dir1)) return false;
  if (!rest.empty() && !NextSlashValue(rest, false, &dir2)) return false;
  def->dir_value1 = static_cast<uint8_t>(dir1);
  def->dir_value2 = static_cast<uint8_t>(dir2);

  // Field lines up to the "$" line.
  std::vector<FieldDef>& fields = def->fields;
  for (;;) {
    if (in->AtEnd()) return false;  // no "$" line
    PStr ident = in->ReadChars(kIdentColumns);
    if (ident == "$") break;
    if (fields.size() >= static_cast<size_t>(kMaxFields)) return false;
    fields.emplace_back();
    FieldDef& f = fields.back();
    f.ident = UpperAscii(StripChar('R', ' ', ident));
    int32_t v[kFieldValues];
    for (int32_t& x : v) {
      if (in->ReadInteger(&x) != TextReader::Number::kOk) return false;
    }
    in->SkipLine();
    auto word = [](int32_t x) { return static_cast<int16_t>(static_cast<uint16_t>(x)); };
    f.type = static_cast<uint8_t>(v[0]);
    f.word_index = word(v[1]);
    f.position = word(v[2]);
    f.length = word(v[3]);
    f.extra1 = word(v[4]);
    f.width = word(v[5]);
    f.extra2 = word(v[6]);
    if (f.type == ftHidden) def->has_directory = true;
  }
  in->SkipLine();

  // Value lines. k is the number (from 1) of the field whose list was
  // opened last; past the last field every later line is ignored.
  const size_t n = fields.size();
  size_t k = 0;
  for (;;) {
    int32_t code_value = 0;
    TextReader::Number got = in->ReadInteger(&code_value);
    if (got == TextReader::Number::kEnd) break;
    if (got == TextReader::Number::kBad) return false;
    PStr text = CleanValueText(in->ReadLine());
    if (text.empty()) {
      if (k <= n) k++;
      while (k <= n &&
             !(fields[k - 1].type == ftListedNumber && fields[k - 1].value_list == nullptr)) {
        k++;
      }
      if (k <= n) {
        FieldDef& f = fields[k - 1];
        f.value_list = std::make_unique<ValueList>();
        f.value_list->width = static_cast<uint16_t>(std::abs(f.width));
      }
    } else if (k >= 1 && k <= n) {
      fields[k - 1].value_list->Append(static_cast<uint16_t>(code_value), text.view());
    }
  }
  return in->error() == kDosOk;
}

bool NewDefinitionIsSound(const NewHeader& h) {
  const int32_t length = h.record_length;
  // The descriptor size as kept (16 bits): a word count of 32768 or more
  // would otherwise pass as a large size and be used as a small one.
  const uint16_t descriptor_size = static_cast<uint16_t>(2 * h.descriptor_words);
  return length > 0 && length % 2 == 0 && length <= kMaxRecordBytes &&
         h.field_count <= kMaxFields && descriptor_size >= kMinFieldDescriptorSize;
}

int32_t ParseNewDescriptors(const NewHeader& header, uint64_t file_size, const ReadAtFn& read,
                            RecordDefinition* def, uint16_t* operation) {
  *operation = kOpProbeDescriptors;
  if (!NewDefinitionIsSound(header)) return kErrFileStructure;
  def->record_length = header.record_length;
  const int64_t size = static_cast<int64_t>(file_size);
  const uint16_t descriptor_size = static_cast<uint16_t>(2 * header.descriptor_words);
  const int ident_width = descriptor_size - kMinFieldDescriptorSize;
  const int ident_bytes = ident_width < kMaxIdentBytes ? ident_width : kMaxIdentBytes;
  const uint16_t count = header.field_count;
  const int64_t definition_end =
      static_cast<int64_t>(kHeaderSize) + int64_t{count} * descriptor_size;
  if (definition_end > size) return kErrFileStructure;  // more descriptors than the file holds

  std::vector<FieldDef>& fields = def->fields;
  fields.clear();
  fields.resize(count);
  std::vector<uint8_t> d(descriptor_size);
  for (int k = 0; k < count; k++) {
    const int64_t at = static_cast<int64_t>(kHeaderSize) + int64_t{k} * descriptor_size;
    if (const int rc = read(at, d.data(), d.size()); rc != kDosOk) return -rc;
    FieldDef& f = fields[k];
    f.type = d[kFieldDescType];
    f.position = static_cast<int16_t>((d[kFieldDescDecimals] / 8) * 100 + d[kFieldDescPlace] / 8);
    f.word_index = static_cast<int16_t>(DecodeWord(&d[kFieldDescWordIndex]) + 1);
    f.length = d[kFieldDescLength];
    f.extra1 = static_cast<int16_t>(DecodeWord(&d[kFieldDescExtra1]));
    f.width = static_cast<int16_t>(DecodeWord(&d[kFieldDescWidth]));
    f.extra2 = static_cast<int16_t>(DecodeWord(&d[kFieldDescExtra2]));
    PStr ident(std::string_view(reinterpret_cast<const char*>(&d[kFieldDescIdent]), ident_bytes));
    f.ident = UpperAscii(StripChar('R', ' ', ident));
    const uint32_t list = DecodeLong(&d[kFieldDescValueList]);
    if (f.type == ftListedNumber && list != 0) {
      const int32_t code = ReadValueList(&f, at + 2 * int64_t{list}, size, read, operation);
      if (code != 0) return code;
      *operation = kOpProbeDescriptors;
    }
    if (f.type == ftHidden) def->has_directory = true;
  }
  // The directory values of the definition are kept in the header, so
  // that a file made anew from this one gets the same.
  if (def->has_directory) {
    def->dir_value1 = header.dir_value1;
    def->dir_value2 = header.dir_value2;
  }
  // Records of a file without directory must lie after the definition.
  const uint16_t data_start = static_cast<uint16_t>(header.data_start);
  if (!def->has_directory && data_start < definition_end) return kErrFileStructure;
  return 0;
}

void EncodeNewDescriptor(const FieldDef& f, uint32_t list_words, uint8_t* d) {
  std::fill(d, d + kNewDescriptorSize, 0);
  d[kFieldDescType] = f.type;
  d[kFieldDescPlace] = static_cast<uint8_t>(f.Place() * 8);
  EncodeWord(d + kFieldDescWordIndex, static_cast<uint16_t>(f.word_index - 1));
  d[kFieldDescLength] = static_cast<uint8_t>(f.length);
  d[kFieldDescDecimals] = static_cast<uint8_t>(f.Decimals() * 8);
  EncodeLong(d + kFieldDescValueList, list_words);
  EncodeWord(d + kFieldDescExtra1, static_cast<uint16_t>(f.extra1));
  EncodeWord(d + kFieldDescWidth, static_cast<uint16_t>(f.width));
  EncodeWord(d + kFieldDescExtra2, static_cast<uint16_t>(f.extra2));
  PutFixedLower(f.ident, d + kFieldDescIdent, kNewIdentWidth);
}

}  // namespace pv
