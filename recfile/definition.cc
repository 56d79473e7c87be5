// Reading a record definition (.RDF) into the definition of a RecordFile.
//
//   line 1     the default data file name, the whole line
//   line 2     record length in words, a blank, then "width/DirValue1/
//              DirValue2" (the width must be a number; the others are
//              optional, 4 and 2 when absent)
//   field      identifier in columns 1-6, then seven integers: Type,
//   lines      WordIndex, Position, Length, Extra1, Width, Extra2
//   "$"        the end of the field lines
//   value      a code and a text; a line whose text is empty opens the
//   lines      value list of the next listed-number field without one

#include <cstdlib>
#include <memory>

#include "recfile/engine_error.h"
#include "recfile/layout.h"
#include "recfile/record_file.h"
#include "recfile/text_reader.h"
#include "support/paths.h"
#include "support/platform.h"
#include "support/share.h"
#include "support/text.h"

namespace pv {

namespace {

constexpr int kIdentColumns = 6;
constexpr int kFieldValues = 7;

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

}  // namespace

void RecordFile::ReadDefinition(const PStr& path) {
  operation_ = kOpReadDefinition;
  PStr name = path;
  if (ExtensionOf(name).empty()) name.Append(".RDF");

  Env* env = GetEnv();
  FileId file = kNoFile;
  int code;
  do {
    code = env->OpenFile(name, Access::kRead, 0, &file);
  } while (!RetryOnShare(name, &code));
  if (code != kDosOk) {
    ReportError(code == kDosFileNotFound ? kErrNoDefinition : -code);
    return;
  }

  TextReader in(env, file);
  // Reads the definition; false when it cannot be right.
  auto parse = [&]() -> bool {
    data_path_ = in.ReadLine();

    int32_t words = 0;
    if (in.ReadInteger(&words) != TextReader::Number::kOk) return false;
    PStr rest = in.ReadLine();
    int64_t bytes = 2 * static_cast<int64_t>(words);
    if (bytes <= 0 || bytes > kMaxRecordBytes) return false;
    record_length_ = static_cast<int32_t>(bytes);
    int32_t width = 0, dir1 = 4, dir2 = 2;
    if (!NextSlashValue(rest, true, &width)) return false;
    if (!rest.empty() && !NextSlashValue(rest, false, &dir1)) return false;
    if (!rest.empty() && !NextSlashValue(rest, false, &dir2)) return false;
    dir_value1_ = static_cast<uint8_t>(dir1);
    dir_value2_ = static_cast<uint8_t>(dir2);

    // Field lines up to the "$" line.
    for (;;) {
      if (in.AtEnd()) return false;  // no "$" line
      PStr ident = in.ReadChars(kIdentColumns);
      if (ident == "$") break;
      if (fields_.size() >= static_cast<size_t>(kMaxFields)) return false;
      fields_.emplace_back();
      FieldDef& f = fields_.back();
      f.ident = UpperAscii(StripChar('R', ' ', ident));
      int32_t v[kFieldValues];
      for (int32_t& x : v) {
        if (in.ReadInteger(&x) != TextReader::Number::kOk) return false;
      }
      in.SkipLine();
      auto word = [](int32_t x) { return static_cast<int16_t>(static_cast<uint16_t>(x)); };
      f.type = static_cast<uint8_t>(v[0]);
      f.word_index = word(v[1]);
      f.position = word(v[2]);
      f.length = word(v[3]);
      f.extra1 = word(v[4]);
      f.width = word(v[5]);
      f.extra2 = word(v[6]);
      if (f.type == ftHidden) has_directory_ = true;
    }
    in.SkipLine();

    // Value lines. k is the number (from 1) of the field whose list was
    // opened last; past the last field every later line is ignored.
    const size_t n = fields_.size();
    size_t k = 0;
    for (;;) {
      int32_t code_value = 0;
      TextReader::Number got = in.ReadInteger(&code_value);
      if (got == TextReader::Number::kEnd) break;
      if (got == TextReader::Number::kBad) return false;
      PStr text = CleanValueText(in.ReadLine());
      if (text.empty()) {
        if (k <= n) k++;
        while (k <= n && !(fields_[k - 1].type == ftListedNumber &&
                           fields_[k - 1].value_list == nullptr)) {
          k++;
        }
        if (k <= n) {
          FieldDef& f = fields_[k - 1];
          f.value_list = std::make_unique<ValueList>();
          f.value_list->width = static_cast<uint16_t>(std::abs(f.width));
        }
      } else if (k >= 1 && k <= n) {
        fields_[k - 1].value_list->Append(static_cast<uint16_t>(code_value), text.view());
      }
    }
    return in.error() == kDosOk;
  };
  bool ok = parse();
  env->CloseFile(file);
  if (!ok) ReportError(kErrBadDefinition);
}

}  // namespace pv
