#ifndef PV_TOOLS_REPORT_STATEMENT_REPORT_H_
#define PV_TOOLS_REPORT_STATEMENT_REPORT_H_

// Statements laid out from their summed cells: each file a section, each
// page a table of its rows and columns; with a layout (statement_layout.h)
// the firm, titles, headings, captions, levels, total rows and checks;
// with the files of another period beside them, per column this period,
// the other, the change and the change in per cent.
//
// Rows of a page come in the layout's order; a row the run wrote that the
// layout does not list comes by its number, before the first listed row
// of a higher number (or at the end). A total row is computed in every
// column from its terms; it is empty in a column where none of its terms
// has a cell, and 0 where they cancel. A range of rows takes the cells the
// run wrote there. A total row that carries a number of its own must not
// be written by the run too: that is an error, since the statement would
// show two figures for one row.

#include <cstdint>
#include <string>
#include <vector>

#include "support/large_alloc.h"
#include "tools/report/captions.h"
#include "tools/report/render_flat.h"
#include "tools/report/report_layout.h"
#include "tools/report/report_period.h"
#include "tools/report/statement_layout.h"

namespace pv {

// One cell of a statement: the sum of the records of a page, row and
// column. In the rows of unmatched accounts (page 0, column 0) `second`
// sums the second amount (KCD).
struct StatementCell {
  int64_t page;
  int64_t row;
  int64_t column;
  int64_t amount;
  int64_t second;
};

// A file's cells: a million of them are tens of megabytes.
using StatementCells = std::vector<StatementCell, LargeAllocator<StatementCell>>;

// The rows of accounts that no line of statement 3 holds: page 0, column 0.
inline bool IsAccountRow(const StatementCell& c) { return c.page == 0 && c.column == 0; }

// A statement file read and summed.
struct StatementFile {
  std::string name;   // the path as given, as valid UTF-8
  int statement = 0;  // 1, 2, 3
  // The regrouped statement 3: STRANA the target row, RAD the account,
  // SLOUP the amount code.
  bool regrouped = false;
  StatementCells cells;  // by page, row, column
};

struct StatementReportOptions {
  const StatementLayout* layout = nullptr;  // may be null
  const Captions* captions = nullptr;       // may be null or not loaded
  int decimals = 2;                         // 2: KCS in haléře; 0: KCStis
  NumberStyle style = NumberStyle::kCzech;
  std::string title;
  // This period and the other's; a year or month of 0 is not known.
  ReportPeriod period, other_period;
  // The other period's files (matched by statement); empty: no comparison.
  const std::vector<StatementFile>* others = nullptr;
  bool changed_only = false;  // with others: only the rows whose figures differ
  // In print, every statement starts a sheet (else they follow one another,
  // unless the layout asks otherwise).
  bool page_per_statement = false;
};

// The statements as a document. A failure when a figure cannot be made (a
// total beyond 64 bits, a numbered total the run wrote cells on).
Status BuildStatementDocument(const std::vector<StatementFile>& files,
                              const StatementReportOptions& options, ReportDocument* doc);

// The statements as flat rows (one per figure, and one per check column
// when a layout has checks). The columns are StatementFlatColumns().
Status WriteStatementRows(const std::vector<StatementFile>& files,
                          const StatementReportOptions& options, FlatWriter* writer);
std::vector<std::string> StatementFlatColumns(const StatementReportOptions& options);

// The checks of the layout over the files (empty without a layout).
// Fails as BuildStatementDocument.
Status EvaluateChecks(const std::vector<StatementFile>& files,
                      const StatementReportOptions& options, std::vector<ReportCheck>* checks);

}  // namespace pv

#endif  // PV_TOOLS_REPORT_STATEMENT_REPORT_H_
