#include "tools/report/print_rules.h"

#include <algorithm>
#include <cstdio>

#include "support/kamenicky.h"
#include "tools/common/rda_text.h"

namespace pv {
namespace print {

namespace {

// A length for CSS: at most two decimals, no trailing zeros ("0.8", "18").
std::string Number(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.2f", v);
  std::string s = buf;
  while (s.back() == '0') s.pop_back();
  if (s.back() == '.') s.pop_back();
  return s;
}
std::string Mm(double v) { return Number(v) + "mm"; }
std::string Pt(double v) { return Number(v) + "pt"; }
std::string Px(double v) { return Number(v) + "px"; }

// The width of a text set in 1 pt, in millimetres, estimated from its
// characters: figures at kFigureEm (letters are about as wide on average),
// the separators of an amount narrower, as DejaVu Sans has them.
double TextMm(std::string_view text, double em) {
  double width = 0;
  size_t i = 0;
  while (i < text.size()) {
    uint32_t c = 0;
    if (!DecodeUtf8(text, &i, &c)) c = 0xFFFD;
    if (c == 0x2009 || c == 0x202F) {
      width += kThinSpaceEm;
    } else if (c == ' ' || c == ',' || c == '.' || c == 0xA0) {
      width += kPointEm;
    } else if (c == '-') {
      width += kMinusEm;
    } else {
      width += em;
    }
  }
  return width / kPtPerMm;
}

// The columns of a table as wide as their widest texts: widths[c] in
// millimetres a point of type size, without padding.
std::vector<double> TextWidths(const ReportDocument& doc, const ReportTable& t) {
  std::vector<double> widths(t.columns.size(), 0);
  for (size_t c = 0; c < t.columns.size(); c++) {
    widths[c] = TextMm(t.columns[c].heading, kBoldFigureEm);
  }
  for (size_t r = 0; r < t.row_count(); r++) {
    const double em = t.row(r).kind == RowKind::kTotal ? kBoldFigureEm : kFigureEm;
    for (const ReportCell& cell : t.cells(r)) {
      if (cell.column >= t.columns.size()) continue;
      widths[cell.column] = std::max(widths[cell.column], TextMm(doc.CellText(t, cell), em));
    }
  }
  return widths;
}

// The narrowest the table can be in the type size: columns that do not
// wrap as wide as their texts, those that do kWrapMinMm at most.
double Least(const ReportTable& t, const std::vector<double>& text, double size_pt) {
  double least = 0;
  for (size_t c = 0; c < text.size(); c++) {
    const double w = text[c] * size_pt + 2 * kCellPadHMm;
    least += t.columns[c].wraps ? std::min(w, kWrapMinMm) : w;
  }
  return least;
}

TablePlan PlanTable(const ReportDocument& doc, const ReportTable& t) {
  struct Try {
    Orientation orientation;
    TypeSize type;
  };
  constexpr Try kTries[] = {{Orientation::kPortrait, kTableType[0]},
                            {Orientation::kLandscape, kTableType[0]},
                            {Orientation::kLandscape, kTableType[1]},
                            {Orientation::kLandscape, kTableType[2]}};
  const std::vector<double> text = TextWidths(doc, t);
  TablePlan plan;
  for (const Try& attempt : kTries) {
    plan.orientation = attempt.orientation;
    plan.type = attempt.type;
    if (Least(t, text, attempt.type.size_pt) <= ContentWidthMm(attempt.orientation)) break;
  }
  const double width = ContentWidthMm(plan.orientation);
  if (Least(t, text, plan.type.size_pt) > width) {
    // Nothing fits: the type gets smaller still, down to kLeastType, so
    // that the columns that do not wrap fit with the others at their
    // narrowest.
    double pads = 0, at_1pt = 0;
    for (size_t c = 0; c < text.size(); c++) {
      pads += 2 * kCellPadHMm;
      at_1pt += t.columns[c].wraps ? 0 : text[c];
      if (t.columns[c].wraps) pads += kWrapMinMm - 2 * kCellPadHMm;
    }
    double size = at_1pt > 0 ? (width - pads) / at_1pt : kLeastType.size_pt;
    size = std::max(kLeastType.size_pt, std::min(size, plan.type.size_pt));
    // The line as high as in kLeastType for its size, in whole pixels.
    plan.type = {size, static_cast<double>(static_cast<int>(size * kLeastType.line_px /
                                                            kLeastType.size_pt + 0.999))};
  }
  double fixed = 0;
  size_t wrapping = 0;
  plan.widths_mm.resize(text.size());
  for (size_t c = 0; c < text.size(); c++) {
    plan.widths_mm[c] = text[c] * plan.type.size_pt + 2 * kCellPadHMm;
    if (t.columns[c].wraps) {
      wrapping++;
    } else {
      fixed += plan.widths_mm[c];
    }
  }
  // The columns that wrap share what the others leave, none wider than its
  // widest text nor narrower than kWrapMinMm (or its text).
  double left = width - fixed;
  for (size_t c = 0; c < text.size() && wrapping > 0; c++) {
    if (!t.columns[c].wraps) continue;
    const double share = std::max(left / static_cast<double>(wrapping), kWrapMinMm);
    plan.widths_mm[c] = std::min(plan.widths_mm[c], share);
    left -= plan.widths_mm[c];
    wrapping--;
  }
  // Wider than the sheet even in the smallest type: the columns give up
  // their shares in proportion (figures may then run into their
  // neighbours; no statement has so many columns).
  double sum = 0;
  for (double w : plan.widths_mm) sum += w;
  if (sum > width) {
    for (double& w : plan.widths_mm) w *= width / sum;
  }
  return plan;
}

std::string MarginBox(const char* where, const std::string& content) {
  return std::string("  @") + where + " { content: " + content + "; }\n";
}

}  // namespace

std::vector<TablePlan> PlanTables(const ReportDocument& doc) {
  ReportTable checks;
  const std::vector<FlowTable> flow = FlowTables(doc, &checks);
  std::vector<TablePlan> plans;
  plans.reserve(flow.size());
  for (size_t i = 0; i < flow.size(); i++) {
    TablePlan plan = PlanTable(doc, *flow[i].table);
    plan.starts_sheet =
        i > 0 && (flow[i].new_page || plan.orientation != plans.back().orientation);
    plans.push_back(std::move(plan));
  }
  return plans;
}

PrintRow RowOf(const ReportDocument& doc, const ReportTable& t, size_t row) {
  PrintRow r;
  r.total = t.row(row).kind == RowKind::kTotal;
  r.cells.resize(t.columns.size());
  for (const ReportCell& cell : t.cells(row)) {
    if (cell.column < r.cells.size()) r.cells[cell.column] = doc.CellText(t, cell);
  }
  return r;
}

std::string PreparedText(const ReportDocument& doc) {
  if (!doc.prepared.empty()) return "sestaveno " + doc.prepared;
  const LocalTime now = GetEnv()->Now();
  return "sestaveno " + std::to_string(now.day) + ". " + std::to_string(now.month) + ". " +
         std::to_string(now.year);
}

MarginTexts MarginTextsOf(const ReportDocument& doc) {
  MarginTexts m;
  m.top_left = PrintedText(doc.firm);
  if (!doc.ico.empty()) m.top_left += (m.top_left.empty() ? "IČO " : ", IČO ") + doc.ico;
  m.top_center = PrintedText(doc.title);
  m.bottom_left = PreparedText(doc);
  return m;
}

std::string PageNumberText(int page, int pages) {
  return kPageWord + std::to_string(page) + kOfWord + std::to_string(pages);
}

std::string PrintedText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  bool blank = false;
  for (char c : text) {
    if (static_cast<uint8_t>(c) <= 0x20 || c == 0x7F) {
      blank = !out.empty();
      continue;
    }
    if (blank) out.push_back(' ');
    blank = false;
    out.push_back(c);
  }
  return out;
}

std::string TableStyle(const TablePlan& plan) {
  double width = 0;
  for (double w : plan.widths_mm) width += w;
  return "width: " + Mm(width) + "; font-size: " + Pt(plan.type.size_pt) +
         "; line-height: " + Px(plan.type.line_px);
}

std::string ColumnStyle(const TablePlan& plan, size_t column) {
  return "width: " + Mm(plan.widths_mm[column]);
}

std::string CssString(std::string_view text) {
  std::string out = "\"";
  for (char c : text) {
    if (static_cast<uint8_t>(c) < 0x20 || c == 0x7F) c = ' ';
    // A CSS escape is a backslash, hexadecimal digits and a blank that
    // ends them; "<" so escaped cannot close the <style> element.
    if (c == '"' || c == '\\' || c == '<' || c == '>' || c == '&') {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\%X ", static_cast<unsigned>(static_cast<uint8_t>(c)));
      out += buf;
    } else {
      out.push_back(c);
    }
  }
  return out + "\"";
}

std::string PrintCss(const ReportDocument& doc) {
  const MarginTexts m = MarginTextsOf(doc);
  const std::string family = std::string("\"") + kFontFamily + "\", sans-serif";
  std::string css;
  css += "@page {\n  size: A4 portrait;\n  margin: " + Mm(kMarginTopMm) + " " + Mm(kMarginSideMm) +
         " " + Mm(kMarginBottomMm) + ";\n";
  css += "  font-family: " + family + "; font-size: " + Pt(kMarginType.size_pt) +
         "; line-height: " + Px(kMarginType.line_px) + ";\n";
  css += MarginBox("top-left", CssString(m.top_left));
  css += MarginBox("top-center", CssString(m.top_center));
  css += MarginBox("top-right", CssString(m.top_right));
  css += MarginBox("bottom-left", CssString(m.bottom_left));
  css += MarginBox("bottom-right", CssString(kPageWord) + " counter(page) " + CssString(kOfWord) +
                                       " counter(pages)");
  css += "}\n@page landscape { size: A4 landscape; }\n";
  css += "section.landscape { page: landscape; }\n";
  css += "section.new-page { break-before: page; }\n";
  css += "body { font-family: " + family + "; font-size: " + Pt(kTableType[0].size_pt) +
         "; line-height: " + Px(kTableType[0].line_px) + "; }\n";
  css += "h1 { font-size: " + Pt(kTitleType.size_pt) + "; line-height: " + Px(kTitleType.line_px) +
         "; margin: 0 0 " + Px(kTitleAfterPx) + "; }\n";
  css += "h2 { font-size: " + Pt(kHeadingType.size_pt) + "; line-height: " +
         Px(kHeadingType.line_px) + "; margin: 0 0 " + Px(kHeadingAfterPx) +
         "; break-after: avoid; }\n";
  css += "section { margin: 0 0 " + Px(kTableAfterPx) + "; }\n";
  // Borders apart, none shared: each row is as high as its own padding,
  // lines and rule, in whole pixels.
  css += "table { border-collapse: separate; border-spacing: 0; table-layout: fixed; }\n";
  css += "th, td { padding: " + Px(kCellPadVPx) + " " + Px(kCellPadHPx) +
         "; vertical-align: top; text-align: left; overflow-wrap: anywhere;\n"
         "  border-bottom: " + Px(kRulePx) + " solid #bbb; }\n";
  css += "th { font-weight: bold; border-bottom: " + Px(kStrongRulePx) + " solid #000; }\n";
  css += "tr { break-inside: avoid; }\nthead { display: table-header-group; }\n";
  css += ".number { text-align: right; white-space: nowrap; overflow-wrap: normal;\n"
         "  font-variant-numeric: tabular-nums; }\n";
  css += "tr.total td { font-weight: bold; border-top: " + Px(kStrongRulePx) + " solid #000; }\n";
  css += "p.empty { margin: 0; padding: " + Px(kCellPadVPx) + " 0; font-style: italic; }\n";
  css += "@media print { p.source { display: none; } }\n";
  return css;
}

}  // namespace print
}  // namespace pv
