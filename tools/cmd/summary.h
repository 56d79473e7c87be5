#ifndef PV_TOOLS_CMD_SUMMARY_H_
#define PV_TOOLS_CMD_SUMMARY_H_

// `rda summary`: the outputs of PV150 as a person reads them. The line
// output (P150 + month) becomes one table per key group (ZV, HS, VY) with
// the lines 1 to 91 that hold a total, then a table of the totals of every
// line over all groups. The unmatched output (P150MD) becomes a table of
// its records with their totals. A file is the unmatched output when its
// name begins with P150MD or when an MD of its holds more than two
// characters (an account, not a line number).

#include <string>

#include "tools/common/rda_args.h"
#include "tools/report/captions.h"
#include "tools/report/report_layout.h"
#include "tools/report/report_output.h"

namespace pv {

// The format, number style, output file and title are those of every
// report (ReportOptions).
struct SummaryOptions : ReportOptions {
  std::string path;
  std::string definition;  // .RDF of a plain file
  std::string captions;    // caption list "line,caption"; may be empty
  CaptionListForm captions_form;
};

// Returns the exit code: 0, or 1 after an error printed to standard error
// (nothing is then written under options.output).
Status RunSummary(const SummaryOptions& options);

// `rda summary` on the command line.
extern const char kSummaryUsage[];
Status SummaryCommand(SubcommandCall& call);

}  // namespace pv

#endif  // PV_TOOLS_CMD_SUMMARY_H_
