#ifndef PV_TOOLS_REPORT_REPORT_OUTPUT_H_
#define PV_TOOLS_REPORT_REPORT_OUTPUT_H_

// How statement and summary put out a report: the options they share
// (format, numbers, output file, title), and the report written to
// standard output or, whole, to its file (tools/common/output_file.h).

#include <string>
#include <string_view>
#include <vector>

#include "support/platform.h"
#include "tools/common/rda_args.h"
#include "tools/report/report_layout.h"

namespace pv {

// The options statement and summary share: --format, --plain-numbers,
// --output and --title, as read from a call whose option table holds them.
// Without --format the extension of --output chooses the format
// (ChooseOutputFormat). A workbook (xlsx) needs --output and is made from
// plain numbers. A refusal is a usage failure, or a failure for a format
// this rda cannot write.
struct ReportOptions {
  ReportFormat format = ReportFormat::kText;
  bool plain_numbers = false;  // 1250000.00 instead of 1 250 000,00
  std::string output;          // a file instead of standard output
  std::string title;           // empty: the file names
};
Status ReadReportOptions(const SubcommandCall& call, ReportOptions* options);

// Writes the report to standard output, or to the file `path` when it is
// not empty (WriteWholeFile). Standard output that is a terminal shows the
// text with its control characters escaped (WriteStdoutShown).
Status WriteReport(const std::string& path, std::string_view bytes);

}  // namespace pv

#endif  // PV_TOOLS_REPORT_REPORT_OUTPUT_H_
