#include "tools/report/print_rules.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "support/kamenicky.h"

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
std::string Font(const TypeSize& t) {
  return "font-size: " + Pt(t.size_pt) + "; line-height: " + Px(t.line_px);
}

// The width of a character in ems, estimated as DejaVu Sans has it (a
// little more): figures, the separators of an amount, small and capital
// letters.
double CharEm(uint32_t c) {
  if (c >= '0' && c <= '9') return kFigureEm;
  if (c == 0x2009 || c == 0x202F) return kThinSpaceEm;
  if (c == ' ' || c == ',' || c == '.' || c == 0xA0 || c == ':' || c == ';') return kPointEm;
  if (c == '-' || c == '(' || c == ')') return kMinusEm;
  if ((c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xDE) || c == 0x10C || c == 0x10E ||
      c == 0x11A || c == 0x147 || c == 0x158 || c == 0x160 || c == 0x164 || c == 0x16E ||
      c == 0x17D) {
    return kCapitalEm;
  }
  return kLetterEm;
}

// CharEm of the ASCII characters, looked up.
const std::array<double, 128> kAsciiEm = [] {
  std::array<double, 128> em{};
  for (uint32_t c = 0; c < em.size(); c++) em[c] = CharEm(c);
  return em;
}();

// The width of a text set in 1 pt, in millimetres, from its characters;
// bold a tenth wider.
double TextMm(std::string_view text, bool bold) {
  double width = 0;
  size_t i = 0;
  while (i < text.size()) {
    uint32_t c = static_cast<uint8_t>(text[i]);
    if (c < 0x80) {
      width += kAsciiEm[c];
      i++;
      continue;
    }
    if (!DecodeUtf8(text, &i, &c)) c = 0xFFFD;
    width += CharEm(c);
  }
  return width * (bold ? kBoldWider : 1) / kPtPerMm;
}

// The columns of a table as wide as their widest texts: at_1pt[c] in
// millimetres a point of type size, pad[c] the padding around (millimetres,
// an item's indent included).
struct TextWidths {
  std::vector<double> at_1pt, pad;
  double Natural(size_t c, double size_pt) const { return at_1pt[c] * size_pt + pad[c]; }
};

TextWidths Measure(const ReportDocument& doc, const ReportTable& t) {
  TextWidths w;
  w.at_1pt.assign(t.columns.size(), 0);
  w.pad.assign(t.columns.size(), 2 * kCellPadHMm);
  for (size_t c = 0; c < t.columns.size(); c++) w.at_1pt[c] = TextMm(t.columns[c].heading, true);
  CellTextBuffer buffer;
  for (size_t r = 0; r < t.row_count(); r++) {
    const bool bold = BoldRow(t.row(r));
    const double indent = (TextIndentPx(t.row(r)) - kCellPadHPx) / kPxPerMm;
    for (const ReportCell& cell : t.cells(r)) {
      if (cell.column >= w.at_1pt.size()) continue;
      const double text = TextMm(doc.CellView(t, cell, &buffer), bold);
      w.at_1pt[cell.column] = std::max(w.at_1pt[cell.column], text);
      if (t.columns[cell.column].wraps) {
        w.pad[cell.column] = std::max(w.pad[cell.column], 2 * kCellPadHMm + indent);
      }
    }
  }
  return w;
}

// The narrowest the table can be in the type size: columns that do not
// wrap as wide as their texts, those that do kWrapMinMm at most.
double Least(const ReportTable& t, const TextWidths& w, double size_pt) {
  double least = 0;
  for (size_t c = 0; c < w.at_1pt.size(); c++) {
    least +=
        t.columns[c].wraps ? std::min(w.Natural(c, size_pt), kWrapMinMm) : w.Natural(c, size_pt);
  }
  return least;
}

TablePlan PlanTable(const ReportTable& t, const TextWidths& text, Orientation o) {
  const double width = ContentWidthMm(o);
  TablePlan plan;
  for (const TypeSize& type : kTableType) {
    plan.type = type;
    if (Least(t, text, type.size_pt) <= width) break;
  }
  if (Least(t, text, plan.type.size_pt) > width) {
    // Nothing fits: the type gets smaller still, down to kLeastType, so
    // that the columns that do not wrap fit with the others at their
    // narrowest.
    double pads = 0, at_1pt = 0;
    for (size_t c = 0; c < t.columns.size(); c++) {
      pads += t.columns[c].wraps ? kWrapMinMm : text.pad[c];
      at_1pt += t.columns[c].wraps ? 0 : text.at_1pt[c];
    }
    double size = at_1pt > 0 ? (width - pads) / at_1pt : kLeastType.size_pt;
    size = std::max(kLeastType.size_pt, std::min(size, plan.type.size_pt));
    // The line as high as in kLeastType for its size, in whole pixels.
    const int line = static_cast<int>(size * kLeastType.line_px / kLeastType.size_pt + 0.999);
    plan.type = {size, static_cast<double>(line)};
  }
  double fixed = 0;
  size_t wrapping = 0;
  plan.widths_mm.resize(t.columns.size());
  for (size_t c = 0; c < t.columns.size(); c++) {
    plan.widths_mm[c] = text.Natural(c, plan.type.size_pt);
    if (t.columns[c].wraps) {
      wrapping++;
    } else {
      fixed += plan.widths_mm[c];
    }
  }
  // The columns that wrap share what the others leave, none wider than its
  // widest text nor narrower than kWrapMinMm (or its text).
  double left = width - fixed;
  for (size_t c = 0; c < t.columns.size() && wrapping > 0; c++) {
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

// The tables of a section on sheets of the orientation that all of them
// fit in the body size, portrait when they can.
void PlanTables(const ReportDocument& doc, const std::vector<ReportTable>& tables,
                SectionPlan* plan) {
  std::vector<TextWidths> text;
  plan->orientation = Orientation::kPortrait;
  for (const ReportTable& t : tables) {
    text.push_back(Measure(doc, t));
    if (Least(t, text.back(), kTableType[0].size_pt) > ContentWidthMm(Orientation::kPortrait)) {
      plan->orientation = Orientation::kLandscape;
    }
  }
  for (size_t i = 0; i < tables.size(); i++) {
    plan->tables.push_back(PlanTable(tables[i], text[i], plan->orientation));
    plan->tables.back().starts_sheet = i > 0 && tables[i].new_page;
  }
}

std::string MarginBox(const char* where, const std::string& content) {
  return std::string("  @") + where + " { content: " + content + "; }\n";
}

std::string MarginBoxes(const MarginTexts& m) {
  return MarginBox("top-left", CssString(m.top_left)) +
         MarginBox("top-center", CssString(m.top_center)) +
         MarginBox("top-right", CssString(m.top_right)) +
         MarginBox("bottom-left", CssString(m.bottom_left)) +
         MarginBox("bottom-right", CssString(kPageWord) + " counter(page) " + CssString(kOfWord) +
                                       " counter(pages)");
}

}  // namespace

PrintPlan PlanPrint(const ReportDocument& doc) {
  PrintPlan plan;
  MarginTexts& m = plan.margins;
  m.top_left = PrintedText(doc.firm);
  if (!doc.ico.empty())
    m.top_left += (m.top_left.empty() ? "IČO " : ", IČO ") + PrintedText(doc.ico);
  m.top_center = PrintedText(doc.title);
  // Without a title of its own the report is headed by its statements'
  // titles; the period is the one they share.
  bool one_period = !doc.sections.empty();
  for (const ReportSection& s : doc.sections) {
    if (doc.title.empty() && !s.title.empty()) {
      m.top_center += (m.top_center.empty() ? "" : ", ") + PrintedText(s.title);
    }
    one_period = one_period && s.period == doc.sections.front().period;
  }
  if (one_period) m.top_right = PrintedText(doc.sections.front().period);
  m.bottom_left = PreparedText(doc);

  const size_t n = doc.sections.size();
  plan.sections.reserve(n);
  const std::string* last = nullptr;  // the kind of sheet of the last table
  auto wishes_sheet = [&](size_t i) { return i == 0 || doc.sections[i].new_page; };
  for (size_t i = 0; i < n; i++) {
    const ReportSection& s = doc.sections[i];
    SectionPlan sp;
    PlanTables(doc, s.tables, &sp);
    // Sheets of its own when it begins them and nothing follows on them.
    const bool own =
        n > 1 && wishes_sheet(i) && (i + 1 < n ? wishes_sheet(i + 1) : true) && !s.title.empty();
    sp.margins = m;
    if (own) {
      sp.page = "s" + std::to_string(i + 1);
      sp.margins.top_center = PrintedText(s.title);
      sp.margins.top_right = PrintedText(s.period);
    } else if (sp.orientation == Orientation::kLandscape) {
      sp.page = "landscape";
    }
    // A statement without tables is not printed.
    if (!s.tables.empty()) {
      sp.starts_sheet = last != nullptr && (s.new_page || sp.page != *last);
    }
    plan.sections.push_back(std::move(sp));
    if (!s.tables.empty()) last = &plan.sections.back().page;
  }
  if (!doc.checks.empty()) {
    std::vector<ReportTable> checks;
    checks.push_back(ChecksTable(doc));
    PlanTables(doc, checks, &plan.checks);
    plan.checks.margins = m;
    if (plan.checks.orientation == Orientation::kLandscape) plan.checks.page = "landscape";
    plan.checks.starts_sheet = last != nullptr && plan.checks.page != *last;
  }
  plan.title_page = !plan.sections.empty() ? plan.sections[0].page : plan.checks.page;
  return plan;
}

std::string PreparedText(const ReportDocument& doc) {
  if (!doc.prepared.empty()) return "sestaveno " + PrintedText(doc.prepared);
  const LocalTime now = GetEnv()->Now();
  return "sestaveno " + std::to_string(now.day) + ". " + std::to_string(now.month) + ". " +
         std::to_string(now.year);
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

std::string FirmLine(const ReportDocument& doc) {
  std::string line = PrintedText(doc.firm);
  if (!doc.ico.empty()) line += (line.empty() ? "IČO " : ", IČO ") + PrintedText(doc.ico);
  return line;
}

std::string PeriodLine(const ReportSection& s) {
  std::string line = PrintedText(s.period);
  if (!s.units.empty()) line += (line.empty() ? "v " : ", v ") + PrintedText(s.units);
  return line;
}

int TextIndentPx(const ReportRow& row) {
  if (row.kind == RowKind::kHeading) return kCellPadHPx;
  switch (row.level) {
    case RowLevel::kItem: return kItemIndentPx;
    case RowLevel::kSubItem: return kSubItemIndentPx;
    default: return kCellPadHPx;
  }
}

bool BoldRow(const ReportRow& row) {
  return row.kind != RowKind::kPlain || row.level == RowLevel::kHeading;
}

std::string TableStyle(const TablePlan& plan) {
  double width = 0;
  for (double w : plan.widths_mm) width += w;
  return "width: " + Mm(width) + "; " + Font(plan.type);
}

std::string ColumnStyle(const TablePlan& plan, size_t column) {
  return "width: " + Mm(plan.widths_mm[column]);
}

std::string SectionClasses(const SectionPlan& plan) {
  std::string classes = plan.starts_sheet ? "new-page" : "";
  if (!plan.page.empty()) classes += (classes.empty() ? "sheets-" : " sheets-") + plan.page;
  return classes;
}

std::string TitleClasses(const PrintPlan& plan) {
  return plan.title_page.empty() ? "" : "sheets-" + plan.title_page;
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

std::string PrintCss(const ReportDocument& doc, const PrintPlan& plan) {
  (void)doc;
  const std::string family = std::string("\"") + kFontFamily + "\", sans-serif";
  std::string css;
  css += "@page {\n  size: A4 portrait;\n  margin: " + Mm(kMarginTopMm) + " " + Mm(kMarginSideMm) +
         " " + Mm(kMarginBottomMm) + ";\n";
  css += "  font-family: " + family + "; " + Font(kMarginType) + ";\n";
  css += MarginBoxes(plan.margins) + "}\n";
  css += "@page landscape { size: A4 landscape; }\n.sheets-landscape { page: landscape; }\n";
  for (const SectionPlan& s : plan.sections) {
    if (s.page.empty() || s.page == "landscape") continue;
    css += "@page " + s.page + " {\n  size: A4 " +
           (s.orientation == Orientation::kLandscape ? "landscape" : "portrait") + ";\n" +
           MarginBoxes(s.margins) + "}\n.sheets-" + s.page + " { page: " + s.page + "; }\n";
  }
  css += "section.new-page { break-before: page; }\n";
  css += "body { font-family: " + family + "; " + Font(kTableType[0]) + "; }\n";
  css += "h1 { " + Font(kTitleType) + "; margin: 0 0 " + Px(kTitleAfterPx) + "; }\n";
  css += "header.statement-head { margin: 0 0 " + Px(kSectionHeadAfterPx) +
         "; break-after: avoid; }\n";
  css += "header.statement-head p, header.statement-head h1 { margin: 0; }\n";
  css += "p.firm { " + Font(kFirmType) + "; }\n";
  css += "header.statement-head h1 { " + Font(kSectionType) + "; }\n";
  css += "p.period { " + Font(kPeriodType) + "; }\n";
  css += "h2 { " + Font(kHeadingType) + "; margin: 0 0 " + Px(kHeadingAfterPx) +
         "; break-after: avoid; }\n";
  css += "section { margin: 0 0 " + Px(kTableAfterPx) + "; }\n";
  // Borders apart, none shared: each row is as high as its own padding,
  // lines and rule, in whole pixels.
  css += "table { border-collapse: separate; border-spacing: 0; table-layout: fixed; }\n";
  css += "th, td { padding: " + Px(kCellPadVPx) + " " + Px(kCellPadHPx) +
         "; vertical-align: top; text-align: left; overflow-wrap: anywhere;\n"
         "  border-bottom: " +
         Px(kRulePx) + " solid #bbb; border-top: 0; }\n";
  css += "th { font-weight: bold; border-bottom: " + Px(kStrongRulePx) + " solid #000; }\n";
  css += "tr { break-inside: avoid; }\nthead { display: table-header-group; }\n";
  css +=
      ".number { text-align: right; white-space: nowrap; overflow-wrap: normal;\n"
      "  font-variant-numeric: tabular-nums; }\n";
  css += ".wraps { width: auto; }\n";
  css += "tr.heading td { font-weight: bold; }\n";
  css += "tr.item td.wraps { padding-left: " + Px(kItemIndentPx) + "; }\n";
  css += "tr.subitem td.wraps { padding-left: " + Px(kSubItemIndentPx) + "; }\n";
  css += "tr.total td { font-weight: bold; border-top: " + Px(kStrongRulePx) + " solid #000; }\n";
  css += "p.empty { margin: 0; padding: " + Px(kCellPadVPx) + " 0; font-style: italic; " +
         Font(kTableType[0]) + "; }\n";
  css += "div.signatures { margin: " + Px(kSignaturesBeforePx) + " 0 0; break-inside: avoid; }\n";
  double signatures = 0;
  for (double w : kSignatureColumnsMm) signatures += w;
  css += "div.signatures table { table-layout: fixed; width: " + Mm(signatures) + "; }\n";
  css += "div.signatures th, div.signatures td { padding: " + Px(kSignaturePadPx) +
         " 0 0 0; border: 0; border-bottom: " + Px(kRulePx) + " solid transparent; }\n";
  for (int c = 0; c < 4; c++) {
    css += "div.signatures :is(th, td):nth-child(" + std::to_string(c + 1) +
           ") { width: " + Mm(kSignatureColumnsMm[c]) + "; }\n";
  }
  css +=
      "div.signatures td.line { min-width: 0; border-bottom: " + Px(kRulePx) + " solid #000; }\n";
  css += "@media print { p.source { display: none; } }\n";
  return css;
}

}  // namespace print
}  // namespace pv
