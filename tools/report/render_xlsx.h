#ifndef PV_TOOLS_REPORT_RENDER_XLSX_H_
#define PV_TOOLS_REPORT_RENDER_XLSX_H_

// A report as a spreadsheet's workbook (xlsx_writer.h).

#include <string>

#include "tools/common/status.h"
#include "tools/report/report_layout.h"

namespace pv {

// How the tables of a report go into a workbook.
enum class XlsxSheets {
  kPerTable,  // a sheet for each table (a statement's page), named by its heading
  kOne,       // every table on one sheet (the summary of a file), named `name`
};

// The report as the bytes of a workbook for the file `path`, beside which
// it is made. A sheet of a statement's page begins with rows of the firm
// and of the statement's title, period and units (when the report has
// them); then the row of column headings, frozen, the columns of captions
// first; then the rows, every amount, total or not, a number with its
// decimals and the thousands apart (never a formula), every text a text.
// On a sheet of several tables each begins with a row of its heading. The
// signatures follow the last page of a statement that asks for them; the
// checks have a sheet of their own, "Kontroly". A failure when rda has no
// xlsx or the workbook cannot be made.
Status RenderXlsx(const ReportDocument& doc, XlsxSheets sheets, const std::string& name,
                  const std::string& path, std::string* bytes);

}  // namespace pv

#endif  // PV_TOOLS_REPORT_RENDER_XLSX_H_
