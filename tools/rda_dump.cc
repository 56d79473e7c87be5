#include "tools/rda_dump.h"

#include <algorithm>
#include <charconv>
#include <vector>

#include "codec/field_codec.h"
#include "recfile/live_records.h"
#include "support/platform.h"
#include "tools/field_value.h"
#include "tools/rda_file.h"
#include "tools/rda_text.h"
#include "tools/report_output.h"
#include "tools/xlsx_writer.h"

namespace pv {

namespace {

// Output is passed on in pieces of this size.
constexpr size_t kChunk = 1 << 20;
// The widest text a field shows once trimmed, with room for a "0" before
// its point.
constexpr size_t kShownMax = PStr::kMaxCapacity + 2;

// A field as the dump shows it, looked up once.
struct Column {
  RecordFile::FieldHandle handle;
  const FieldDef* def = nullptr;
  FieldKind kind = FieldKind::kText;
  std::string name;      // the identifier in UTF-8
  std::string json_key;  // "\"NAME\": "
  // Dates and months of a spreadsheet are read with four-digit years.
  FieldDef full_date;
};

// The text of a field as the options show it, in Kamenický bytes: the
// engine's own, or trimmed. *number says whether it is a plain number
// (always false without `plain`, which asks for it).
std::string_view Shown(const Column& c, const PStr& text, bool trim, bool plain, char* buf,
                       bool* number) {
  std::string_view v = text.view();
  *number = false;
  if (c.kind == FieldKind::kNumber && (trim || plain)) {
    const size_t n = TrimNumberText(v, buf);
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
    while (!v.empty() && v.back() == ' ') v.remove_suffix(1);
  }
  return v;
}

// Where the dump goes: standard output in pieces, or a file written whole
// at the end.
class Sink {
 public:
  explicit Sink(const std::string& path) : path_(path) { buffer_.reserve(kChunk + kChunk / 4); }

  std::string& buffer() { return buffer_; }
  // Passes a full piece on to standard output.
  void Pass() {
    if (path_.empty() && buffer_.size() >= kChunk) Write();
  }
  bool failed() const { return failed_; }
  // Writes what is left; false after an error printed.
  bool Finish() {
    if (!path_.empty()) {
      std::string error;
      if (WriteWholeFile(path_, buffer_, &error)) return true;
      PrintError(error);
      return false;
    }
    Write();
    if (failed_) PrintError("výstup nelze zapsat");
    return !failed_;
  }

 private:
  void Write() {
    if (!failed_ && !buffer_.empty() && !GetEnv()->WriteStdout(buffer_)) failed_ = true;
    buffer_.clear();
  }

  const std::string& path_;
  std::string buffer_;
  bool failed_ = false;
};

// The rows of a table: its columns are as wide as their widest text, so it
// is printed only when every record has been read. The cells lie one after
// another in one text, each with its length and width in one word.
class TableWriter {
 public:
  explicit TableWriter(const std::vector<std::string>& head) {
    for (const std::string& h : head) Add(h, DisplayWidth(h));
    width_.resize(head.size(), 0);
    for (size_t c = 0; c < head.size(); c++) width_[c] = DisplayWidth(head[c]);
  }
  std::string& cells() { return cells_; }
  // The cell whose UTF-8 text has just been appended to cells(), beginning
  // at `start`; `width` characters wide.
  void EndCell(size_t start, size_t width) {
    for (size_t i = start; i < cells_.size(); i++) {
      char& ch = cells_[i];
      if (ch == '\r' || ch == '\n' || ch == '\t') ch = ' ';
    }
    const size_t c = cell_.size() % width_.size();
    width_[c] = std::max(width_[c], width);
    cell_.push_back(static_cast<uint32_t>((cells_.size() - start) << 8 | std::min<size_t>(width, 255)));
  }
  void Print(Sink& out) const {
    const size_t columns = width_.size();
    std::string& line = out.buffer();
    size_t at = 0;
    for (size_t i = 0; i < cell_.size(); i++) {
      const size_t c = i % columns;
      const size_t bytes = cell_[i] >> 8, width = cell_[i] & 0xFF;
      if (c > 0) line += " | ";
      line.append(cells_, at, bytes);
      at += bytes;
      if (c + 1 < columns) {
        line.append(width_[c] - std::min(width_[c], width), ' ');
        continue;
      }
      line += '\n';
      if (i + 1 == columns) {  // the rule under the head
        for (size_t k = 0; k < columns; k++) {
          if (k > 0) line += "-+-";
          line.append(width_[k], '-');
        }
        line += '\n';
      }
      out.Pass();
    }
  }

 private:
  void Add(const std::string& text, size_t width) {
    const size_t start = cells_.size();
    cells_ += text;
    cell_.push_back(static_cast<uint32_t>((cells_.size() - start) << 8 | std::min<size_t>(width, 255)));
  }

  std::string cells_;
  std::vector<uint32_t> cell_;
  std::vector<size_t> width_;
};

// Appends Kamenický bytes as a JSON string literal in UTF-8.
void AppendJsonString(std::string_view kam, const KamenickyEncoder& utf8, std::string* out) {
  static const char kHex[] = "0123456789abcdef";
  out->push_back('"');
  for (char c : kam) {
    const uint8_t b = static_cast<uint8_t>(c);
    switch (c) {
      case '"': *out += "\\\""; break;
      case '\\': *out += "\\\\"; break;
      case '\n': *out += "\\n"; break;
      case '\r': *out += "\\r"; break;
      case '\t': *out += "\\t"; break;
      default:
        if (b < 0x20 || b == 0x7F) {
          *out += "\\u00";
          out->push_back(kHex[b >> 4]);
          out->push_back(kHex[b & 15]);
        } else {
          utf8.AppendByte(b, out);
        }
    }
  }
  out->push_back('"');
}

std::string FileTitle(const std::string& path) {
  const size_t slash = path.find_last_of("/\\");
  std::string name = path.substr(slash == std::string::npos ? 0 : slash + 1);
  const size_t dot = name.rfind('.');
  if (dot != std::string::npos && dot > 0) name.resize(dot);
  return name;
}

// Day, month and year of a date text "dd.mm.yyyy" or month text "mm.yyyy";
// false for any other text.
bool ReadDate(std::string_view text, int parts, int* value) {
  for (int i = 0; i < parts; i++) {
    const size_t dot = i + 1 < parts ? text.find('.') : text.size();
    if (dot == std::string_view::npos || dot == 0) return false;
    const std::string_view part = text.substr(0, dot);
    const auto r = std::from_chars(part.data(), part.data() + part.size(), value[i]);
    if (r.ec != std::errc() || r.ptr != part.data() + part.size()) return false;
    text.remove_prefix(std::min(text.size(), dot + 1));
  }
  return true;
}

class Dumper {
 public:
  Dumper(const DumpOptions& o, RecordFile& f, ErrorCapture& capture)
      : o_(o), f_(f), capture_(capture), encoder_(o.encoding), utf8_(TextEncoding::kUtf8) {}

  // False with *error when the dump stops.
  bool Run(std::string* error);

 private:
  bool Csv(int32_t n, bool active, std::string* error);
  void Json(bool active);
  void Table(int32_t n, bool active);
  bool Xlsx(uint32_t row, bool active, std::string* error);
  bool Head(std::string* error);
  bool Tail(std::string* error);
  std::string Unwritable(int32_t n, const Column* c, std::string_view kam, size_t bad) const;

  const DumpOptions& o_;
  RecordFile& f_;
  ErrorCapture& capture_;
  KamenickyEncoder encoder_;  // of the CSV
  KamenickyEncoder utf8_;     // of the table and JSON
  std::vector<Column> columns_;
  std::unique_ptr<Sink> sink_;
  std::unique_ptr<TableWriter> table_;
  XlsxWorkbook book_;
  bool first_ = true;
  char buf_[kShownMax];
};

bool Dumper::Run(std::string* error) {
  for (const FieldDef* d : TextFields(f_)) {
    Column c;
    c.handle = f_.ResolveField(d->ident);
    c.def = d;
    c.kind = KindOf(*d);
    c.name = KamToUtf8(d->ident.view());
    c.json_key = JsonString(c.name) + ": ";
    if (c.kind == FieldKind::kDate || c.kind == FieldKind::kMonthYear) {
      c.full_date = *d;
      c.full_date.width = c.kind == FieldKind::kDate ? 10 : 7;
    }
    columns_.push_back(std::move(c));
  }
  if (!Head(error)) return false;

  Progress progress("čtení vět", f_.RecordCount());
  LiveRecords records(&f_, o_.all ? LiveRecords::Which::kEvery : LiveRecords::Which::kLive);
  // Every record read counts for the progress, deleted ones too; a message
  // of the engine, or an output that takes nothing more, stops the dump.
  auto keep_going = [&] {
    progress.Update(records.number());
    return !capture_.Has() && !(sink_ != nullptr && sink_->failed());
  };
  uint32_t row = 0;
  while (records.Next(keep_going)) {
    const int32_t n = records.number();
    const bool active = !o_.all || f_.IsActiveRecord();
    if (capture_.Has()) capture_.Take({});  // a "VM" of another type counts as live
    row++;
    bool ok = true;
    switch (o_.format) {
      case DumpFormat::kCsv: ok = Csv(n, active, error); break;
      case DumpFormat::kJson: Json(active); break;
      case DumpFormat::kTable: Table(n, active); break;
      case DumpFormat::kXlsx: ok = Xlsx(row, active, error); break;
    }
    if (!ok) return false;
    if (sink_ != nullptr) sink_->Pass();
    first_ = false;
  }
  progress.Done();
  if (records.failed() && capture_.Has()) {
    if (sink_ != nullptr) sink_->Finish();
    *error = "věta " + std::to_string(records.number()) + ": " +
             capture_.Take({o_.path, o_.definition, f_.DataPath().str()});
    return false;
  }
  return Tail(error);
}

bool Dumper::Head(std::string* error) {
  std::vector<std::string> head;
  if (o_.format == DumpFormat::kTable) head.push_back("věta");
  for (const Column& c : columns_) head.push_back(c.name);
  if (o_.all) head.push_back(kDeletedColumn);
  if (o_.format == DumpFormat::kXlsx) {
    if (!book_.Start(o_.output, error)) return false;
    book_.AddSheet(FileTitle(o_.path));
    for (size_t c = 0; c < head.size(); c++) book_.Heading(0, static_cast<uint16_t>(c), head[c]);
    book_.FreezeRows(1);
    return true;
  }
  sink_ = std::make_unique<Sink>(o_.output);
  std::string& out = sink_->buffer();
  switch (o_.format) {
    case DumpFormat::kTable:
      table_ = std::make_unique<TableWriter>(head);
      break;
    case DumpFormat::kJson:
      out += "[";
      break;
    case DumpFormat::kCsv: {
      if (o_.bom) out += kUtf8Bom;
      std::string kam_head;
      for (size_t c = 0; c < head.size(); c++) {
        if (c > 0) kam_head.push_back(o_.csv.separator);
        const std::string kam = Utf8ToKamenicky(head[c]);
        if (CsvNeedsQuotes(kam, o_.csv.separator)) {
          kam_head += '"' + kam + '"';
        } else {
          kam_head += kam;
        }
      }
      size_t bad = 0;
      if (!encoder_.Append(kam_head, &out, &bad)) {
        *error = Unwritable(-1, nullptr, kam_head, bad);
        return false;
      }
      out += o_.csv.LineEnd();
      break;
    }
    case DumpFormat::kXlsx:
      break;
  }
  return true;
}

bool Dumper::Tail(std::string* error) {
  if (o_.format == DumpFormat::kXlsx) return book_.Finish(error);
  if (o_.format == DumpFormat::kTable) table_->Print(*sink_);
  if (o_.format == DumpFormat::kJson) sink_->buffer() += first_ ? "]\n" : "\n]\n";
  if (!sink_->Finish()) {
    error->clear();  // said already
    return false;
  }
  return true;
}

std::string Dumper::Unwritable(int32_t n, const Column* c, std::string_view kam,
                               size_t bad) const {
  std::string where = n < 0 ? "záhlaví" : "věta " + std::to_string(n);
  if (c != nullptr) where += ", položka " + c->name;
  return where + ": znak „" + KamToUtf8(kam.substr(bad, 1)) + "“ nemá v kódování " +
         TextEncodingName(o_.encoding) + " obdobu (zapište UTF-8)";
}

bool Dumper::Csv(int32_t n, bool active, std::string* error) {
  std::string& out = sink_->buffer();
  const char sep = o_.csv.separator;
  size_t bad = 0;
  for (size_t i = 0; i < columns_.size(); i++) {
    const Column& c = columns_[i];
    if (i > 0) out.push_back(sep);
    const PStr text = f_.GetField(c.handle);
    bool number = false;
    std::string_view v = Shown(c, text, o_.trim, o_.decimal_comma, buf_, &number);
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
    if (CsvNeedsQuotes(v, sep) || (columns_.size() == 1 && !o_.all && v.empty())) {
      out.push_back('"');
      for (size_t k = 0; k < v.size(); k++) {
        if (v[k] == '"') out.push_back('"');
        if (!encoder_.AppendByte(static_cast<uint8_t>(v[k]), &out)) {
          *error = Unwritable(n, &c, v, k);
          return false;
        }
      }
      out.push_back('"');
    } else if (!encoder_.Append(v, &out, &bad)) {
      *error = Unwritable(n, &c, v, bad);
      return false;
    }
  }
  if (o_.all) {
    if (!columns_.empty()) out.push_back(sep);
    out += active ? "ne" : "ano";
  }
  out += o_.csv.LineEnd();
  return true;
}

void Dumper::Json(bool active) {
  std::string& out = sink_->buffer();
  out += first_ ? "\n  {" : ",\n  {";
  for (size_t i = 0; i < columns_.size(); i++) {
    const Column& c = columns_[i];
    if (i > 0) out += ", ";
    out += c.json_key;
    const PStr text = f_.GetField(c.handle);
    bool number = false;
    const std::string_view v = Shown(c, text, o_.trim, o_.typed, buf_, &number);
    if (number && o_.typed) {
      // The trimmed digits are a JSON number as they stand.
      out.append(o_.trim ? v : std::string_view(buf_, TrimNumberText(v, buf_)));
    } else {
      AppendJsonString(v, utf8_, &out);
    }
  }
  if (o_.all) {
    if (!columns_.empty()) out += ", ";
    out += "\"(smazáno)\": ";
    out += active ? "false" : "true";
  }
  out += "}";
}

void Dumper::Table(int32_t n, bool active) {
  std::string& cells = table_->cells();
  char digits[16];
  const auto r = std::to_chars(digits, digits + sizeof digits, n);
  size_t start = cells.size();
  cells.append(digits, r.ptr);
  table_->EndCell(start, static_cast<size_t>(r.ptr - digits));
  for (const Column& c : columns_) {
    const PStr text = f_.GetField(c.handle);
    bool number = false;
    const std::string_view v = Shown(c, text, o_.trim, false, buf_, &number);
    start = cells.size();
    size_t bad = 0;
    utf8_.Append(v, &cells, &bad);  // every Kamenický byte has its character
    table_->EndCell(start, v.size());
  }
  if (o_.all) {
    start = cells.size();
    cells += active ? "ne" : "ano";
    table_->EndCell(start, active ? 2 : 3);
  }
}

bool Dumper::Xlsx(uint32_t row, bool active, std::string* error) {
  if (row >= kXlsxMaxRows) {
    *error = "list xlsx pojme nejvýš " + std::to_string(kXlsxMaxRows - 1) +
             " vět; soubor jich má víc (zapište csv)";
    return false;
  }
  std::string utf8;
  size_t bad = 0;
  for (size_t i = 0; i < columns_.size(); i++) {
    const Column& c = columns_[i];
    const uint16_t col = static_cast<uint16_t>(i);
    const PStr text = f_.GetField(c.handle);
    bool number = false;
    const std::string_view v = Shown(c, text, true, true, buf_, &number);
    if (number) {
      book_.Number(row, col, v, c.def->Decimals(), XlsxGrouping::kNone);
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
  (void)error;
  return true;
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
    "  --trim              čísla bez mezer a úvodních nul (1, -543650.01), texty\n"
    "                      bez mezer na konci; rda load z toho uloží tytéž bajty\n"
    "  --typed             JSON: čísla jako čísla JSON (jen s --format json)\n"
    "  --lf                CSV: konce řádků LF místo CR LF\n"
    "  --sep ZNAK          CSV: oddělovač místo čárky (;, tab, |)\n"
    "  --decimal-comma     CSV: desetinná čárka v číslech\n"
    "  --encoding utf8     CSV v UTF-8 (výchozí; též utf-8)\n"
    "  --encoding cp1250   CSV ve Windows-1250\n"
    "  --bom               CSV: na začátek značka BOM UTF-8\n"
    "  --excel             CSV jako jej ukládá český Excel či LibreOffice: oddělovač ;,\n"
    "                      desetinná čárka, UTF-8 se značkou BOM (s --encoding cp1250\n"
    "                      Windows-1250 bez BOM)\n"
    "  --output VÝSTUP     do souboru; vznikne celý, nebo vůbec\n"
    "\n"
    "Výstup ve formátu csv, s --trim i v podobě --excel, lze nahrát zpět příkazem\n"
    "rda load (se stejnými volbami --sep, --decimal-comma, --encoding).\n"
    "\n"
    "Příklady:\n"
    "  rda dump OBRATY.RDA --def OBRATY.RDF --format json --typed\n"
    "  rda dump OBRATY.RDA --def OBRATY.RDF --format csv --excel > obraty.csv\n"
    "  rda dump OBRATY.RDA --def OBRATY.RDF --format xlsx --output obraty.xlsx\n";

int DumpCommand(SubcommandCall& call) {
  static constexpr Option kOptions[] = {
      {"--def", true},     {"--format", true},        {"--all", false},
      {"--trim", false},   {"--typed", false},        {"--lf", false},
      {"--sep", true},     {"--decimal-comma", false}, {"--encoding", true},
      {"--bom", false},    {"--excel", false},        {"--output", true}};
  int exit_code = 0;
  if (!call.Read(kOptions, 1, "rda dump čeká právě jeden datový soubor", &exit_code)) {
    return exit_code;
  }
  DumpOptions o;
  o.path = call.positional()[0];
  o.definition = call.Value("--def");
  o.all = call.Flag("--all");
  o.trim = call.Flag("--trim");
  o.typed = call.Flag("--typed");
  o.output = call.Value("--output");
  const std::string format = call.Value("--format");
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
  for (const char* csv_only : {"--lf", "--sep", "--decimal-comma", "--encoding", "--bom",
                               "--excel"}) {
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
  }
  if (call.Flag("--sep") && !ParseSeparator(call.Value("--sep"), &o.csv.separator)) {
    return call.UsageError("oddělovač --sep je jeden znak ASCII mimo uvozovky a konec řádku "
                           "(nebo tab), ne „" + call.Value("--sep") + "“");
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

int RunDump(const DumpOptions& options) {
  if (options.format == DumpFormat::kXlsx && !XlsxSupported()) {
    PrintError(kXlsxUnsupported);
    return 1;
  }
  std::string error;
  if (!OutputIsNoInput(options.output, {options.path, options.definition}, &error)) {
    PrintError(error);
    return 1;
  }
  ErrorCapture capture;
  DataFile data;
  if (!OpenDataFile(options.path, options.definition, &capture, &data, &error)) {
    PrintError(error);
    return 1;
  }
  RecordFile& f = *data.file;
  f.SetBlockIo(true);
  Dumper dumper(options, f, capture);
  if (!dumper.Run(&error)) {
    if (!error.empty()) PrintError(error);
    return 1;
  }
  f.Close();
  return 0;
}

}  // namespace pv
