#ifndef PV_TOOLS_REPORT_PRINT_RULES_H_
#define PV_TOOLS_REPORT_PRINT_RULES_H_

// How a report looks on paper: the one set of rules that the PDF is drawn
// by (pdf_renderer) and that the HTML page's print styles are made from
// (PrintCss, PlanTables), so that a browser's print of the page gives the
// sheets of the PDF.
//
//  - The sheet: A4, portrait; a table whose columns do not fit goes on
//    landscape sheets, in smaller type when even they are too narrow. The
//    margins hold a running header (firm and IČO, title, period) and a
//    footer (the date of preparation, "strana N z M"); no file name or path
//    is printed.
//  - The type: DejaVu Sans, found through fontconfig by the PDF and named
//    first by the page; figures of equal width (tabular); sizes and line
//    heights below, in points, the same in both.
//  - The tables: column widths planned here from the texts, in millimetres;
//    numbers right-aligned and never wrapped, other texts wrapped where
//    their column is too narrow; a rule under the column headings, a
//    stronger one above a row of totals, which is bold.
//  - The flow: a table follows the one before on the same sheet. It starts
//    a sheet when the report asks (ReportTable::new_page) or when it is
//    printed the other way round than the table before. A heading stays
//    with the column headings and the first row; a row is never split
//    across sheets (one taller than a whole sheet continues line by line);
//    the column headings repeat on every sheet a table continues on.
//  - The amounts come as the report's texts: AmountText's Czech style,
//    thousands apart by a thin space, a decimal comma, a minus sign in
//    front of a negative amount.

#include <string>
#include <string_view>
#include <vector>

#include "support/platform.h"
#include "tools/report/report_layout.h"

namespace pv {
namespace print {

// --- The sheet (millimetres) ---------------------------------------------------

inline constexpr double kSheetShortMm = 210;  // A4
inline constexpr double kSheetLongMm = 297;
inline constexpr double kMarginTopMm = 18;  // the running header sits in it
inline constexpr double kMarginBottomMm = 16;  // the footer sits in it
inline constexpr double kMarginSideMm = 15;

enum class Orientation { kPortrait, kLandscape };

inline double SheetWidthMm(Orientation o) {
  return o == Orientation::kPortrait ? kSheetShortMm : kSheetLongMm;
}
inline double SheetHeightMm(Orientation o) {
  return o == Orientation::kPortrait ? kSheetLongMm : kSheetShortMm;
}
inline double ContentWidthMm(Orientation o) { return SheetWidthMm(o) - 2 * kMarginSideMm; }
inline double ContentHeightMm(Orientation o) {
  return SheetHeightMm(o) - kMarginTopMm - kMarginBottomMm;
}

// --- The type (points) -----------------------------------------------------------

inline constexpr char kFontFamily[] = "DejaVu Sans";
// What a system without it is told to install.
inline constexpr char kFontPackage[] = "fonts-dejavu-core";

// Heights are whole CSS pixels (1/96 inch, 0.75 pt): a browser draws
// rules and places lines on its pixels, and a height of whole pixels is
// the same height in the browser and in the PDF, so that both break their
// sheets after the same rows.
inline constexpr double kPtPerPx = 0.75;
inline constexpr double kPxPerMm = 96 / 25.4;

struct TypeSize {
  double size_pt;
  double line_px;  // the height of a line of text
};
inline constexpr TypeSize kTitleType = {14, 24};      // the report's title, bold
inline constexpr TypeSize kHeadingType = {11.5, 20};  // a table's heading, bold
inline constexpr TypeSize kMarginType = {8, 13};      // running header and footer
// The type of a table's cells: the body size, and the two smaller sizes a
// wide table is set in.
inline constexpr TypeSize kTableType[3] = {{9, 15}, {8, 13}, {6.5, 11}};
// The smallest type a table that is too wide even so is set in.
inline constexpr TypeSize kLeastType = {4, 7};

// The advance of a figure of DejaVu Sans, of its size; letters are about
// as wide on average. Column widths are planned from these, the widths of
// the separators in an amount a little more than the font's own.
inline constexpr double kFigureEm = 0.64;
inline constexpr double kBoldFigureEm = 0.70;
inline constexpr double kThinSpaceEm = 0.21;
inline constexpr double kPointEm = 0.33;  // a blank, a comma, a full stop
inline constexpr double kMinusEm = 0.43;

// --- Spacing and rules (CSS pixels) ------------------------------------------------

inline constexpr int kTitleAfterPx = 15;
inline constexpr int kHeadingAfterPx = 6;
inline constexpr int kTableAfterPx = 23;  // between one table and the next
inline constexpr int kCellPadVPx = 3;
inline constexpr int kCellPadHPx = 6;
inline constexpr int kRulePx = 1;        // under each row, light grey
inline constexpr int kStrongRulePx = 2;  // under the column headings, above totals
inline constexpr double kRuleGrey = 0.73;  // #bbb
inline constexpr double kCellPadHMm = kCellPadHPx / kPxPerMm;
// A text column that wraps is never planned narrower than this.
inline constexpr double kWrapMinMm = 35;

inline constexpr double kPtPerMm = 72 / 25.4;

// --- Tables ------------------------------------------------------------------------

// How one table is printed.
struct TablePlan {
  Orientation orientation = Orientation::kPortrait;
  TypeSize type = kTableType[0];  // of the cells
  std::vector<double> widths_mm;  // one per column
  bool starts_sheet = false;      // begins a new sheet
};

// The plan of every table of the report, in order. A table's orientation
// and type size are the first of portrait in the body size, landscape in
// the body size, then landscape in the two smaller sizes, in which its
// columns fit the sheet's width; when none does, landscape in a size
// smaller still (kLeastType at least) in which they fit. Its column widths
// are the widest text of each column (estimated from kFigureEm) with the
// cell padding, a column that wraps taking what is left of the width
// (kWrapMinMm at least). Pure: both renderers get the same plan.
// The plans follow the document's flow (FlowTables), the checks' table
// last.
std::vector<TablePlan> PlanTables(const ReportDocument& doc);

// A row as print draws it: a text per column ("" where it has no cell).
struct PrintRow {
  bool total = false;  // bold, a strong rule above
  std::vector<std::string> cells;
};
PrintRow RowOf(const ReportDocument& doc, const ReportTable& t, size_t row);

// --- Texts on the margins ----------------------------------------------------------

struct MarginTexts {
  std::string top_left;    // the firm and its IČO
  std::string top_center;  // the title
  std::string top_right;   // the period
  std::string bottom_left; // "sestaveno 18. 12. 2026"
};
MarginTexts MarginTextsOf(const ReportDocument& doc);

// "sestaveno 18. 12. 2026": the date of preparation the report carries,
// else today's date as the Env tells it.
std::string PreparedText(const ReportDocument& doc);

// The page number on the footer's right: "strana 2 z 5".
inline constexpr char kPageWord[] = "strana ";
inline constexpr char kOfWord[] = " z ";
std::string PageNumberText(int page, int pages);

// A text of a cell as a page shows it: control characters as blanks, a run
// of blanks as one, none at either end.
std::string PrintedText(std::string_view text);

// --- The page's print styles --------------------------------------------------------

// The CSS of the printed page: @page for each orientation with the margin
// boxes of the running header and footer (texts of MarginTextsOf, the page
// counter as PageNumberText words it), the type, spacing and rules above.
// The classes it styles are those RenderHtml writes: h1, h2, section
// (.new-page, .landscape), table, th, td, .number, tr.total, p.empty,
// p.source (not printed).
std::string PrintCss(const ReportDocument& doc);

// The style attribute's value of a table of the plan (its width and type)
// and of its column `column` (its width).
std::string TableStyle(const TablePlan& plan);
std::string ColumnStyle(const TablePlan& plan, size_t column);

// A text as a CSS string literal with its quotation marks, safe inside a
// <style> element.
std::string CssString(std::string_view text);

}  // namespace print
}  // namespace pv

#endif  // PV_TOOLS_REPORT_PRINT_RULES_H_
