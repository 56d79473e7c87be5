#include "tools/cmd/load.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "recfile/record_file.h"
#include "recfile/write_behind.h"
#include "support/number_text.h"
#include "support/paths.h"
#include "support/platform.h"
#include "support/terminal_text.h"
#include "tools/common/csv.h"
#include "tools/common/field_text.h"
#include "tools/common/field_value.h"
#include "tools/common/output_file.h"
#include "tools/common/rda_console.h"
#include "tools/common/rda_file.h"
#include "tools/common/rda_text.h"
#include "tools/common/text_encoding.h"

namespace pv {

namespace {

// Standard input is read in pieces of this size.
constexpr size_t kStdinChunk = 1 << 20;
// The longest record (line) taken. A record of the largest definition,
// every text field full and every character quoted, is a few dozen
// kilobytes; a longer line is no dump of a record, and holding it would
// let the input decide how much memory a load takes.
constexpr size_t kMaxRecordBytes = 1 << 20;
// The characters of a value or name that a message quotes.
constexpr size_t kQuotedChars = 60;

// A value or name in a message: at most kQuotedChars characters of it,
// "…" in place of the rest.
std::string Quoted(std::string_view utf8) {
  size_t chars = 0, end = 0;
  while (end < utf8.size() && chars < kQuotedChars) {
    end++;
    while (end < utf8.size() && (static_cast<uint8_t>(utf8[end]) & 0xC0) == 0x80) end++;
    chars++;
  }
  std::string text = "„" + std::string(utf8.substr(0, end));
  if (end < utf8.size()) text += "…";
  return text + "“";
}

std::string Place(int line, int column) {
  return "řádek " + std::to_string(line) + ", sloupec " + std::to_string(column);
}

constexpr int kNameTries = 1000;

// The Env in force while the engine makes the file of a load. Every call
// goes on to the Env it wraps, except that the data file the engine
// creates under the target's name is made without a name
// (Env::CreateTempFile), and the engine's close of it leaves it open for
// the load to name when it is whole. The engine is told that no file of
// the target's name exists, so that it takes the definition it is given,
// never that of the file the load replaces.
class UnnamedOutputEnv : public EnvWrapper {
 public:
  UnnamedOutputEnv(Env* base, std::string target)
      : EnvWrapper(base), base_(base), target_(std::move(target)) {}

  // The file the engine made; kNoFile before.
  FileId output() const { return output_; }
  // Closes the file; without a name it is gone with it.
  int CloseOutput() {
    if (output_ == kNoFile) return kDosOk;
    const int rc = base_->CloseFile(output_);
    output_ = kNoFile;
    return rc;
  }

  int CreateFile(const PStr& path, int share, FileId* file) override {
    if (path.view() != target_) return base_->CreateFile(path, share, file);
    *file = kNoFile;
    if (output_ != kNoFile) return kDosAccessDenied;  // made once
    const int rc = base_->CreateTempFile(path, &output_);
    *file = output_;
    return rc;
  }
  int CloseFile(FileId file) override {
    if (file != kNoFile && file == output_) return kDosOk;
    return base_->CloseFile(file);
  }
  bool FileExists(const PStr& path) override {
    return path.view() != target_ && base_->FileExists(path);
  }

 private:
  Env* base_;
  std::string target_;
  FileId output_ = kNoFile;
};

// A plain number text: blanks, "-", digits with one "." among them, blanks;
// its digits as one number (at most 18 of them), how many there are and
// how many of them are decimals.
struct Plain {
  uint64_t digits = 0;
  int count = 0;
  int decimals = 0;
  bool negative = false;
};
bool ReadPlain(std::string_view text, Plain* plain) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  plain->negative = !text.empty() && text.front() == '-';
  if (plain->negative) text.remove_prefix(1);
  // The digits before the point, then those after it.
  const char* p = text.data();
  const char* const end = p + text.size();
  uint64_t v = 0;
  const char* first = p;
  while (p < end && static_cast<unsigned>(*p - '0') < 10) {
    v = v * 10 + static_cast<uint64_t>(*p++ - '0');
  }
  int count = static_cast<int>(p - first);
  int decimals = 0;
  if (p < end && *p == '.') {
    first = ++p;
    while (p < end && static_cast<unsigned>(*p - '0') < 10) {
      v = v * 10 + static_cast<uint64_t>(*p++ - '0');
    }
    decimals = static_cast<int>(p - first);
    count += decimals;
  }
  // More than 18 digits would not fit the number.
  if (p != end || count == 0 || count > 18) return false;
  plain->digits = v;
  plain->count = count;
  plain->decimals = decimals;
  return true;
}

// Printable ASCII: a text that goes into a text field as it is.
bool IsPlainText(std::string_view text) {
  for (char c : text) {
    if (static_cast<uint8_t>(c) < 0x20 || static_cast<uint8_t>(c) >= 0x80) return false;
  }
  return true;
}

// One load: the file without a name and what it needs for its messages.
// A file not yet named when the load goes away goes with it.
class Loader {
 public:
  Loader(const LoadOptions& options, ErrorCapture* capture)
      : options_(options), capture_(capture) {}
  ~Loader() {
    file_.reset();  // closes without writing anything more
    if (output_ != nullptr) output_->CloseOutput();
    if (in_place_ != kNoFile) env_->CloseFile(in_place_);
  }

  // Reads the CSV from standard input and makes the file.
  Status Run(int32_t* records);
  // Whether the target was a device or a FIFO, written into.
  bool in_place() const { return wrote_in_place_; }

 private:
  Status Create();
  Status MapColumns(const std::vector<std::string>& head);
  Status StoreRow(const std::vector<std::string_view>& row, int line);
  Status Finish();
  int Name();
  int CopyInPlace();
  std::string EngineText() { return capture_->Take({options_.definition, target_}); }

  const LoadOptions& options_;
  ErrorCapture* capture_;
  std::string target_;
  Env* env_ = nullptr;  // the tool's Env, under the one of the engine
  std::unique_ptr<UnnamedOutputEnv> output_;
  // A target that is a device or a FIFO, open for writing into, which the
  // whole file is copied into at the end instead of taking its name.
  FileId in_place_ = kNoFile;
  bool wrote_in_place_ = false;
  std::unique_ptr<RecordFile> file_;
  // A field a column fills, looked up once; `def` null for the column that
  // only says whether a record was deleted.
  struct Column {
    const FieldDef* def = nullptr;
    std::unique_ptr<FieldText> reader;
    bool number = false;
    int text_length = 0;  // of a text field; 0 for other fields
  };
  bool Kept(const Column& col, const Plain& given);
  Status Decode(std::string_view text, int line, int column);
  Status DecodeValue(std::string_view text, int line, int column, PStr* value);
  std::string_view NumberText(std::string_view text);
  std::string SeparatorHint(const std::string& name) const;
  std::string DecimalCommaHint(std::string_view value) const;

  std::vector<Column> columns_;
  std::vector<std::string> names_;  // UTF-8
  KamenickyDecoder decoder_{options_.encoding};
  DecodeFault fault_;
  std::string kam_;
  std::string number_;
  // Records are written in blocks, held back until a block is full.
  WriteBehindGroup write_behind_;
};

// The text of a column read into kam_; a failure names the line, column
// and byte where it is neither of the encoding nor of Kamenický.
Status Loader::Decode(std::string_view text, int line, int column) {
  if (decoder_.Decode(text, &kam_, &fault_)) return Status();
  std::string where = Place(line, column);
  if (static_cast<size_t>(column) <= names_.size()) where += " (" + names_[column - 1] + ")";
  return Status::Error(where + ": " + DecodeFaultText(fault_, options_.encoding));
}

// A value of a column as the engine takes it, in Kamenický; a failure when
// it cannot be read or is longer than a field's text.
Status Loader::DecodeValue(std::string_view text, int line, int column, PStr* value) {
  const size_t limit = static_cast<size_t>(PStr::kMaxCapacity);
  if (IsAscii(text) && text.size() <= limit) {
    value->Assign(text);
    return Status();
  }
  if (Status s = Decode(text, line, column); !s.ok()) return s;
  if (kam_.size() > limit) {
    return Status::Error(Place(line, column) + " (" + names_[column - 1] +
                         "): hodnota je delší než 255 znaků");
  }
  value->Assign(kam_);
  return Status();
}

// A number with a decimal comma as the point the engine reads: "1 250,5"
// gives "1250.5". Blanks (no-break and thin ones too) between digits set
// thousands apart and go; blanks around the number stay for the engine.
std::string_view Loader::NumberText(std::string_view text) {
  if (!options_.decimal_comma) return text;
  number_.clear();
  auto digit = [](char c) { return c >= '0' && c <= '9'; };
  for (size_t i = 0; i < text.size(); i++) {
    const char c = text[i];
    // The width of a blank here: " ", U+00A0, U+2009, U+202F in UTF-8, or
    // the no-break blank of Windows-1250.
    size_t blank = 0;
    if (c == ' ') {
      blank = 1;
    } else if (options_.encoding == TextEncoding::kCp1250) {
      blank = c == '\xA0' ? 1 : 0;
    } else if (text.substr(i, 2) == "\xC2\xA0") {
      blank = 2;
    } else if (text.substr(i, 3) == "\xE2\x80\x89" || text.substr(i, 3) == "\xE2\x80\xAF") {
      blank = 3;
    }
    if (blank > 0) {
      const bool inside = !number_.empty() && digit(number_.back()) && i + blank < text.size() &&
                          digit(text[i + blank]);
      if (!inside) number_.push_back(' ');
      i += blank - 1;
      continue;
    }
    number_.push_back(c == ',' ? '.' : c);
  }
  return number_;
}

// What to add when an unknown column's name is the head of a CSV split by
// another separator than the one given: the names of a Czech
// spreadsheet's CSV joined by ";" are one column to a load that splits at
// ",". Empty when the name holds no such separator.
std::string Loader::SeparatorHint(const std::string& name) const {
  for (const char sep : {';', '\t', '|', ','}) {
    if (sep == options_.separator || name.find(sep) == std::string::npos) continue;
    if (sep == ';') {
      return "; záhlaví je oddělené středníkem, jak CSV ukládá český Excel či LibreOffice: "
             "přidejte --excel (středník a desetinná čárka), nebo jen --sep ';'";
    }
    const std::string shown = sep == '\t' ? "tab" : std::string(1, sep);
    return "; záhlaví je oddělené znakem " + shown + ": přidejte --sep '" + shown + "'";
  }
  return {};
}

// What to add when a number field refused a value that is a number with
// a decimal comma ("1250,50", "1 250,50"). Empty otherwise.
std::string Loader::DecimalCommaHint(std::string_view value) const {
  if (options_.decimal_comma) return {};
  const size_t comma = value.find(',');
  if (comma == std::string_view::npos) return {};
  std::string number;
  for (const char c : value) {
    if (c != ' ') number.push_back(c == ',' ? '.' : c);
  }
  Plain plain;
  if (value.find(',', comma + 1) != std::string_view::npos || !ReadPlain(number, &plain)) return {};
  return "; číslo má desetinnou čárku: přidejte --decimal-comma (nebo --excel pro CSV "
         "z českého Excelu či LibreOffice)";
}

Status Loader::Create() {
  target_ = options_.path;
  // A device or a FIFO (/dev/stdout) is named as it is.
  if (ExtensionOf(PStr(target_)).empty() &&
      !(target_.size() <= static_cast<size_t>(PStr::kMaxCapacity) &&
        GetEnv()->IsSpecialFile(PStr(target_)))) {
    target_ += ".RDA";
  }
  if (Status s = PathFits(options_.definition); !s.ok()) return s;
  if (Status s = PathFits(target_ + ".~0000"); !s.ok()) return s;
  env_ = GetEnv();
  bool terminal = false;
  const int rc = env_->OpenInPlace(PStr(target_), &in_place_, &terminal);
  if (rc != kDosOk) {
    return Status::Error(target_ + ": soubor nelze zapsat: " + OsErrorText(rc));
  }
  if (terminal) {
    return Status::Error(target_ + ": je terminál, datový soubor se zapisuje do souboru");
  }
  // The engine makes its file under a name of its own: for a device or a
  // FIFO, one beside the temporary files, with the extension the engine
  // would otherwise add to the device's name.
  const std::string made = in_place_ != kNoFile ? ScratchPlace(target_) : target_;
  if (Status s = PathFits(made); !s.ok()) return s;
  output_ = std::make_unique<UnnamedOutputEnv>(env_, made);
  // The engine makes the file through an Env that gives it no name yet.
  Options engine = ToolOptions(capture_);
  engine.env = output_.get();
  engine.block_io = true;
  file_ =
      options_.plain
          ? RecordFile::Open('W', PStr(options_.definition), PStr(made), engine, &write_behind_)
          : RecordFile::CreateNew(PStr(options_.definition), PStr(made), engine, &write_behind_);
  if (file_->ErrorCode() != 0 || capture_->Has()) {
    return Status::Error(EngineText());
  }
  if (options_.plain && file_->IsNewFormat()) {
    return Status::Error(
        "prostý soubor (--plain) se dělá podle definice .RDF, ne podle souboru NEW " +
        options_.definition);
  }
  return Status();
}

Status Loader::MapColumns(const std::vector<std::string>& head) {
  const std::string deleted = Utf8ToKamenicky(kDeletedColumn);
  for (size_t c = 0; c < head.size(); c++) {
    const int column = static_cast<int>(c) + 1;
    const std::string_view name = options_.formula_guard ? UnguardFormula(head[c]) : head[c];
    if (Status s = Decode(name, 1, column); !s.ok()) return s;
    names_.push_back(KamToUtf8(kam_));
    Column col;
    if (kam_ == deleted) {
      columns_.push_back(std::move(col));
      continue;
    }
    col.def = kam_.size() <= static_cast<size_t>(PStr::kMaxCapacity) ? file_->FindField(PStr(kam_))
                                                                     : nullptr;
    if (col.def == nullptr) {
      return Status::Error(Place(1, column) + ": položka " + Quoted(names_.back()) +
                           " v definici není" + SeparatorHint(names_.back()));
    }
    for (size_t k = 0; k < columns_.size(); k++) {
      if (columns_[k].def == col.def) {
        return Status::Error(Place(1, column) + ": položka " + Quoted(names_.back()) +
                             " je už ve sloupci " + std::to_string(k + 1));
      }
    }
    col.reader = std::make_unique<FieldText>(*file_, *col.def);
    col.number = KindOf(*col.def) == FieldKind::kNumber;
    if (col.def->type == ftText) col.text_length = col.def->AbsLength();
    columns_.push_back(std::move(col));
  }
  return Status();
}

// Whether the field kept the plain number it was given, found by values:
// a decimal's and a bit number's. False means "not found so": the text
// then decides (StoredAsGiven).
bool Loader::Kept(const Column& col, const Plain& given) {
  const FieldDef& def = *col.def;
  uint64_t digits = given.digits;
  int decimals = given.decimals;
  const int places = col.reader->decimal_places();
  if (places >= 0) {
    // Further decimals than the field's count only when they are zeros.
    for (; decimals > places; decimals--, digits /= 10) {
      if (digits % 10 != 0) return false;
    }
    if (digits >= kPow10[18 - (places - decimals)]) return false;  // more than 18 digits
    digits *= kPow10[places - decimals];
    uint64_t stored;
    bool stored_negative;
    return col.reader->DecimalDigits(*file_, &stored, &stored_negative) && stored == digits &&
           (digits == 0 || stored_negative == given.negative);
  }
  if ((def.type == ftBitNumber || def.type == ftListedNumber) && def.Decimals() == 0 &&
      decimals == 0 && !given.negative) {
    return file_->GetFieldInt(col.reader->handle()) == digits;
  }
  return false;
}

Status Loader::StoreRow(const std::vector<std::string_view>& row, int line) {
  if (row.size() != columns_.size()) {
    const size_t column = std::min(row.size(), columns_.size()) + 1;
    return Status::Error(
        Place(line, static_cast<int>(column)) + ": řádek má " +
        CountOf(static_cast<int64_t>(row.size()), "hodnotu", "hodnoty", "hodnot") + ", záhlaví " +
        CountOf(static_cast<int64_t>(columns_.size()), "sloupec", "sloupce", "sloupců"));
  }
  std::memset(file_->MutableBuffer(), 0, static_cast<size_t>(file_->RecordLength()));
  for (size_t c = 0; c < row.size(); c++) {
    const Column& col = columns_[c];
    if (col.def == nullptr) continue;
    const int column = static_cast<int>(c) + 1;
    auto where = [&] { return Place(line, column) + " (" + names_[c] + ")"; };
    std::string_view value = row[c];
    if (col.number) {
      value = NumberText(value);
    } else if (options_.formula_guard && col.text_length > 0) {
      value = UnguardFormula(value);
    }
    PStr given;
    Plain plain;
    // A plain number goes in from its parts, as its text would; its text
    // is ASCII, the same in Kamenický.
    const bool is_plain = col.number && value.size() <= static_cast<size_t>(PStr::kMaxCapacity) &&
                          ReadPlain(value, &plain);
    bool put = false;
    if (is_plain && plain.count > plain.decimals) {
      PlainNumber number;
      number.digits = plain.digits;
      number.int_digits = static_cast<uint8_t>(plain.count - plain.decimals);
      number.decimals = static_cast<uint8_t>(plain.decimals);
      number.negative = plain.negative;
      put = file_->PutFieldNumber(col.reader->handle(), number);
    }
    if (put) {
      // Found kept by its value, or its text decides below.
      if (Kept(col, plain)) continue;
      given.Assign(value);
    } else {
      // Printable ASCII needs no decoding either.
      const bool plain_text = !is_plain && col.text_length > 0 && IsPlainText(value) &&
                              value.size() <= static_cast<size_t>(PStr::kMaxCapacity);
      if (is_plain || plain_text) {
        given.Assign(value);
      } else if (Status s = DecodeValue(value, line, column, &given); !s.ok()) {
        return s;
      }
      file_->PutField(col.reader->handle(), given);
      if (file_->ErrorCode() != 0 || capture_->Has()) {
        capture_->Take({});
        return Status::Error(where() + ": položka typu " + TypeName(col.def->type) + " hodnotu " +
                             Quoted(KamToUtf8(given.view())) + " nepřijala" +
                             (col.number ? DecimalCommaHint(value) : std::string()));
      }
      // A text field keeps what fits it, whatever it held (a plain text no
      // longer than the field at once); a number is found kept by its
      // value.
      if (col.text_length > 0 && ((plain_text && given.size() <= col.text_length) ||
                                  StoredAsGiven(*col.def, given.view(), std::string_view()))) {
        continue;
      }
      if (is_plain && Kept(col, plain)) continue;
    }
    const PStr stored = file_->GetField(col.reader->handle());
    if (capture_->Has()) capture_->Take({});
    if (!StoredAsGiven(*col.def, given.view(), stored.view())) {
      return Status::Error(where() + ": hodnota " + Quoted(KamToUtf8(given.view())) +
                           " se do položky typu " + TypeName(col.def->type) +
                           " nevejde celá (uložilo by se " + Quoted(KamToUtf8(stored.view())) +
                           ")" + (col.number ? DecimalCommaHint(value) : std::string()));
    }
  }
  file_->WriteRecord();
  if (file_->ErrorCode() != 0 || capture_->Has()) {
    return Status::Error("řádek " + std::to_string(line) + ": " + EngineText());
  }
  return Status();
}

Status Loader::Finish() {
  file_->Close();
  if (file_->ErrorCode() != 0 || capture_->Has()) {
    return Status::Error(EngineText());
  }
  file_.reset();
  const int rc = Name();
  if (rc != kDosOk) {
    return Status::Error(target_ + ": soubor nelze uložit: " + OsErrorText(rc));
  }
  return Status();
}

// Gives the whole file the target's name: its data go to the disk first,
// then it takes the name, then the directory goes to the disk. A target
// that exists is replaced by a rename from a free name beside it; a
// process killed between that link and the rename leaves the new file,
// whole, under that name (the target's name + ".~" and four hex digits)
// beside the old target.
int Loader::Name() {
  Env* env = env_;
  const FileId file = output_->output();
  if (in_place_ != kNoFile) {
    wrote_in_place_ = true;
    return CopyInPlace();
  }
  int rc = env->SyncFile(file);
  if (rc != kDosOk) return rc;
  rc = env->LinkTempFile(file, PStr(target_));
  if (rc == kDosFileExists) {
    const uint32_t seed = env->TickMs();
    std::string beside;
    for (int i = 0; i < kNameTries && rc == kDosFileExists; i++) {
      char suffix[16];
      std::snprintf(suffix, sizeof suffix, ".~%04x", (seed + static_cast<uint32_t>(i)) & 0xFFFF);
      beside = target_ + suffix;
      rc = env->LinkTempFile(file, PStr(beside));
    }
    if (rc == kDosOk) {
      rc = env->RenameFile(PStr(beside), PStr(target_));
      if (rc != kDosOk) env->RemoveFile(PStr(beside));
    }
  }
  if (rc == kDosOk) rc = env->SyncDirectoryOf(PStr(target_));
  const int closed = output_->CloseOutput();
  return rc != kDosOk ? rc : closed;
}

// Copies the whole file into the target that is a device or a FIFO, in
// order, as `cp` does; the file without a name then goes.
int Loader::CopyInPlace() {
  const FileId file = output_->output();
  std::string piece(kStdinChunk, '\0');
  int rc = kDosOk;
  for (uint64_t at = 0; rc == kDosOk;) {
    size_t got = 0;
    rc = env_->ReadAt(file, at, piece.data(), piece.size(), &got);
    if (rc != kDosOk || got == 0) break;
    size_t written = 0;
    rc = env_->WriteAt(in_place_, at, piece.data(), got, &written);
    if (rc == kDosOk && written != got) rc = kDosDiskFull;
    at += got;
  }
  const int closed = env_->CloseFile(in_place_);
  in_place_ = kNoFile;
  const int dropped = output_->CloseOutput();
  return rc != kDosOk ? rc : closed != kDosOk ? closed : dropped;
}

// Where the whole records of `text` end, the text from `from` on being
// looked at anew: after the last line end outside quotation marks (*odd
// says whether a quotation mark is open at `from`, and is brought on to
// the text's end). 0 when there is none.
size_t WholeRecordsEnd(std::string_view text, size_t from, bool* odd) {
  const std::string_view rest = text.substr(from);
  if (!*odd && rest.find('"') == std::string_view::npos) {
    const size_t last = rest.rfind('\n');
    return last == std::string_view::npos ? 0 : from + last + 1;
  }
  size_t end = 0;
  for (size_t i = 0; i < rest.size(); i++) {
    if (rest[i] == '"') *odd = !*odd;
    if (rest[i] == '\n' && !*odd) end = from + i + 1;
  }
  return end;
}

Status Loader::Run(int32_t* records) {
  // Standard input is read piece by piece; each piece is read as CSV up to
  // the end of its last whole record, the rest going on with the next.
  Env* env = GetEnv();
  std::string text;
  text.reserve(2 * kStdinChunk);
  bool at_end = false, odd = false, head_read = false, first = true;
  int line = 1;
  std::vector<std::string> head;
  std::vector<std::string_view> row;
  *records = 0;
  Progress progress("zápis vět", 0);
  for (;;) {
    size_t whole = 0;
    while (!at_end && whole == 0) {
      const size_t scanned = text.size();
      text.resize(scanned + kStdinChunk);
      size_t got = 0;
      if (env->ReadStdin(text.data() + scanned, kStdinChunk, &got) != kDosOk) {
        return Status::Error("standardní vstup nelze číst");
      }
      text.resize(scanned + got);
      at_end = got == 0;
      size_t from = scanned;
      if (first && (text.size() >= kUtf8Bom.size() || at_end)) {
        // A UTF-8 byte-order mark in front says the encoding.
        first = false;
        if (text.compare(0, kUtf8Bom.size(), kUtf8Bom) == 0) {
          if (options_.encoding != TextEncoding::kUtf8) {
            return Status::Error(
                "vstup začíná značkou BOM UTF-8, je tedy v UTF-8, ne ve Windows-1250 "
                "(vynechte --encoding cp1250)");
          }
          text.erase(0, kUtf8Bom.size());
          from = 0;
          odd = false;
        }
      }
      whole = WholeRecordsEnd(text, from, &odd);
      if (whole == 0 && !at_end && text.size() > kMaxRecordBytes) {
        return Status::Error("řádek " + std::to_string(line) + ": záznam CSV je delší než " +
                             std::to_string(kMaxRecordBytes >> 20) +
                             " MiB (neukončené uvozovky, nebo soubor není CSV)");
      }
    }
    const size_t end = at_end ? text.size() : whole;
    CsvReader reader(std::string_view(text).substr(0, end), options_.separator, line);
    if (!head_read) {
      if (!reader.Next(&head)) {
        if (reader.error().empty() && !at_end) {
          // Only empty lines so far: the head comes with what follows,
          // which no longer begins the input.
          line = reader.next_line();
          text.erase(0, end);
          first = false;
          odd = false;
          WholeRecordsEnd(text, 0, &odd);
          continue;
        }
        return Status::Error(reader.error().empty()
                                 ? std::string("na vstupu chybí řádek s identifikátory položek")
                                 : Place(reader.error_line(), reader.error_column()) + ": " +
                                       reader.error());
      }
      head_read = true;
      if (Status s = Create(); !s.ok()) return s;
      if (Status s = MapColumns(head); !s.ok()) return s;
    }
    while (reader.Next(&row)) {
      progress.Update(*records);
      if (Status s = StoreRow(row, reader.line()); !s.ok()) return s;
      ++*records;
    }
    if (!reader.error().empty()) {
      return Status::Error(Place(reader.error_line(), reader.error_column()) + ": " +
                           reader.error());
    }
    if (at_end) break;
    line = reader.next_line();
    text.erase(0, end);
    odd = false;
    WholeRecordsEnd(text, 0, &odd);  // the parity at the end of what is left
  }
  progress.Done();
  return Finish();
}

}  // namespace

Status RunLoad(const LoadOptions& options) {
  ErrorCapture capture;
  int32_t records = 0;
  bool in_place = false;
  {
    Loader loader(options, &capture);
    if (Status s = loader.Run(&records); !s.ok()) return s;
    in_place = loader.in_place();
  }
  // A file written into a device or a FIFO (/dev/stdout) may be standard
  // output itself: the count then goes to standard error.
  if (in_place) {
    std::string line = options.path + ": " + CountOf(records, "věta", "věty", "vět");
    if (GetEnv()->IsTerminal(Env::Stream::kStderr)) line = TerminalUtf8(line, Layout::kEscape);
    GetEnv()->WriteStderr(line + "\n");
    return Status();
  }
  Output out;
  out << options.path << ": " << CountOf(records, "věta", "věty", "vět") << "\n";
  return out.Flush() ? Status() : Status::ProblemsShown();
}

const char kLoadUsage[] =
    "Použití: rda load DEFINICE.RDF VÝSTUP.RDA [--plain] [--sep ZNAK] [--decimal-comma]\n"
    "                 [--encoding utf8|cp1250] [--excel] < data.csv\n"
    "\n"
    "Vytvoří datový soubor z CSV na standardním vstupu. První řádek CSV jmenuje\n"
    "položky identifikátory, každý další řádek dá jednu větu. Položky, které CSV\n"
    "nejmenuje, zůstanou nulové. Soubor je ve formátu NEW, s volbou --plain\n"
    "prostý (pak DEFINICE musí být .RDF). Místo .RDF lze jako definici uvést\n"
    "existující soubor NEW.\n"
    "\n"
    "Hodnota, kterou položka odmítne nebo nepojme celou, neznámý nebo opakovaný\n"
    "sloupec, znak mimo kódování Kamenických, bajt mimo kódování vstupu a chybný\n"
    "řádek CSV ukončí práci s udáním řádku a sloupce; VÝSTUP pak zůstane, jak byl.\n"
    "Značku BOM UTF-8 na začátku vstupu rda pozná sám. Záhlaví oddělené středníkem,\n"
    "číslo s desetinnou čárkou a bajt mimo UTF-8 pojmenují volbu, která je přečte.\n"
    "Je-li standardním vstupem terminál, rda to řekne a čte řádky z něj do Ctrl-D.\n"
    "\n"
    "Sloupec \"(smazáno)\" z výstupu rda dump --all se přeskočí: smazanou větu\n"
    "označuje položka VM.\n"
    "\n"
    "  --plain             prostý soubor místo souboru NEW\n"
    "  --sep ZNAK          oddělovač místo čárky (;, tab, |)\n"
    "  --decimal-comma     desetinná čárka v číslech; mezery mezi tisíci se vynechají\n"
    "  --encoding utf8     vstup v UTF-8 (výchozí; též utf-8)\n"
    "  --encoding cp1250   vstup ve Windows-1250, jak jej ukládá starší český Excel\n"
    "  --excel             CSV z českého Excelu či LibreOffice: oddělovač ; a\n"
    "                      desetinná čárka (kódování podle --encoding); apostrof na\n"
    "                      začátku textu (z rda dump --excel) se vynechá\n"
    "\n"
    "Příklady:\n"
    "  rda dump STARY.RDA --format csv | rda load OBRATY.RDF NOVY.RDA\n"
    "  rda load OBRATY.RDF NOVY.RDA --excel --encoding cp1250 < obraty.csv\n";

Status LoadCommand(SubcommandCall& call) {
  static constexpr Option kOptions[] = {{"--plain", false},
                                        {"--sep", true},
                                        {"--decimal-comma", false},
                                        {"--encoding", true},
                                        {"--excel", false}};
  if (Status s = call.Read(kOptions, 2, "rda load čeká definici a výstupní soubor"); !s.ok())
    return s;
  LoadOptions o;
  o.definition = call.positional()[0];
  o.path = call.positional()[1];
  o.plain = call.Flag("--plain");
  if (call.Flag("--excel")) {
    o.separator = ';';
    o.decimal_comma = true;
    o.formula_guard = true;
  }
  if (call.Flag("--sep") && !ParseCsvSeparator(call.Value("--sep"), &o.separator)) {
    return call.UsageError(
        "oddělovač --sep je jeden znak ASCII mimo uvozovky a konec řádku "
        "(nebo tab), ne „" +
        call.Value("--sep") + "“");
  }
  if (call.Flag("--encoding") && !ParseTextEncoding(call.Value("--encoding"), &o.encoding)) {
    return call.UsageError("neznámé kódování " + call.Value("--encoding") + " (utf8 nebo cp1250)");
  }
  o.decimal_comma = o.decimal_comma || call.Flag("--decimal-comma");
  // Someone who forgot the "< data.csv" would wait for nothing: say where
  // the rows are read from and how the input ends.
  if (GetEnv()->IsTerminal(Env::Stream::kStdin)) {
    PrintError(
        "čtu CSV ze standardního vstupu, tedy z terminálu: vložte řádky a ukončete je "
        "Ctrl-D, nebo přerušte Ctrl-C a zadejte soubor přesměrováním, rda load " +
        o.definition + " " + o.path + " < data.csv");
  }
  return RunLoad(o);
}

}  // namespace pv
