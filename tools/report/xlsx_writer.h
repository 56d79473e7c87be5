#ifndef PV_TOOLS_REPORT_XLSX_WRITER_H_
#define PV_TOOLS_REPORT_XLSX_WRITER_H_

// Workbooks for spreadsheets (.xlsx), written with libxlsxwriter where rda
// was built with it. A workbook is written sheet by sheet and row by row,
// in order (the library then keeps one row in memory, not the sheet);
// every sheet has its first row frozen and its columns as wide as their
// widest text. The file is written whole or not at all: the library writes
// a file without a name beside it, and the bytes then take its name as
// WriteWholeFile gives it (tools/common/output_file.h).
//
//   XlsxWorkbook book;
//   if (!book.Start("obraty.xlsx", &error)) ...
//   book.AddSheet("OBRATY");
//   book.Heading(0, 0, "MD");
//   book.Number(1, 0, "311000", 0, XlsxGrouping::kNone);
//   if (!book.Finish(&error)) ...

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "tools/common/status.h"

namespace pv {

// Whether this rda writes xlsx; the reason when not, for a message.
bool XlsxSupported();
extern const char kXlsxUnsupported[];

// The rows a sheet holds, the heading row included.
inline constexpr uint32_t kXlsxMaxRows = 1048576;

// Whether a number shows its thousands apart ("1 250 000,00" in a Czech
// spreadsheet, "#,##0.00") or plain ("1250000,00", "0.00").
enum class XlsxGrouping { kNone, kThousands };

// The number format of a number with `decimals` decimals: "0", "0.0",
// "0.00", ... up to 15 decimals, with `digits` digits before the point at
// least ("000000" for an account shown with its zeros); or "#,##0",
// "#,##0.0", ... with the thousands apart. Spreadsheets show the point and
// the separator as the reader's locale has them.
std::string XlsxNumberFormat(int decimals, XlsxGrouping grouping, int digits = 1);

// A sheet name from a text: at most 31 characters, none of []:*?/\ and no
// apostrophe at either end; "List" when nothing is left.
std::string XlsxSheetName(std::string_view text);

class XlsxWorkbook {
 public:
  XlsxWorkbook();
  ~XlsxWorkbook();  // a workbook not finished leaves nothing behind
  XlsxWorkbook(const XlsxWorkbook&) = delete;
  XlsxWorkbook& operator=(const XlsxWorkbook&) = delete;

  // Starts a workbook that Finish writes as `path`. A failure when rda has
  // no xlsx or the path does not fit.
  Status Start(const std::string& path);

  // A new sheet; what follows writes into it. Its name is made fit
  // (XlsxSheetName) and unique in the workbook by a number at its end.
  void AddSheet(std::string_view name);

  // Cells of the current sheet, rows in ascending order (cells of a row in
  // any order). Row and column from 0.
  void Heading(uint32_t row, uint16_t col, std::string_view utf8);  // bold text
  void Text(uint32_t row, uint16_t col, std::string_view utf8);
  // A number given as a plain number text "[-]digits[.digits]" with
  // `decimals` decimals shown. A number of more significant digits than a
  // spreadsheet keeps (15) is written as a text, so that no digit is lost.
  void Number(uint32_t row, uint16_t col, std::string_view plain, int decimals,
              XlsxGrouping grouping, int digits = 1);
  // A day (shown "15.03.2004"), or a month (the first day of it, shown
  // "03.2004"). False, writing nothing, for a day a spreadsheet cannot
  // hold (no such day, or before 1900).
  bool Date(uint32_t row, uint16_t col, int year, int month, int day);
  bool Month(uint32_t row, uint16_t col, int year, int month);
  // The first `rows` rows stay in view when the sheet scrolls.
  void FreezeRows(uint32_t rows);

  // Writes the file. A failure when a cell could not be written or the
  // file cannot be made; nothing is then left under the path.
  Status Finish();
  // The same, but the workbook's bytes go to *bytes and nothing is left
  // under the path: for a report written by WriteReport.
  Status FinishBytes(std::string* bytes);

 private:
  struct State;
  void EndSheet();
  void Widen(uint16_t col, size_t characters);
  bool Check(int code);
  Status ReadScratch(std::string* bytes);

  std::unique_ptr<State> state_;
};

}  // namespace pv

#endif  // PV_TOOLS_REPORT_XLSX_WRITER_H_
