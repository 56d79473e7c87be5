#ifndef PV_TOOLS_REPORT_REPORT_LAYOUT_H_
#define PV_TOOLS_REPORT_REPORT_LAYOUT_H_

// Reports a person reads (statements, summaries) and their machine forms.
//
// Amounts are whole numbers of their smallest unit, never floating point:
// haléře (hundredths of a Kč) for amounts with haléře, whole Kč for the
// rounded ones. They are read from the texts the engine gives ("-543650.01")
// and shown as Czech statements print them ("-543 650,01", the thousands
// separated by a thin space U+2009) or plain ("-543650.01").
//
// A report is laid out once as a ReportDocument: the firm, sections (a
// statement with its title, period and units), tables (a page of a
// statement) of columns and rows, the checks of the figures and the block
// of signatures. Every renderer (text, HTML, xlsx, PDF) reads that one
// model. Its rows are sparse: a row holds the cells it has, not one per
// column, so a table costs memory by its cells, never by rows × columns.
// The flat machine forms (CSV, JSON), one row per cell, are written row by
// row as they are made (render_flat.h).

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace pv {

// --- Amounts -----------------------------------------------------------------

// Reads an amount text: blanks around it, an optional sign, digits, and an
// optional point with decimals. The value is counted in units of
// 10^-decimals (decimals 2: haléře; 0: whole numbers); further decimals
// are accepted only when they are zeros. An empty text is 0. False with a
// Czech reason in *why when the text is no such number or its value does
// not fit 64 bits.
bool ParseAmount(std::string_view text, int decimals, int64_t* value, std::string* why);

// sum += value; false, leaving *sum alone, when the sum would not fit 64 bits.
inline bool AddAmount(int64_t* sum, int64_t value) {
  int64_t out;
  if (__builtin_add_overflow(*sum, value, &out)) return false;
  *sum = out;
  return true;
}

enum class NumberStyle {
  kCzech,  // "-1 250 000,00": thin spaces between thousands, decimal comma
  kPlain,  // "-1250000.00"
};

// The text of an amount of units of 10^-decimals (decimals 0 to 18).
std::string AmountText(int64_t value, int decimals, NumberStyle style);

// Room for the text of a cell that is not a text: an amount, a number or
// a percentage.
struct CellTextBuffer {
  char bytes[80];
};

// AmountText's text, made in *buffer; it holds until the buffer is used
// again.
std::string_view AmountView(int64_t value, int decimals, NumberStyle style, CellTextBuffer* buffer);

// The change from `other` to `value` in tenths of a percent of the
// magnitude of `other` (a loss of −200 shrinking to −100 is +50 %),
// rounded half away from zero; false when `other` is 0 or the percentage
// does not fit.
bool ChangePercent(int64_t value, int64_t other, int64_t* tenths);

// --- Reports -----------------------------------------------------------------

// kXlsx: a spreadsheet's workbook (render_xlsx.h); kPdf: printed sheets
// (pdf_renderer.h).
enum class ReportFormat { kText, kCsv, kJson, kHtml, kXlsx, kPdf };

// "text", "csv", "json", "html", "xlsx", "pdf"; false for any other name.
bool ParseReportFormat(std::string_view name, ReportFormat* format);

struct ReportColumn {
  std::string heading;
  // Numbers: right-aligned, in figures of equal width, never wrapped.
  bool number = false;
  // A long text (a caption): wraps in HTML instead of widening the page,
  // and is wrapped to a width (at most a few lines) in the text form.
  bool wraps = false;
};

// What a cell holds; the renderer shows it.
enum class CellKind : uint8_t {
  kText,     // value: the index of the table's text
  kAmount,   // value: an amount of units of 10^-decimals of the document
  kNumber,   // value: a whole number (a row, a code)
  kPercent,  // value: tenths of a percent ("12,5 %")
};

struct ReportCell {
  uint32_t column = 0;  // index into ReportTable::columns
  CellKind kind = CellKind::kText;
  int64_t value = 0;
};

enum class RowKind : uint8_t {
  kPlain,    // figures as read
  kTotal,    // computed from other rows: set apart (bold, a rule above)
  kHeading,  // a text without figures
};

// How a row is set; kNone for rows that no layout describes.
enum class RowLevel : uint8_t {
  kNone,     // not indented
  kHeading,  // bold, not indented
  kItem,     // indented once
  kSubItem,  // indented twice
};

struct ReportRow {
  uint32_t first_cell = 0;  // its cells: cells from here to the next row's
  RowKind kind = RowKind::kPlain;
  RowLevel level = RowLevel::kNone;
};

// One table with its heading: a page of a statement, a key group. Rows are
// added one after another, each with its cells in ascending column order;
// a column a row has no cell in is empty there.
class ReportTable {
 public:
  std::string heading;  // "Aktiva", "Výkaz 1, strana 2"
  std::string source;   // the file it comes from; may be empty
  std::vector<ReportColumn> columns;
  std::string empty;  // said instead of the table when it has no rows
  // In print, the table starts on a page of its own.
  bool new_page = false;

  // Building.
  void AddRow(RowKind kind = RowKind::kPlain, RowLevel level = RowLevel::kNone);
  // Room for about this many rows and cells, so that a large table is not
  // copied as it grows.
  void Reserve(size_t rows, size_t cells) {
    rows_.reserve(rows);
    cells_.reserve(cells);
  }
  void Text(uint32_t column, std::string_view text);
  // A text added once and shown in many cells (a caption repeated).
  uint32_t AddText(std::string_view text);
  void SharedText(uint32_t column, uint32_t text);
  void Amount(uint32_t column, int64_t value) { Add(column, CellKind::kAmount, value); }
  void Number(uint32_t column, int64_t value) { Add(column, CellKind::kNumber, value); }
  void Percent(uint32_t column, int64_t tenths) { Add(column, CellKind::kPercent, tenths); }
  // A row of texts, one per column from the first; "" leaves a cell empty.
  void AddTextRow(std::initializer_list<std::string_view> texts, RowKind kind = RowKind::kPlain);

  // Reading.
  size_t row_count() const { return rows_.size(); }
  const ReportRow& row(size_t i) const { return rows_[i]; }
  std::span<const ReportCell> cells(size_t row) const;
  std::string_view text(const ReportCell& cell) const { return texts_[cell.value]; }
  size_t cell_count() const { return cells_.size(); }

 private:
  void Add(uint32_t column, CellKind kind, int64_t value);

  std::vector<ReportRow> rows_;
  std::vector<ReportCell> cells_;
  std::vector<std::string> texts_;
};

// A statement (or any group of tables): its title, the period its figures
// stand for and their units, shown above its tables.
struct ReportSection {
  std::string title;   // "Rozvaha"; may be empty
  std::string period;  // "k 31. 3. 2026"; may be empty
  std::string units;   // "Kč": the amounts are "v Kč"; may be empty
  // In print, the section starts on a page of its own.
  bool new_page = false;
  // The document's signatures close the section (a statement filed and
  // signed on its own).
  bool signed_here = false;
  std::vector<ReportTable> tables;
};

// One comparison of a check in one column: left = right within the
// tolerance.
struct ReportCheck {
  std::string name;  // "aktiva = pasiva"
  std::string left;  // where the left figure is: "Rozvaha, Aktiva, AKTIVA CELKEM"
  std::string right;
  std::string column;                           // "sloupec 1 (Běžné období)"
  int64_t left_column = -1, right_column = -1;  // the columns compared; -1: none
  // False when a statement the check names was not among the files; then
  // `note` says why and no figures are shown.
  bool evaluated = true;
  std::string note;
  int64_t left_value = 0, right_value = 0;  // amounts, as the document's
  int64_t tolerance = 0;
  bool ok = true;  // |left − right| ≤ tolerance
};

struct ReportSignatures {
  bool given = false;
  std::string prepared_by;  // "Sestavil(a)"
  std::string approved_by;  // "Schválil(a)"
  std::string date;         // "Dne"; empty: a line to fill in
};

struct ReportDocument {
  std::string title;  // HTML needs one; a terminal shows it when given
  // The date of preparation printed on every sheet ("31. 3. 2026"); empty:
  // today (print_rules.h).
  std::string prepared;
  // The firm the report is of; empty when not known.
  std::string firm, ico, seat;
  // Amount cells: their decimals (2: haléře, 0: whole Kč) and how shown.
  int decimals = 2;
  NumberStyle style = NumberStyle::kCzech;
  std::vector<ReportSection> sections;
  // Shown after the sections when there are any.
  std::vector<ReportCheck> checks;
  ReportSignatures signatures;

  // A table in the last section (a new untitled one when there is none).
  void AddTable(ReportTable table);
  // The text of a cell as the document shows it ("1 250,00", "12,5 %").
  std::string CellText(const ReportTable& table, const ReportCell& cell) const;
  // The same text, in the table or made in *buffer, without a string made.
  std::string_view CellView(const ReportTable& table, const ReportCell& cell,
                            CellTextBuffer* buffer) const;
  // The plain text of an amount ("1250.00"), for machines.
  std::string PlainAmount(int64_t value) const;
};

// The checks of a document as a table: the check, the column, the two
// figures, their difference and the result ("v pořádku", "nesouhlasí",
// "neověřeno: ..."), for the renderers that show checks as a table.
ReportTable ChecksTable(const ReportDocument& doc);

// A table as it stands in the flow of the document, for the renderers that
// lay the tables out one after another (HTML, PDF).
struct FlowTable {
  const ReportTable* table;
  const ReportSection* section;  // null for the table of the checks
  bool opens_section;            // the section's head (title, period, units) precedes it
  bool closes_section;           // the signatures follow it where the section asks
  bool new_page;                 // it, or its section, asks to start a printed page
};

// The tables of every section in order, then the checks as a table when
// there are any (made into *checks, which the caller keeps).
std::vector<FlowTable> FlowTables(const ReportDocument& doc, ReportTable* checks);

// Whether a section shows a head of its own.
inline bool HasHead(const ReportSection& s) {
  return !s.title.empty() || !s.period.empty() || !s.units.empty();
}

// --- Output in pieces ----------------------------------------------------------

// Where a report's bytes go while it is made: collected whole (a file,
// which is written whole or not at all), or handed on in pieces of about a
// megabyte, each ending at a line end (standard output), so that a long
// report never lies in memory whole.
class ReportSink {
 public:
  explicit ReportSink(std::string* whole) : buffer_(whole) {}
  explicit ReportSink(std::function<bool(std::string_view)> write)
      : buffer_(&own_), write_(std::move(write)) {}

  // Where the renderer appends.
  std::string& out() { return *buffer_; }
  // Called by the renderer at a line end: hands on what is collected when
  // it is long enough.
  void LineDone() {
    if (write_ && buffer_->size() >= kPiece) Flush();
  }
  // Hands on the rest; false when a piece could not be written.
  bool Finish() {
    if (write_) Flush();
    return ok_;
  }

 private:
  static constexpr size_t kPiece = 1 << 20;
  void Flush() {
    if (ok_ && !buffer_->empty()) ok_ = write_(*buffer_);
    buffer_->clear();
  }

  std::string own_;
  std::string* buffer_;
  std::function<bool(std::string_view)> write_;
  bool ok_ = true;
};

}  // namespace pv

#endif  // PV_TOOLS_REPORT_REPORT_LAYOUT_H_
