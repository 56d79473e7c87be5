#ifndef PV_TOOLS_REPORT_PRINT_RULES_H_
#define PV_TOOLS_REPORT_PRINT_RULES_H_

// How a report looks on paper: the one set of rules that the PDF is drawn
// by (pdf_renderer) and that the HTML page's print styles are made from
// (PrintCss, PlanPrint), so that a browser's print of the page gives the
// sheets of the PDF.
//
//  - The sheet: A4, portrait; a statement with a table whose columns do
//    not fit goes on landscape sheets, and a table too wide even there in
//    smaller type. The margins hold a running header (firm and IČO, title,
//    period) and a footer (the date of preparation, "strana N z M"); no
//    file name or path is printed.
//  - The type: DejaVu Sans, found through fontconfig by the PDF and named
//    first by the page; figures of equal width (tabular); sizes below in
//    points, every height in whole CSS pixels, the same in both.
//  - The blocks, top to bottom: the report's title; for each statement its
//    head (firm, title, period and units), its tables (a heading, the
//    column headings, the rows) and the signatures where it asks for them;
//    the checks last, as a table.
//  - The tables: column widths planned here from the texts; numbers
//    right-aligned and never wrapped, other texts wrapped where their
//    column is too narrow; items and sub-items indented, headings and
//    totals bold, a rule under the column headings and a stronger one
//    above a total.
//  - The flow: a statement follows the one before on the same sheet. It
//    starts a sheet when it asks (ReportSection::new_page, a layout's
//    wish or --page-per-statement), when a table asks (new_page) or when
//    its sheets are of another kind than those before (turned, or headed
//    with its own title). A heading stays with the column headings and the
//    first row; a row is never split across sheets (one taller than a
//    whole sheet continues line by line); the column headings repeat on
//    every sheet a table continues on; the signatures stay together.
//  - The amounts come as the document words them (CellText): thin-space
//    thousands, a decimal comma, a minus sign in front of a negative one.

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
inline constexpr double kMarginTopMm = 18;     // the running header sits in it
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

// --- The type -------------------------------------------------------------------------

inline constexpr char kFontFamily[] = "DejaVu Sans";
// What a system without it is told to install.
inline constexpr char kFontPackage[] = "fonts-dejavu-core";

// Heights are whole CSS pixels (1/96 inch, 0.75 pt): a browser draws rules
// and places lines on its pixels, and a height of whole pixels is the same
// height in the browser and in the PDF, so that both break their sheets
// after the same rows.
inline constexpr double kPtPerPx = 0.75;
inline constexpr double kPxPerMm = 96 / 25.4;
inline constexpr double kPtPerMm = 72 / 25.4;

struct TypeSize {
  double size_pt;
  double line_px;  // the height of a line of text
};
inline constexpr TypeSize kTitleType = {14, 24};      // the report's title, bold
inline constexpr TypeSize kFirmType = {9, 15};        // a statement's firm line
inline constexpr TypeSize kSectionType = {13, 20};    // a statement's title, bold
inline constexpr TypeSize kPeriodType = {10.5, 16};   // its period and units
inline constexpr TypeSize kHeadingType = {11.5, 20};  // a table's heading, bold
inline constexpr TypeSize kMarginType = {8, 13};      // running header and footer
// The type of a table's cells: the body size, and the two smaller sizes a
// wide table is set in.
inline constexpr TypeSize kTableType[3] = {{9, 15}, {8, 13}, {6.5, 11}};
// The smallest type a table that is too wide even so is set in.
inline constexpr TypeSize kLeastType = {4, 7};

// Advances of DejaVu Sans, in ems of its size, a little more than the
// font's own: column widths are planned from these, before any text is
// set, so that the page and the PDF get the same widths.
inline constexpr double kFigureEm = 0.64;
inline constexpr double kLetterEm = 0.60;   // a small letter, on average
inline constexpr double kCapitalEm = 0.74;  // a capital, on average
inline constexpr double kThinSpaceEm = 0.21;
inline constexpr double kPointEm = 0.33;  // a blank, a comma, a full stop
inline constexpr double kMinusEm = 0.43;  // a minus, a bracket
inline constexpr double kBoldWider = 1.1;

// --- Spacing and rules (CSS pixels) ------------------------------------------------

inline constexpr int kTitleAfterPx = 15;
inline constexpr int kSectionHeadAfterPx = 8;  // under a statement's head
inline constexpr int kHeadingAfterPx = 6;      // under a table's heading
inline constexpr int kTableAfterPx = 23;       // between one table and the next
inline constexpr int kCellPadVPx = 3;
inline constexpr int kCellPadHPx = 6;
inline constexpr int kItemIndentPx = 19;     // the left padding of an item's text
inline constexpr int kSubItemIndentPx = 34;  // and of a sub-item's
inline constexpr int kRulePx = 1;            // under each row, light grey
inline constexpr int kStrongRulePx = 2;      // under the column headings, above totals
inline constexpr double kRuleGrey = 0.73;    // #bbb
inline constexpr double kCellPadHMm = kCellPadHPx / kPxPerMm;
// A text column that wraps is never planned narrower than this.
inline constexpr double kWrapMinMm = 35;

// The signatures: above them a space, then a row each for who prepared and
// who approved the statement and for the date, each with room to sign.
inline constexpr int kSignaturesBeforePx = 30;
inline constexpr int kSignatureRowPx = 28;  // a padding of 12, a line of 15, a rule of 1
inline constexpr int kSignaturePadPx = 12;
// The four columns: the role, the name, "podpis" and the line to sign on.
inline constexpr double kSignatureColumnsMm[4] = {30, 60, 18, 60};

// --- The plan ----------------------------------------------------------------------

// How one table is printed.
struct TablePlan {
  TypeSize type = kTableType[0];  // of the cells
  std::vector<double> widths_mm;  // one per column
  bool starts_sheet = false;      // begins a new sheet
};

// The running header and footer of a sheet.
struct MarginTexts {
  std::string top_left;     // the firm and its IČO
  std::string top_center;   // the title
  std::string top_right;    // the period
  std::string bottom_left;  // "sestaveno 18. 12. 2026"
};

// The sheets of a statement (or of the checks).
struct SectionPlan {
  Orientation orientation = Orientation::kPortrait;
  // The name of the sheets in the page's styles: "" for the report's own
  // (portrait, its header), "landscape", or "sN" for the statement N's own
  // (its title and period in the header). A new name begins a sheet.
  std::string page;
  MarginTexts margins;  // the header on its sheets
  bool starts_sheet = false;
  std::vector<TablePlan> tables;
};

struct PrintPlan {
  MarginTexts margins;                // the report's own header
  std::string title_page;             // the sheets' name of the report's title
  std::vector<SectionPlan> sections;  // one per section of the document
  SectionPlan checks;                 // when the document has checks
};

// The plan of the whole report; pure, so that both renderers get the same.
//
// A statement is landscape when a table of it does not fit portrait sheets
// in the body size. Each table is set in the first of the body size and
// the two smaller sizes in which its columns fit the sheet's width, else
// in a size smaller still (kLeastType at least); its column widths are the
// widest text of each column (estimated) with the cell padding, a column
// that wraps taking what is left of the width (kWrapMinMm at least).
//
// A statement has sheets of its own, headed with its title and period,
// when it begins a sheet by its wish and the next one (or the checks)
// does too.
PrintPlan PlanPrint(const ReportDocument& doc);

// "sestaveno 18. 12. 2026": the date of preparation the report carries,
// else today's date as the Env tells it.
std::string PreparedText(const ReportDocument& doc);

// The page number on the footer's right: "strana 2 z 5".
inline constexpr char kPageWord[] = "strana ";
inline constexpr char kOfWord[] = " z ";
std::string PageNumberText(int page, int pages);

// A text as a page shows it: control characters as blanks, a run of
// blanks as one, none at either end.
std::string PrintedText(std::string_view text);

// The firm's line of a statement's head: "firm, IČO 12345678"; the seat
// goes on a line below.
std::string FirmLine(const ReportDocument& doc);
// The line under a statement's title: "k 31. 3. 2026, v Kč".
std::string PeriodLine(const ReportSection& s);

// The left padding of a row's texts that wrap, in CSS pixels.
int TextIndentPx(const ReportRow& row);
// Whether a row's texts are bold.
bool BoldRow(const ReportRow& row);

// --- The page's print styles --------------------------------------------------------

// The CSS of the printed page, to come after any other style of the page:
// @page for each kind of sheet of the plan with the margin boxes of the
// running header and footer (the page counter as PageNumberText words it),
// the type, spacing and rules above, for the elements and classes the HTML
// renderer writes: the report's h1; a <section> for each table, in it a
// statement's head (header.statement-head: p.firm, h1, p.period) before
// its first table, the table's h2 and table (th, td, .number, .wraps;
// tr.heading, .item, .subitem, .total) or p.empty, div.signatures after
// its last; p.source, not printed.
std::string PrintCss(const ReportDocument& doc, const PrintPlan& plan);

// The value of the style attribute of a table of the plan (its width and
// type) and of its column `column` (its width).
std::string TableStyle(const TablePlan& plan);
std::string ColumnStyle(const TablePlan& plan, size_t column);
// The classes of a statement's <section> in print ("new-page",
// "sheets-s2"), "" when it needs none; TitleClasses those of the report's
// title, which is on the first statement's sheets.
std::string SectionClasses(const SectionPlan& plan);
std::string TitleClasses(const PrintPlan& plan);

// A text as a CSS string literal with its quotation marks, safe inside a
// <style> element.
std::string CssString(std::string_view text);

}  // namespace print
}  // namespace pv

#endif  // PV_TOOLS_REPORT_PRINT_RULES_H_
