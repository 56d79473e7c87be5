#ifndef PV_TOOLS_REPORT_RENDER_TEXT_H_
#define PV_TOOLS_REPORT_RENDER_TEXT_H_

// A report for a terminal: the title and the firm (when given), then each
// section with its title, period and units, its tables (a blank line
// between them, each with its heading and source, its columns aligned by
// the display width of their texts, numbers to the right, a rule under the
// column headings and above a row of totals), the signatures where a
// section asks for them, and the checks at the end. Line ends, tabs and
// other control characters inside texts become blanks. A caption is
// wrapped to 60 characters, at most three lines, and cut with "…" beyond,
// so that no caption widens every row; rows are indented by their level.
// A table of more than 32 columns (which no statement has) is listed one
// line per row, each cell with its heading, instead of a grid whose lines
// would be as long as all its columns.

#include <string>

#include "tools/report/report_layout.h"

namespace pv {

void RenderText(const ReportDocument& doc, ReportSink* sink);
std::string RenderText(const ReportDocument& doc);

}  // namespace pv

#endif  // PV_TOOLS_REPORT_RENDER_TEXT_H_
