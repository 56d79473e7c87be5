#ifndef PV_TOOLS_REPORT_STATEMENT_LAYOUT_H_
#define PV_TOOLS_REPORT_STATEMENT_LAYOUT_H_

// The layout of a firm's statements: what PV120's cells are called when
// they are filed and signed. The programs number statements, pages, rows
// and columns; the layout file, which a firm writes once and keeps beside
// its months, gives them the firm's name and IČO, titles, column headings,
// row captions and levels, rows that total other rows, and the checks that
// the figures must pass (assets equal liabilities). Its grammar, with an
// example, is docs/statements.md.
//
// The file is UTF-8 TOML, read with toml++. Anything the layout does not
// know is refused with the file, line and column: an unknown key, a
// statement other than 1, 2 or 3, a formula naming a row the page lacks, a
// cycle of total rows, a check naming a row no page has.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "tools/common/status.h"
#include "tools/report/report_layout.h"
#include "tools/report/report_period.h"

namespace pv {

// Whether this rda reads layout files; the reason when not, for a message.
bool LayoutSupported();
extern const char kLayoutUnsupported[];

// A term of a total: + or − a row of the page, or the run's rows of a
// range of numbers.
struct LayoutTerm {
  bool minus = false;
  // A range first..last takes the cells the run wrote on rows of those
  // numbers (total rows are never in a range); a single row is the row
  // `row` of the page's layout.
  bool range = false;
  int64_t first = 0, last = 0;
  size_t row = 0;  // index into LayoutPage::rows, when not a range
};

struct LayoutRow {
  bool numbered = false;  // has a number: a row of the run, or a total's own
  int64_t number = 0;
  std::string id;                    // a name formulas and checks use; may be empty
  std::string caption;               // may be empty
  RowLevel level = RowLevel::kItem;  // heading, item or sub-item
  // A total row: computed from `terms`, in every column, never read from
  // the run. A row that is neither numbered nor a total is a heading
  // without figures.
  bool total = false;
  std::vector<LayoutTerm> terms;
  int line = 0;  // where the row is in the file
};

struct LayoutPage {
  int64_t number = 0;
  std::string title;                       // "Aktiva"; may be empty
  std::map<int64_t, std::string> columns;  // heading by column number
  // The page starts a printed page (the first page of a statement follows
  // the statement's own wish).
  bool new_page = false;
  std::vector<LayoutRow> rows;
  // The total rows (indexes into rows) in an order in which every total
  // comes after the totals it takes.
  std::vector<size_t> total_order;
};

struct LayoutStatement {
  int number = 0;     // 1, 2, 3: P12A, P12B, P12C
  std::string title;  // "Rozvaha"
  PeriodKind period = PeriodKind::kAsOf;
  bool new_page = true;  // the statement starts a printed page
  std::vector<LayoutPage> pages;
  const LayoutPage* FindPage(int64_t number) const;
};

// One side of a check: a row of a page of a statement, in one column or,
// without one, in every column.
struct LayoutPlace {
  int statement = 0;
  int64_t page = 0;
  size_t row = 0;  // index into the page's rows
  bool has_column = false;
  int64_t column = 0;
};

// An identity the figures must pass: left = right within the tolerance.
struct LayoutCheck {
  std::string name;
  LayoutPlace left, right;
  int64_t tolerance = 0;  // haléře
};

// Who signs the statements: shown under each statement, a line to sign on
// for each.
struct LayoutSignatures {
  bool given = false;
  std::string prepared_by;  // "Sestavil(a)"
  std::string approved_by;  // "Schválil(a)", the statutory body
  std::string date;         // "Dne"; empty: a line to fill in by hand
};

struct StatementLayout {
  std::string path;  // as given, for messages
  std::string firm, ico, seat;
  std::string units = "Kč";        // of amounts with haléře
  std::string units_whole = "Kč";  // of whole amounts (--whole)
  ReportPeriod period;             // from the layout; year 0 when not given
  LayoutSignatures signatures;
  std::vector<LayoutStatement> statements;
  std::vector<LayoutCheck> checks;
  const LayoutStatement* FindStatement(int number) const;
};

// Reads a layout from the bytes of its file. A failure says
// "PATH:LINE:COLUMN: Czech reason" (or "PATH: reason" where no place
// fits).
Status ParseStatementLayout(const std::string& path, std::string_view text,
                            StatementLayout* layout);

// Whether an IČO is eight digits whose last one is their check digit.
bool ValidIco(std::string_view ico);

}  // namespace pv

#endif  // PV_TOOLS_REPORT_STATEMENT_LAYOUT_H_
