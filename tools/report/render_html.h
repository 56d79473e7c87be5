#ifndef PV_TOOLS_REPORT_RENDER_HTML_H_
#define PV_TOOLS_REPORT_RENDER_HTML_H_

// A report as one HTML page that needs nothing else: inline CSS, no
// scripts, no outside files. Numbers right-aligned in figures of equal
// width; captions wrap; a row is never split across printed pages, and
// column headings repeat on each. A section (a statement) shows the firm,
// its title, period and units above its tables and, when it asks for
// them, the signatures below; a section or table marked new_page starts a
// printed page. The checks close the page. Every text is escaped. A run
// of empty cells is one cell spanning them, so a sparse row costs bytes
// by its cells.
//
// The sheets, the type and the widths of the columns come from the print
// rules (print_rules.h), as the PDF's do. A table is a section (.new-page,
// .landscape as planned) with its heading (h2); a statement's head
// (header.statement-head: p.firm, h1, p.period) opens its first table's
// section, its signatures (div.signatures) close its last; rows carry
// tr.total, tr.heading, tr.item, tr.subitem, cells td.number, td.wraps.

#include <string>

#include "tools/report/report_layout.h"

namespace pv {

void RenderHtml(const ReportDocument& doc, ReportSink* sink);
std::string RenderHtml(const ReportDocument& doc);

}  // namespace pv

#endif  // PV_TOOLS_REPORT_RENDER_HTML_H_
