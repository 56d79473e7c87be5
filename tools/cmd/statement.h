#ifndef PV_TOOLS_CMD_STATEMENT_H_
#define PV_TOOLS_CMD_STATEMENT_H_

// `rda statement`: the statements that PV120 writes as cells (one record
// per account and line, definition PV120) as a person reads them. The live
// records of a file are summed into cells by page (STRANA), row (RAD) and
// column (SLOUP), exactly, in haléře; each page becomes a table with its
// rows and columns in ascending order, a caption per row and an empty cell
// where no record was. Rows of accounts no line of statement 3 holds
// (STRANA 0, SLOUP 0) make a table of their own with both amounts; the
// regrouped statement 3 (STRANA the target row, RAD the account, SLOUP the
// amount code) is recognised from its records and shown as target row,
// account, code and amount.

#include <string>
#include <vector>

#include "tools/common/rda_args.h"
#include "tools/report/report_layout.h"
#include "tools/report/report_output.h"

namespace pv {

// The format, number style, output file and title are those of every
// report (ReportOptions).
struct StatementOptions : ReportOptions {
  std::vector<std::string> paths;   // statement files, in the order given
  std::string definition;           // .RDF of plain statement files
  std::string captions;             // caption list or structure; may be empty
  std::string captions_definition;  // .RDF of a plain structure file
  bool whole = false;               // KCStis, whole Kč, instead of KCS
  bool page_per_statement = false;  // in print, each file begins a sheet
};

// Returns the exit code: 0, or 1 after an error printed to standard error
// (nothing is then written under options.output).
int RunStatement(const StatementOptions& options);

// The statement a file holds by its name: P12A, P12B, P12C (any letter
// case, in any directory) give 1, 2, 3; 0 for any other name.
int StatementOfName(const std::string& path);

// `rda statement` on the command line.
extern const char kStatementUsage[];
int StatementCommand(SubcommandCall& call);

}  // namespace pv

#endif  // PV_TOOLS_CMD_STATEMENT_H_
