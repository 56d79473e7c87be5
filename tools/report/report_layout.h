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
// A report is laid out once as tables (ReportDocument) for a terminal
// (aligned text) or a browser and the printer (one self-contained HTML
// page, A4 portrait), or as one flat row per cell (FlatTable) for CSV and
// JSON.

#include <cstdint>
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

// --- Reports -----------------------------------------------------------------

// The text with every byte of broken UTF-8 replaced by U+FFFD, for texts
// from outside (file paths, a title) that go into a report.
std::string ValidUtf8(std::string_view text);

// kXlsx: a spreadsheet's workbook (tools/report_output.h, RenderXlsx);
// kPdf: printed sheets (tools/report/pdf_renderer.h).
enum class ReportFormat { kText, kCsv, kJson, kHtml, kXlsx, kPdf };

// "text", "csv", "json", "html", "xlsx", "pdf"; false for any other name.
bool ParseReportFormat(std::string_view name, ReportFormat* format);

struct ReportColumn {
  std::string heading;
  // A number: right-aligned, in figures of equal width, never wrapped.
  bool number = false;
  // A long text (a caption): wraps in HTML instead of widening the page.
  bool wraps = false;
};

struct ReportRow {
  std::vector<std::string> cells;  // one per column; "" for an empty cell
  bool total = false;              // a row of totals, set apart
};

// One table with its heading: a page of a statement, a key group.
struct ReportTable {
  std::string heading;  // "Výkaz 1, strana 2"
  std::string source;   // the file it comes from; may be empty
  std::vector<ReportColumn> columns;
  std::vector<ReportRow> rows;
  std::string empty;  // said instead of the table when it has no rows
  // In print, the table starts on a page of its own.
  bool new_page = false;
};

struct ReportDocument {
  std::string title;  // HTML needs one; a terminal shows it when given
  // The date of preparation printed on every sheet ("31. 3. 2026"); empty:
  // today (tools/report/print_rules.h).
  std::string prepared;
  std::vector<ReportTable> tables;
};

// For a terminal: the title (when there is one), then the tables, a blank
// line between them, each with its heading and source, its columns aligned
// by the display width of their texts (numbers to the right) and a rule
// under the column headings and above a row of totals. Line ends and tabs
// inside texts become blanks.
std::string RenderText(const ReportDocument& doc);

// One HTML page that needs nothing else: inline CSS, no scripts, no outside
// files. Printed on A4 portrait; numbers right-aligned in figures of equal
// width; captions wrap; a row is never split across printed pages, and
// column headings repeat on each; a table marked new_page starts a page.
// Every text is escaped.
std::string RenderHtml(const ReportDocument& doc);

// --- Flat rows for machines ----------------------------------------------------

struct FlatValue {
  enum Kind { kText, kNumber, kNone };
  Kind kind = kNone;
  std::string text;  // a number as a plain number text ("-1250.50")

  static FlatValue Text(std::string s) { return {kText, std::move(s)}; }
  static FlatValue Number(std::string s) { return {kNumber, std::move(s)}; }
  static FlatValue None() { return {}; }
};

struct FlatTable {
  std::vector<std::string> columns;
  std::vector<std::vector<FlatValue>> rows;  // one value per column
};

// CSV (RFC 4180, CR LF): a header row of the column names, then the rows;
// kNone is an empty field.
std::string RenderCsv(const FlatTable& table);
// A JSON array of objects, one per row, keyed by the column names: texts
// as strings, numbers as numbers, kNone as null.
std::string RenderJson(const FlatTable& table);

}  // namespace pv

#endif  // PV_TOOLS_REPORT_REPORT_LAYOUT_H_
