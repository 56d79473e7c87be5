#ifndef PV_TOOLS_CMD_STATEMENT_H_
#define PV_TOOLS_CMD_STATEMENT_H_

// `rda statement`: the statements that PV120 writes as cells (one record
// per account and line, definition PV120) as a person reads them. The live
// records of a file are summed into cells by page (STRANA), row (RAD) and
// column (SLOUP), exactly, in haléře; each page becomes a table with its
// rows and columns, a caption per row and an empty cell where no record
// was. Rows of accounts no line of statement 3 holds (STRANA 0, SLOUP 0)
// make a table of their own with both amounts; the regrouped statement 3
// (STRANA the target row, RAD the account, SLOUP the amount code) is
// recognised from its records and shown as target row, account, code and
// amount.
//
// With a layout file (tools/report/statement_layout.h) the statements are
// shown as a firm files and signs them: the firm, titles, the period,
// column headings, captions, total rows, and the checks of the figures;
// with the files of another period, that period beside this one
// (tools/report/statement_report.h).

#include <string>
#include <vector>

#include "tools/common/rda_args.h"
#include "tools/common/rda_file.h"
#include "tools/report/captions.h"
#include "tools/report/report_layout.h"
#include "tools/report/report_output.h"
#include "tools/report/report_period.h"

namespace pv {

// The format, number style, output file and title are those of every
// report (ReportOptions).
struct StatementOptions : ReportOptions {
  std::vector<std::string> paths;   // statement files, in the order given
  std::string definition;           // .RDF of plain statement files
  std::string captions;             // caption list or structure; may be empty
  std::string captions_definition;  // .RDF of a plain structure file
  CaptionListForm captions_form;    // how a caption list is written
  bool whole = false;               // KCStis, whole Kč, instead of KCS
  std::string layout;               // layout file; may be empty
  // The period: "2026-03", or "2026" with the month from the file names;
  // empty: from the layout.
  std::string period;
  bool check = false;                // a check that fails makes the exit code 1
  std::vector<std::string> compare;  // the other period's statement files
  std::string compare_period;        // "2025-12"; empty: from their names
  bool changed_only = false;         // only rows whose figures changed
  bool page_per_statement = false;   // in print, each file begins a sheet
};

// Returns the exit code: 0; 1 after an error printed to standard error
// (nothing is then written under options.output), or with `check` after
// the report when a check failed (each failure printed to standard error).
Status RunStatement(const StatementOptions& options);

// `rda statement` on the command line.
extern const char kStatementUsage[];
Status StatementCommand(SubcommandCall& call);

}  // namespace pv

#endif  // PV_TOOLS_CMD_STATEMENT_H_
