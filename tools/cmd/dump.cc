#include "tools/cmd/dump.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <memory>
#include <vector>

#include "codec/field_codec.h"
#include "recfile/live_records.h"
#include "support/platform.h"
#include "tools/common/field_text.h"
#include "tools/common/field_value.h"
#include "tools/common/output_file.h"
#include "tools/common/output_format.h"
#include "tools/common/rda_file.h"
#include "tools/common/rda_text.h"
#include "tools/report/report_output.h"
#include "tools/report/xlsx_writer.h"

namespace pv {

namespace {

// Output is passed on in pieces of this size.
constexpr size_t kChunk = 1 << 20;
// The widest text a field shows once trimmed, with room for a "0" before
// its point.
constexpr size_t kShownMax = PStr::kMaxCapacity + 2;
// The most bytes a field's text takes in an output: every byte of it as
// "\u00XX" in JSON, as three UTF-8 bytes in CSV.
constexpr size_t kFieldMax = 6 * kShownMax + 4;

// A field as the dump shows it, looked up once.
struct Column {
  Column(const RecordFile& f, const FieldDef& d) : reader(f, d), def(&d) {}

  FieldText reader;
  const FieldDef* def;
  FieldKind kind = FieldKind::kText;
  std::string name;      // the identifier in UTF-8
  std::string json_key;  // "\"NAME\": "
  // Dates and months of a spreadsheet are read with four-digit years.
  FieldDef full_date;
  // The digits a spreadsheet shows before the point: those of a packed
  // field that shows its zeros ("022100"), else 1.
  int digits = 1;
};

// Copies a short text without a call: two words that may overlap.
inline char* CopyText(std::string_view text, char* out) {
  const char* s = text.data();
  const size_t n = text.size();
  if (n >= 8 && n <= 16) {
    std::memcpy(out, s, 8);
    std::memcpy(out + n - 8, s + n - 8, 8);
  } else if (n >= 4 && n < 8) {
    std::memcpy(out, s, 4);
    std::memcpy(out + n - 4, s + n - 4, 4);
  } else if (n < 4) {
    for (size_t i = 0; i < n; i++) out[i] = s[i];
  } else {
    std::memcpy(out, s, n);
  }
  return out + n;
}

// The text of a field as the options show it, in Kamenický bytes: the
// engine's own, or trimmed. *number says whether it is a plain number
// (always false without `plain`, which asks for it).
std::string_view Shown(const Column& c, std::string_view v, bool trim, bool plain, char* buf,
                       bool* number) {
  *number = false;
  if (c.kind == FieldKind::kNumber && (trim || plain)) {
    const size_t n = TrimNumberText(v, buf, /*zeros=*/true);
    if (n > 0) {
      *number = true;
      if (trim) return std::string_view(buf, n);
      return v;
    }
    if (trim) {
      while (!v.empty() && v.front() == ' ') v.remove_prefix(1);
    }
  }
  if (trim) {
    // A day or month is padded in front too (" 3.2004").
    if (c.kind == FieldKind::kDate || c.kind == FieldKind::kMonthYear) {
      while (!v.empty() && v.front() == ' ') v.remove_prefix(1);
    }
    while (!v.empty() && v.back() == ' ') v.remove_suffix(1);
  }
  return v;
}

// Where the dump goes: standard output in pieces, or a file written whole
// at the end. Records are written straight into the buffer.
class Sink {
 public:
  explicit Sink(const std::string& path)
      : path_(path),
        buffer_(kChunk + kChunk / 2, '\0'),
        terminal_(path.empty() && GetEnv()->IsTerminal(Env::Stream::kStdout)) {}

  // Room for `n` bytes more: where to write them.
  char* Room(size_t n) {
    if (used_ + n > buffer_.size()) {
      Pass();
      if (n > buffer_.size()) buffer_.resize(n);
    }
    return buffer_.data() + used_;
  }
  // The bytes up to `end` are written.
  void Wrote(char* end) { used_ = static_cast<size_t>(end - buffer_.data()); }
  void Append(std::string_view text) {
    char* p = Room(text.size());
    text.copy(p, text.size());
    Wrote(p + text.size());
  }
  // Passes a full piece on.
  void PassFull() {
    if (used_ >= kChunk) Pass();
  }
  bool failed() const { return failed_; }
  // After an error: what was made goes to standard output, which shows it
  // up to the record at fault; a file is not written at all.
  void Stop() {
    if (path_.empty()) Pass();
  }
  // Writes what is left.
  Status Finish() {
    Pass();
    if (!path_.empty()) return WriteReport(path_, whole_);
    if (!failed_ && !WriteStdoutShown("", terminal_, &held_)) failed_ = true;
    return failed_ ? OutputRefused() : Status();
  }

 private:
  void Pass() {
    const std::string_view piece(buffer_.data(), used_);
    if (!path_.empty()) {
      whole_.append(piece);
    } else if (!failed_ && !piece.empty() && !WriteStdoutShown(piece, terminal_, &held_)) {
      failed_ = true;
    }
    used_ = 0;
  }

  const std::string& path_;
  std::string buffer_;
  size_t used_ = 0;
  std::string whole_;  // a file's bytes
  bool terminal_;      // standard output is a terminal
  std::string held_;   // a character cut at the end of a piece
  bool failed_ = false;
};

// Writes Kamenický bytes at `p` as a JSON string literal in UTF-8.
char* WriteJsonString(std::string_view kam, const KamenickyEncoder& utf8, char* p) {
  *p++ = '"';
  bool plain = true;  // printable ASCII without quotation mark and backslash
  for (char c : kam) {
    const uint8_t b = static_cast<uint8_t>(c);
    plain = plain && b >= 0x20 && b < 0x7F && c != '"' && c != '\\';
  }
  if (plain) {
    p = CopyText(kam, p);
    *p++ = '"';
    return p;
  }
  for (char c : kam) {
    const uint8_t b = static_cast<uint8_t>(c);
    char* escaped = WriteJsonEscape(b, p);
    // Every Kamenický byte that needs no escape has its character.
    p = escaped != p ? escaped : utf8.WriteByte(b, p);
  }
  *p++ = '"';
  return p;
}

std::string FileTitle(const std::string& path) {
  const size_t slash = path.find_last_of("/\\");
  std::string name = path.substr(slash == std::string::npos ? 0 : slash + 1);
  const size_t dot = name.rfind('.');
  if (dot != std::string::npos && dot > 0) name.resize(dot);
  return name;
}

// Day, month and year of a date text "dd.mm.yyyy" or month text "mm.yyyy"
// (blanks in front of a part allowed); false for any other text.
bool ReadDate(std::string_view text, int parts, int* value) {
  for (int i = 0; i < parts; i++) {
    const size_t dot = i + 1 < parts ? text.find('.') : text.size();
    if (dot == std::string_view::npos || dot == 0) return false;
    std::string_view part = text.substr(0, dot);
    while (!part.empty() && part.front() == ' ') part.remove_prefix(1);  // " 3.2004"
    const auto r = std::from_chars(part.data(), part.data() + part.size(), value[i]);
    if (r.ec != std::errc() || r.ptr != part.data() + part.size()) return false;
    text.remove_prefix(std::min(text.size(), dot + 1));
  }
  return true;
}

class Dumper {
 public:
  Dumper(const DumpOptions& o, const DataFile& data, ErrorCapture& capture)
      : o_(o),
        data_(data),
        f_(*data.file),
        capture_(capture),
        encoder_(o.encoding),
        utf8_(TextEncoding::kUtf8) {
    // What makes a CSV field special: bit 0 a byte that calls for
    // quotation marks, bit 1 a byte outside ASCII.
    for (int b = 0x80; b < 0x100; b++) csv_bytes_[b] = 2;
    for (char c : {o.csv.separator, '"', '\r', '\n'}) csv_bytes_[static_cast<uint8_t>(c)] = 1;
    // What a table cell cannot show as it is.
    for (int b = 0x80; b < 0x100; b++) table_bytes_[b] = 1;
    for (char c : {'\r', '\n', '\t'}) table_bytes_[static_cast<uint8_t>(c)] = 1;
  }

  Status Run();

 private:
  // A record or a field as CSV at p; null, with failure_, for a character
  // the CSV's encoding lacks.
  char* Csv(int32_t n, bool active, char* p);
  char* CsvField(const Column& c, int32_t n, std::string_view v, bool quote, char* p);
  char* Json(bool active, char* p);
  // A table is read twice: once for the widths of its columns, then to
  // write it, so that it takes no memory for its rows.
  enum class Pass { kMeasure, kWrite };
  Status Walk(Pass pass, Progress& progress);
  void Measure(int32_t n, bool active);
  char* TableRow(int32_t n, bool active, char* p);
  char* TableCell(std::string_view kam, size_t c, char* p) const;
  void TableHead();
  Status Xlsx(uint32_t row, bool active);
  Status Head();
  Status Tail();
  std::string Unwritable(int32_t n, const Column* c, std::string_view kam, size_t bad) const;
  std::string_view Text(const Column& c);

  const DumpOptions& o_;
  const DataFile& data_;
  RecordFile& f_;
  ErrorCapture& capture_;
  KamenickyEncoder encoder_;  // of the CSV
  KamenickyEncoder utf8_;     // of the table and JSON
  uint8_t csv_bytes_[256] = {};
  uint8_t table_bytes_[256] = {};
  std::vector<Column> columns_;
  size_t record_max_ = 0;  // the most bytes a record takes in the output
  std::unique_ptr<Sink> sink_;
  std::vector<std::string> head_;
  std::vector<size_t> widths_;  // of the table's columns
  XlsxWorkbook book_;
  Status failure_;  // of Csv
  bool first_ = true;
  FieldText::Holder holder_;  // the text of the field last read, when not in the record
  char buf_[kShownMax];
};

Status Dumper::Run() {
  for (const FieldDef* d : TextFields(f_)) {
    Column c(f_, *d);
    c.kind = KindOf(*d);
    c.name = KamToUtf8(d->ident.view());
    c.json_key = JsonString(c.name) + ": ";
    if (d->type == ftPackedDigits && d->width >= 0) {
      c.digits = std::max(1, d->AbsLength() - d->Decimals());
    }
    if (c.kind == FieldKind::kDate || c.kind == FieldKind::kMonthYear) {
      c.full_date = *d;
      c.full_date.width = c.kind == FieldKind::kDate ? 10 : 7;
    }
    record_max_ += c.json_key.size() + kFieldMax + 2;
    columns_.push_back(std::move(c));
  }
  record_max_ += 64;  // the deleted column, the line end, and 16 bytes to spare
  if (Status s = Head(); !s.ok()) return s;

  // Every record read counts for the progress, deleted ones too.
  const bool table = o_.format == DumpFormat::kTable;
  Progress progress("čtení vět", (table ? 2 : 1) * int64_t{f_.RecordCount()});
  if (table) {
    if (Status s = Walk(Pass::kMeasure, progress); !s.ok()) return s;
    TableHead();
  }
  if (Status s = Walk(Pass::kWrite, progress); !s.ok()) return s;
  progress.Done();
  return Tail();
}

Status Dumper::Walk(Pass pass, Progress& progress) {
  const int64_t done =
      pass == Pass::kWrite && o_.format == DumpFormat::kTable ? f_.RecordCount() : 0;
  LiveRecords records(&f_, o_.all ? LiveRecords::Which::kEvery : LiveRecords::Which::kLive);
  // A message of the engine, or an output that takes nothing more, stops
  // the dump.
  auto keep_going = [&] {
    progress.Update(done + records.number());
    return !capture_.Has() && !(sink_ != nullptr && sink_->failed());
  };
  uint32_t row = 0;
  while (records.Next(keep_going)) {
    const int32_t n = records.number();
    const bool active = !o_.all || f_.IsActiveRecord();
    if (capture_.Has()) capture_.Take({});  // a "VM" of another type counts as live
    row++;
    char* p = nullptr;
    switch (o_.format) {
      case DumpFormat::kCsv:
        p = Csv(n, active, sink_->Room(record_max_));
        if (p == nullptr) {
          sink_->Stop();
          return failure_;
        }
        sink_->Wrote(p);
        break;
      case DumpFormat::kJson: sink_->Wrote(Json(active, sink_->Room(record_max_))); break;
      case DumpFormat::kTable:
        if (pass == Pass::kMeasure) {
          Measure(n, active);
        } else {
          sink_->Wrote(TableRow(n, active, sink_->Room(record_max_)));
        }
        break;
      case DumpFormat::kXlsx:
        if (Status s = Xlsx(row, active); !s.ok()) return s;
        break;
    }
    if (sink_ != nullptr) sink_->PassFull();
    first_ = false;
  }
  if (records.failed() && capture_.Has()) {
    progress.Done();
    if (sink_ != nullptr) sink_->Stop();
    return Status::Error("věta " + std::to_string(records.number()) + ": " +
                         capture_.Take(data_.MessagePaths()));
  }
  return Status();
}

Status Dumper::Head() {
  std::vector<std::string> head;
  if (o_.format == DumpFormat::kTable) head.push_back("věta");
  for (const Column& c : columns_) head.push_back(c.name);
  if (o_.all) head.push_back(kDeletedColumn);
  if (o_.format == DumpFormat::kXlsx) {
    if (Status s = book_.Start(o_.output); !s.ok()) return s;
    book_.AddSheet(FileTitle(o_.path));
    for (size_t c = 0; c < head.size(); c++) book_.Heading(0, static_cast<uint16_t>(c), head[c]);
    book_.FreezeRows(1);
    return Status();
  }
  sink_ = std::make_unique<Sink>(o_.output);
  switch (o_.format) {
    case DumpFormat::kTable:
      for (const std::string& h : head) widths_.push_back(DisplayWidth(h));
      head_ = std::move(head);
      break;
    case DumpFormat::kJson: sink_->Append("["); break;
    case DumpFormat::kCsv: {
      if (o_.bom) sink_->Append(kUtf8Bom);
      std::vector<std::string> kam;
      for (const Column& c : columns_) {
        kam.emplace_back(c.def->ident.view());
        if (o_.formula_guard && FormulaGuarded(kam.back())) kam.back().insert(0, 1, '\'');
      }
      if (o_.all) kam.push_back(Utf8ToKamenicky(kDeletedColumn));
      std::string kam_head;
      AppendCsvRecord(kam, &kam_head, o_.csv);
      std::string line;
      size_t bad = 0;
      if (!encoder_.Append(kam_head, &line, &bad)) {
        return Status::Error(Unwritable(-1, nullptr, kam_head, bad));
      }
      sink_->Append(line);
      break;
    }
    case DumpFormat::kXlsx: break;
  }
  return Status();
}

Status Dumper::Tail() {
  if (o_.format == DumpFormat::kXlsx) return book_.Finish();
  if (o_.format == DumpFormat::kJson) sink_->Append(first_ ? "]\n" : "\n]\n");
  return sink_->Finish();
}

std::string Dumper::Unwritable(int32_t n, const Column* c, std::string_view kam, size_t bad) const {
  std::string where = n < 0 ? "záhlaví" : "věta " + std::to_string(n);
  if (c != nullptr) where += ", položka " + c->name;
  return where + ": znak „" + KamToUtf8(kam.substr(bad, 1)) + "“ nemá v kódování " +
         TextEncodingName(o_.encoding) + " obdobu (zapište UTF-8)";
}

std::string_view Dumper::Text(const Column& c) { return c.reader.Text(f_, &holder_); }

char* Dumper::CsvField(const Column& c, int32_t n, std::string_view v, bool quote, char* p) {
  uint8_t bytes = 0;
  for (char ch : v) bytes |= csv_bytes_[static_cast<uint8_t>(ch)];
  quote = quote || (bytes & 1) != 0 || (!v.empty() && (v.front() == ' ' || v.back() == ' '));
  const bool guard = o_.formula_guard && c.kind == FieldKind::kText && FormulaGuarded(v);
  if (!quote && bytes == 0 && !guard) return CopyText(v, p);
  if (quote) *p++ = '"';
  if (guard) *p++ = '\'';
  for (size_t k = 0; k < v.size(); k++) {
    if (v[k] == '"') *p++ = '"';
    p = encoder_.WriteByte(static_cast<uint8_t>(v[k]), p);
    if (p == nullptr) {
      failure_ = Status::Error(Unwritable(n, &c, v, k));
      return nullptr;
    }
  }
  if (quote) *p++ = '"';
  return p;
}

char* Dumper::Csv(int32_t n, bool active, char* p) {
  const char sep = o_.csv.separator;
  for (size_t i = 0; i < columns_.size(); i++) {
    const Column& c = columns_[i];
    if (i > 0) *p++ = sep;
    bool number = false;
    std::string_view v = Shown(c, Text(c), o_.trim, o_.decimal_comma, buf_, &number);
    if (number && o_.decimal_comma) {
      if (v.data() != buf_) {
        v.copy(buf_, v.size());
        v = std::string_view(buf_, v.size());
      }
      char* point = static_cast<char*>(std::memchr(buf_, '.', v.size()));
      if (point != nullptr) *point = ',';
    }
    // An empty line stands for no record: a record of one empty field is
    // written as an empty quoted field, so that it is read back.
    p = CsvField(c, n, v, columns_.size() == 1 && !o_.all && v.empty(), p);
    if (p == nullptr) return nullptr;
  }
  if (o_.all) {
    if (!columns_.empty()) *p++ = sep;
    p = active ? std::copy_n("ne", 2, p) : std::copy_n("ano", 3, p);
  }
  const std::string_view end = o_.csv.LineEnd();
  return std::copy_n(end.data(), end.size(), p);
}

char* Dumper::Json(bool active, char* p) {
  p = first_ ? std::copy_n("\n  {", 4, p) : std::copy_n(",\n  {", 5, p);
  for (size_t i = 0; i < columns_.size(); i++) {
    const Column& c = columns_[i];
    if (i > 0) p = std::copy_n(", ", 2, p);
    p = CopyText(c.json_key, p);
    const std::string_view text = Text(c);
    if (o_.typed && c.kind == FieldKind::kNumber) {
      // The trimmed digits are a JSON number as they stand.
      const size_t n = TrimNumberText(text, buf_, /*zeros=*/false);
      if (n > 0) {
        p = CopyText(std::string_view(buf_, n), p);
        continue;
      }
    }
    bool number = false;
    p = WriteJsonString(Shown(c, text, o_.trim, false, buf_, &number), utf8_, p);
  }
  if (o_.all) {
    if (!columns_.empty()) p = std::copy_n(", ", 2, p);
    const std::string_view deleted = active ? "\"(smazáno)\": false" : "\"(smazáno)\": true";
    p = std::copy_n(deleted.data(), deleted.size(), p);
  }
  *p++ = '}';
  return p;
}

void Dumper::Measure(int32_t n, bool active) {
  char digits[16];
  const auto written = std::to_chars(digits, digits + sizeof digits, n);
  size_t c = 0;
  widths_[c] = std::max(widths_[c], static_cast<size_t>(written.ptr - digits));
  for (const Column& col : columns_) {
    // A Kamenický byte is one character; trimming leaves a decimal's text
    // as it is.
    size_t width = o_.trim ? col.reader.DecimalWidth(f_) : col.reader.Width(f_);
    if (width == 0) {
      bool number = false;
      width = Shown(col, Text(col), o_.trim, false, buf_, &number).size();
    }
    c++;
    if (width > widths_[c]) widths_[c] = width;
  }
  if (o_.all) widths_[c + 1] = std::max<size_t>(widths_[c + 1], active ? 2 : 3);
}

// A cell of column c in UTF-8, padded to the column's width unless it is
// the last.
char* Dumper::TableCell(std::string_view kam, size_t c, char* p) const {
  uint8_t bytes = 0;
  for (char ch : kam) bytes |= table_bytes_[static_cast<uint8_t>(ch)];
  if (bytes == 0) {
    p = CopyText(kam, p);
  } else {
    // A line end or tab inside shows as a blank.
    for (char ch : kam) {
      p = ch == '\r' || ch == '\n' || ch == '\t' ? (*p = ' ', p + 1)
                                                 : utf8_.WriteByte(static_cast<uint8_t>(ch), p);
    }
  }
  if (c + 1 < widths_.size()) {
    p = std::fill_n(p, widths_[c] - std::min(widths_[c], kam.size()), ' ');
  }
  return p;
}

void Dumper::TableHead() {
  std::string line;
  for (size_t c = 0; c < head_.size(); c++) {
    if (c > 0) line += " | ";
    line += head_[c];
    if (c + 1 < head_.size()) line.append(widths_[c] - DisplayWidth(head_[c]), ' ');
  }
  line += '\n';
  for (size_t c = 0; c < widths_.size(); c++) {
    if (c > 0) line += "-+-";
    line.append(widths_[c], '-');
  }
  line += '\n';
  sink_->Append(line);
}

char* Dumper::TableRow(int32_t n, bool active, char* p) {
  // A cell takes three bytes a character at most and its padding, which
  // record_max_ holds.
  char digits[16];
  const auto written = std::to_chars(digits, digits + sizeof digits, n);
  p = TableCell(std::string_view(digits, static_cast<size_t>(written.ptr - digits)), 0, p);
  size_t c = 0;
  for (const Column& col : columns_) {
    c++;
    p = CopyText(" | ", p);
    bool number = false;
    p = TableCell(Shown(col, Text(col), o_.trim, false, buf_, &number), c, p);
  }
  if (o_.all) p = TableCell(active ? "ne" : "ano", c + 1, CopyText(" | ", p));
  *p++ = '\n';
  return p;
}

Status Dumper::Xlsx(uint32_t row, bool active) {
  if (row >= kXlsxMaxRows) {
    return Status::Error("list xlsx pojme nejvýš " + std::to_string(kXlsxMaxRows - 1) +
                         " vět; soubor jich má víc (zapište csv)");
  }
  std::string utf8;
  size_t bad = 0;
  for (size_t i = 0; i < columns_.size(); i++) {
    const Column& c = columns_[i];
    const uint16_t col = static_cast<uint16_t>(i);
    bool number = false;
    const std::string_view v = Shown(c, Text(c), true, true, buf_, &number);
    if (number) {
      book_.Number(row, col, v, c.def->Decimals(), XlsxGrouping::kNone, c.digits);
      continue;
    }
    if (c.kind == FieldKind::kDate || c.kind == FieldKind::kMonthYear) {
      // The day and month with the year in four digits, from the record.
      const PStr full = FieldToText(f_.Buffer(), c.full_date);
      const bool date = c.kind == FieldKind::kDate;
      int parts[3] = {};
      if (ReadDate(full.view(), date ? 3 : 2, parts)) {
        const bool none = parts[0] == 0 && parts[1] == 0;
        if (none || (date ? book_.Date(row, col, parts[2], parts[1], parts[0])
                          : book_.Month(row, col, parts[1], parts[0]))) {
          continue;
        }
      }
    }
    utf8.clear();
    utf8_.Append(v, &utf8, &bad);
    book_.Text(row, col, utf8);
  }
  if (o_.all) book_.Text(row, static_cast<uint16_t>(columns_.size()), active ? "ne" : "ano");
  return Status();
}

}  // namespace

const char kDumpUsage[] =
    "Použití: rda dump SOUBOR [--def DEFINICE.RDF] [--format table|csv|json|xlsx] [--all]\n"
    "                 [--trim] [--typed] [--lf] [--sep ZNAK] [--decimal-comma]\n"
    "                 [--encoding utf8|cp1250] [--bom] [--excel] [--output VÝSTUP]\n"
    "\n"
    "Vypíše každou platnou větu jako texty položek tak, jak je dává modul souborů,\n"
    "převedené z kódování Kamenických do UTF-8. Čísla zůstávají texty včetně\n"
    "mezer, které k nim modul přidává; tak je rda load uloží zpět bajt po bajtu.\n"
    "\n"
    "  --def DEFINICE.RDF  definice prostého souboru (jinak SOUBOR s příponou .RDF)\n"
    "  --format table      zarovnaná tabulka pro terminál (výchozí)\n"
    "  --format csv        CSV podle RFC 4180, první řádek jsou identifikátory\n"
    "  --format json       pole objektů {\"IDENTIFIKÁTOR\": \"text\", ...}\n"
    "  --format xlsx       sešit pro tabulkový procesor (jen s --output): čísla\n"
    "                      jako čísla s desetinnými místy položky, data jako data,\n"
    "                      texty bez mezer na konci\n"
    "  --all               i věty označené položkou VM jako smazané, se sloupcem\n"
    "                      \"(smazáno)\" (ano/ne, v JSON true/false)\n"
    "  --trim              čísla bez mezer (1, -543650.01; číslice zůstanou, jak\n"
    "                      je položka ukazuje, i 022100), texty bez mezer na konci;\n"
    "                      rda load z toho uloží tytéž bajty\n"
    "  --typed             JSON: čísla jako čísla JSON (jen s --format json)\n"
    "  --lf                CSV: konce řádků LF místo CR LF\n"
    "  --sep ZNAK          CSV: oddělovač místo čárky (;, tab, |)\n"
    "  --decimal-comma     CSV: desetinná čárka v číslech\n"
    "  --encoding utf8     CSV v UTF-8 (výchozí; též utf-8)\n"
    "  --encoding cp1250   CSV ve Windows-1250\n"
    "  --bom               CSV: na začátek značka BOM UTF-8\n"
    "  --excel             CSV jako jej ukládá český Excel či LibreOffice: oddělovač ;,\n"
    "                      desetinná čárka, UTF-8 se značkou BOM (s --encoding cp1250\n"
    "                      Windows-1250 bez BOM); text, který by tabulkový procesor\n"
    "                      vzal za vzorec (začíná =, +, -, @, tabulátorem, CR nebo\n"
    "                      apostrofem), dostane na začátek apostrof\n"
    "  --output VÝSTUP     do souboru; vznikne celý, nebo vůbec. Bez --format\n"
    "                      určí formát přípona: .txt, .csv, .json, .xlsx\n"
    "\n"
    "Výstup ve formátu csv, s --trim i v podobě --excel, lze nahrát zpět příkazem\n"
    "rda load (se stejnými volbami --sep, --decimal-comma, --encoding, --excel).\n"
    "\n"
    "Příklady:\n"
    "  rda dump OBRATY.RDA --def OBRATY.RDF --format json --typed\n"
    "  rda dump OBRATY.RDA --def OBRATY.RDF --format csv --excel > obraty.csv\n"
    "  rda dump OBRATY.RDA --def OBRATY.RDF --format xlsx --output obraty.xlsx\n";

Status DumpCommand(SubcommandCall& call) {
  static constexpr Option kOptions[] = {
      {"--def", true},      {"--format", true}, {"--all", false},   {"--trim", false},
      {"--typed", false},   {"--lf", false},    {"--sep", true},    {"--decimal-comma", false},
      {"--encoding", true}, {"--bom", false},   {"--excel", false}, {"--output", true}};
  if (Status s = call.Read(kOptions, 1, "rda dump čeká právě jeden datový soubor"); !s.ok())
    return s;
  DumpOptions o;
  o.path = call.positional()[0];
  o.definition = call.Value("--def");
  o.all = call.Flag("--all");
  o.trim = call.Flag("--trim");
  o.typed = call.Flag("--typed");
  o.output = call.Value("--output");
  std::string format;
  if (Status s = ChooseOutputFormat(call.Value("--format"), o.output, "table", &format); !s.ok()) {
    return call.UsageError(s.message());
  }
  if (format.empty() || format == "table") {
    o.format = DumpFormat::kTable;
  } else if (format == "csv") {
    o.format = DumpFormat::kCsv;
  } else if (format == "json") {
    o.format = DumpFormat::kJson;
  } else if (format == "xlsx") {
    o.format = DumpFormat::kXlsx;
  } else {
    return call.UsageError("neznámý formát " + format + " (table, csv, json nebo xlsx)");
  }
  if (o.typed && o.format != DumpFormat::kJson) {
    return call.UsageError("volba --typed patří k --format json");
  }
  for (const char* csv_only :
       {"--lf", "--sep", "--decimal-comma", "--encoding", "--bom", "--excel"}) {
    if (call.Flag(csv_only) && o.format != DumpFormat::kCsv) {
      return call.UsageError(std::string("volba ") + csv_only + " patří k --format csv");
    }
  }
  if (o.format == DumpFormat::kXlsx && o.output.empty()) {
    return call.UsageError("sešit xlsx se zapisuje jen do souboru: zadejte --output SOUBOR.xlsx");
  }
  if (call.Flag("--excel")) {
    o.csv.separator = ';';
    o.decimal_comma = true;
    o.bom = true;
    o.formula_guard = true;
  }
  if (call.Flag("--sep") && !ParseCsvSeparator(call.Value("--sep"), &o.csv.separator)) {
    return call.UsageError(
        "oddělovač --sep je jeden znak ASCII mimo uvozovky a konec řádku "
        "(nebo tab), ne „" +
        call.Value("--sep") + "“");
  }
  if (call.Flag("--encoding") && !ParseTextEncoding(call.Value("--encoding"), &o.encoding)) {
    return call.UsageError("neznámé kódování " + call.Value("--encoding") + " (utf8 nebo cp1250)");
  }
  if (o.encoding == TextEncoding::kCp1250) {
    if (call.Flag("--bom")) return call.UsageError("značka BOM patří jen k UTF-8");
    o.bom = false;
  }
  if (call.Flag("--bom")) o.bom = true;
  o.csv.lf = call.Flag("--lf");
  o.decimal_comma = o.decimal_comma || call.Flag("--decimal-comma");
  return RunDump(o);
}

Status RunDump(const DumpOptions& options) {
  if (options.format == DumpFormat::kXlsx && !XlsxSupported()) {
    return Status::Error(kXlsxUnsupported);
  }
  if (Status s = OutputIsNoInput(options.output, {options.path, options.definition}); !s.ok()) {
    return s;
  }
  ErrorCapture capture;
  DataFile data;
  if (Status s = OpenDataFile(options.path, options.definition, &capture, &data); !s.ok()) {
    return s;
  }
  RecordFile& f = *data.file;
  f.SetBlockIo(true);
  Dumper dumper(options, data, capture);
  if (Status s = dumper.Run(); !s.ok()) return s;
  f.Close();
  return Status();
}

}  // namespace pv
