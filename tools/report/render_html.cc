/*
 * Writes a report as one HTML page whose printed sheets follow the same plan as the PDF. The plan
 * is made once, when the writer is constructed, and then feeds the print CSS, the classes of the
 * sections and the widths of the columns. Document writes the head, then goes through the flow of
 * tables, giving each its own <section> with the statement's head before its first table and the
 * signatures after its last. Output goes to the sink piece by piece, with LineDone at points where
 * the text may be passed on.
 */
#include "tools/report/render_html.h"

#include "tools/report/print_rules.h"

namespace pv {

namespace {

// Works byte by byte, which leaves UTF-8 intact: the bytes of a letter such as "ř" are 0x80 or
// above, and the cast to unsigned keeps them from passing for control characters where char is
// signed.
std::string Escaped(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default:
        // Control characters have no place in an HTML text.
        out.push_back(static_cast<uint8_t>(c) < 0x20 || c == 0x7F ? ' ' : c);
    }
  }
  return out;
}

// The page's styles on a screen: the body as wide as an A4 sheet less its
// margins, a table wider than the window scrolled sideways instead of cut
// off. Whatever a printed sheet shows of the tables comes from the print
// rules (print::PrintCss), which the PDF is drawn by too; below are the
// parts of statements: their head, the levels of rows, the signatures.
constexpr char kScreenCss[] = R"css(
* { box-sizing: border-box; }
html { -webkit-print-color-adjust: exact; print-color-adjust: exact; }
body { margin: 0; color: #000; background: #fff; }
@media screen { body { max-width: 180mm; margin: 6mm auto; padding: 0 4mm; } }
h1, h2, p.source { overflow-wrap: anywhere; }
p.source { margin: 0 0 2mm; color: #444; font-size: 8pt; }
div.scroll { max-width: 100%; overflow-x: auto; }
@media print { div.scroll { overflow: visible; } }
header.statement-head { margin: 0 0 4mm; break-after: avoid; }
header.statement-head p { margin: 0.5mm 0; }
p.firm { font-size: 9pt; }
p.period { font-size: 11pt; }
tr.heading td { font-weight: bold; }
tr.item td.wraps { padding-left: 5mm; }
tr.subitem td.wraps { padding-left: 9mm; }
div.signatures { margin: 8mm 0 0; break-inside: avoid; }
div.signatures table { width: auto; }
div.signatures th, div.signatures td { border: none; padding: 2mm 3mm 2mm 0; }
div.signatures td.line { min-width: 60mm; border-bottom: 1px solid #000; }
)css";

// Keeps references to the document and the sink, so both must outlive it.
class HtmlWriter {
 public:
  HtmlWriter(const ReportDocument& doc, ReportSink* sink)
      : doc_(doc), sink_(*sink), plan_(print::PlanPrint(doc)) {}
  void Document();

 private:
  std::string& out() { return sink_.out(); }
  void Head(const ReportSection& s);
  void Table(const ReportTable& t, const print::TablePlan& plan);
  void Rows(const ReportTable& t);
  void Signatures();

  const ReportDocument& doc_;
  ReportSink& sink_;
  const print::PrintPlan plan_;  // the sheets, as the PDF has them
};

// The result begins with a blank so that it can follow the tag name directly. A number column
// never gets "wraps", even if both flags are set.
const char* CellClass(const ReportColumn& c) {
  return c.number ? " class=\"number\"" : c.wraps ? " class=\"wraps\"" : "";
}

// The kind is tested before the level: a total keeps its level's class beside "total", so that it
// is both bold and indented, while a heading row drops its level.
const char* RowClass(const ReportRow& r) {
  if (r.kind == RowKind::kTotal) {
    switch (r.level) {
      case RowLevel::kItem: return " class=\"total item\"";
      case RowLevel::kSubItem: return " class=\"total subitem\"";
      default: return " class=\"total\"";
    }
  }
  if (r.kind == RowKind::kHeading) return " class=\"heading\"";
  switch (r.level) {
    case RowLevel::kHeading: return " class=\"heading\"";
    case RowLevel::kItem: return " class=\"item\"";
    case RowLevel::kSubItem: return " class=\"subitem\"";
    default: return "";
  }
}

void HtmlWriter::Document() {
  out() +=
      "<!DOCTYPE html>\n<html lang=\"cs\">\n<head>\n<meta charset=\"utf-8\">\n"
      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n<title>";
  out() += Escaped(doc_.title.empty() ? doc_.firm : doc_.title);
  out() += "</title>\n<style>\n";
  out() += kScreenCss;
  out() += print::PrintCss(doc_, plan_);  // last: what a sheet shows
  out() += "</style>\n</head>\n<body>\n";
  if (!doc_.title.empty()) {
    // On the sheets of the first statement, as in the PDF.
    const std::string classes = print::TitleClasses(plan_);
    out() += (classes.empty() ? "<h1>" : "<h1 class=\"" + classes + "\">") + Escaped(doc_.title) +
             "</h1>\n";
  }
  // Declared before the flow and so destroyed after it, which keeps pointers into it valid
  // throughout the loop.
  ReportTable checks;
  const std::vector<FlowTable> flow = FlowTables(doc_, &checks);
  for (size_t i = 0; i < flow.size(); i++) {
    // The sheets as the print rules plan them, the PDF's sheets: the
    // statement's kind of sheet on each of its tables, the break before
    // the first where the statement begins a sheet.
    const ReportSection* s = flow[i].section;
    // The index comes from the pointer's distance to the start of the vector, so the flow must
    // point into doc_.sections itself and not into a copy. An entry without a section belongs to
    // the checks.
    const print::SectionPlan& sp =
        s != nullptr ? plan_.sections[static_cast<size_t>(s - doc_.sections.data())] : plan_.checks;
    const size_t n = s != nullptr ? static_cast<size_t>(flow[i].table - s->tables.data()) : 0;
    const print::TablePlan& plan = sp.tables[n];
    // A copy, because the break is decided for each table: if a statement starts a sheet and its
    // third table asks for one too, the first and third sections carry the break and the second
    // does not.
    print::SectionPlan sheets = sp;
    sheets.starts_sheet = n == 0 ? sp.starts_sheet : plan.starts_sheet;
    const std::string classes = print::SectionClasses(sheets);
    out() += classes.empty() ? "<section>\n" : "<section class=\"" + classes + "\">\n";
    // The section is dereferenced here and for the signatures without a test, so entries of the
    // checks must have both flags unset.
    if (flow[i].opens_section) Head(*flow[i].section);
    Table(*flow[i].table, plan);
    if (flow[i].closes_section && flow[i].section->signed_here && doc_.signatures.given) {
      Signatures();
    }
    out() += "</section>\n";
    sink_.LineDone();
  }
  out() += "</body>\n</html>\n";
  sink_.LineDone();
}

void HtmlWriter::Head(const ReportSection& s) {
  out() += "<header class=\"statement-head\">\n";
  if (!doc_.firm.empty() || !doc_.ico.empty() || !doc_.seat.empty()) {
    // Each separator depends on whether anything precedes it: firm, IČO and seat give "firm, IČO
    // 27082440" with the seat on a new line, while a missing firm leaves no leading comma. The
    // parts are escaped one by one so that the tags between them survive.
    std::string firm;
    if (!doc_.firm.empty()) firm += "<strong>" + Escaped(doc_.firm) + "</strong>";
    if (!doc_.ico.empty())
      firm += (firm.empty() ? "" : ", ") + std::string("IČO ") + Escaped(doc_.ico);
    if (!doc_.seat.empty()) firm += (firm.empty() ? "" : "<br>") + Escaped(doc_.seat);
    out() += "<p class=\"firm\">" + firm + "</p>\n";
  }
  if (!s.title.empty()) out() += "<h1>" + Escaped(s.title) + "</h1>\n";
  // "k 31. 3. 2026" with units "Kč" becomes "k 31. 3. 2026, v Kč"; units alone give "v Kč".
  std::string period = Escaped(s.period);
  if (!s.units.empty()) period += (period.empty() ? "v " : ", v ") + Escaped(s.units);
  if (!period.empty()) out() += "<p class=\"period\">" + period + "</p>\n";
  out() += "</header>\n";
}

void HtmlWriter::Table(const ReportTable& t, const print::TablePlan& plan) {
  if (!t.heading.empty()) out() += "<h2>" + Escaped(t.heading) + "</h2>\n";
  if (!t.source.empty()) out() += "<p class=\"source\">" + Escaped(t.source) + "</p>\n";
  // A table without rows shows its replacement text and gets no column headings.
  if (t.row_count() == 0) {
    out() += "<p class=\"empty\">" + Escaped(t.empty) + "</p>\n";
    return;
  }
  out() += "<div class=\"scroll\"><table style=\"" + print::TableStyle(plan) + "\">\n<colgroup>";
  // The plan holds one width per column, in the order of t.columns.
  for (size_t c = 0; c < t.columns.size(); c++) {
    out() += "<col style=\"" + print::ColumnStyle(plan, c) + "\">";
  }
  out() += "</colgroup>\n";
  Rows(t);
  out() += "</table></div>\n";
}

void HtmlWriter::Rows(const ReportTable& t) {
  out() += "<thead><tr>";
  for (const ReportColumn& c : t.columns) {
    out() += std::string("<th") + CellClass(c) + ">" + Escaped(c.heading) + "</th>";
  }
  out() += "</tr></thead>\n<tbody>\n";
  const uint32_t n = static_cast<uint32_t>(t.columns.size());
  CellTextBuffer buffer;
  for (size_t r = 0; r < t.row_count(); r++) {
    out() += "<tr";
    out() += RowClass(t.row(r));
    out() += ">";
    uint32_t next = 0;  // the first column not written yet
    // Fills the columns from next up to, but not including, until with one empty cell: from 1 to 4
    // it spans three columns, from 1 to 2 it is a plain cell, and with nothing to fill it writes
    // none.
    auto gap = [&](uint32_t until) {
      if (until > next + 1) {
        out() += "<td colspan=\"" + std::to_string(until - next) + "\"></td>";
      } else if (until == next + 1) {
        out() += "<td></td>";
      }
      next = until;
    };
    for (const ReportCell& cell : t.cells(r)) {
      // Cells must come in ascending column order. One beyond the last column, or at a column
      // already passed, such as a second cell for the same one, is dropped, since writing it would
      // shift the rest of the row.
      if (cell.column >= n || cell.column < next) continue;
      gap(cell.column);
      out() += "<td";
      out() += CellClass(t.columns[cell.column]);
      out() += ">";
      if (cell.kind == CellKind::kText) {
        out() += Escaped(t.text(cell));
      } else {
        out() += doc_.CellView(t, cell, &buffer);
      }
      out() += "</td>";
      next = cell.column + 1;
    }
    // Pads the row to its full width; a row without cells becomes a single empty cell across the
    // table.
    gap(n);
    out() += "</tr>\n";
    // Once per row, so that a long table need not be held whole in the sink.
    sink_.LineDone();
  }
  out() += "</tbody>\n";
}

void HtmlWriter::Signatures() {
  const ReportSignatures& s = doc_.signatures;
  out() += "<div class=\"signatures\"><table>\n";
  // With sign set, the row gets "podpis" and a ruled cell to sign on. The role is fixed text and
  // goes in as it is; the name comes from the document and is escaped. An empty name still gets
  // its row.
  auto line = [&](const char* role, const std::string& name, bool sign) {
    out() += std::string("<tr><th>") + role + "</th><td>" + Escaped(name) + "</td>";
    out() += sign ? "<th>podpis</th><td class=\"line\"></td></tr>\n" : "</tr>\n";
  };
  line("Sestavil(a)", s.prepared_by, true);
  line("Schválil(a)", s.approved_by, true);
  // Without a date, a ruled cell is left to fill in by hand.
  if (s.date.empty()) {
    out() += "<tr><th>Dne</th><td class=\"line\"></td></tr>\n";
  } else {
    line("Dne", s.date, false);
  }
  out() += "</table></div>\n";
}

}  // namespace

// Leaves calling Finish on the sink to the caller.
void RenderHtml(const ReportDocument& doc, ReportSink* sink) { HtmlWriter(doc, sink).Document(); }

std::string RenderHtml(const ReportDocument& doc) {
  std::string out;
  ReportSink sink(&out);
  RenderHtml(doc, &sink);
  return out;
}

}  // namespace pv
