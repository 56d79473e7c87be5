#include "tools/report/report_layout.h"

#include <algorithm>
#include <limits>

#include "support/kamenicky.h"
#include "tools/common/csv.h"
#include "tools/common/rda_text.h"
#include "tools/report/print_rules.h"

namespace pv {

namespace {

constexpr char kThinSpace[] = "\xE2\x80\x89";  // U+2009
constexpr uint64_t kMaxAmount = static_cast<uint64_t>(std::numeric_limits<int64_t>::max());

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// *v = *v * 10 + digit, false when that passes kMaxAmount.
bool PushDigit(uint64_t* v, char digit) {
  const uint64_t d = static_cast<uint64_t>(digit - '0');
  if (*v > (kMaxAmount - d) / 10) return false;
  *v = *v * 10 + d;
  return true;
}

// A text as one line of a terminal: line ends, tabs and other control
// characters become blanks.
std::string OneLine(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (static_cast<uint8_t>(c) < 0x20 || c == 0x7F) c = ' ';
  }
  return out;
}

void AppendPadded(std::string_view text, size_t width, bool right, std::string* line) {
  const size_t w = DisplayWidth(text);
  const size_t pad = width > w ? width - w : 0;
  if (right) line->append(pad, ' ');
  line->append(text);
  if (!right) line->append(pad, ' ');
}

void TrimRight(std::string* s) {
  while (!s->empty() && s->back() == ' ') s->pop_back();
}

std::string HtmlEscaped(std::string_view text) {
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
// off. Whatever a printed sheet shows comes from the print rules
// (print::PrintCss), which the PDF is drawn by too.
constexpr char kScreenCss[] = R"css(
* { box-sizing: border-box; }
html { -webkit-print-color-adjust: exact; print-color-adjust: exact; }
body { margin: 0; color: #000; background: #fff; }
@media screen { body { max-width: 180mm; margin: 6mm auto; padding: 0 4mm; } }
h1, h2, p.source { overflow-wrap: anywhere; }
p.source { margin: 0 0 2mm; color: #444; font-size: 8pt; }
div.scroll { max-width: 100%; overflow-x: auto; }
@media print { div.scroll { overflow: visible; } }
)css";

}  // namespace

bool ParseAmount(std::string_view text, int decimals, int64_t* value, std::string* why) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  if (text.empty()) {
    *value = 0;
    return true;
  }
  size_t i = 0;
  const bool negative = text[0] == '-';
  if (text[0] == '-' || text[0] == '+') i++;
  uint64_t v = 0;
  int digits = 0;
  for (; i < text.size() && IsDigit(text[i]); i++, digits++) {
    if (!PushDigit(&v, text[i])) {
      *why = "je příliš velké";
      return false;
    }
  }
  int places = 0;
  if (i < text.size() && text[i] == '.') {
    for (i++; i < text.size() && IsDigit(text[i]); i++, digits++) {
      if (places == decimals) {
        if (text[i] != '0') {
          *why = "má víc desetinných míst než " + std::to_string(decimals);
          return false;
        }
        continue;
      }
      places++;
      if (!PushDigit(&v, text[i])) {
        *why = "je příliš velké";
        return false;
      }
    }
  }
  if (i != text.size() || digits == 0) {
    *why = "není číslo";
    return false;
  }
  for (; places < decimals; places++) {
    if (!PushDigit(&v, '0')) {
      *why = "je příliš velké";
      return false;
    }
  }
  *value = negative ? -static_cast<int64_t>(v) : static_cast<int64_t>(v);
  return true;
}

std::string AmountText(int64_t value, int decimals, NumberStyle style) {
  const bool negative = value < 0;
  uint64_t magnitude = negative ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
  std::string digits = std::to_string(magnitude);
  if (decimals > 0 && digits.size() <= static_cast<size_t>(decimals)) {
    digits.insert(0, static_cast<size_t>(decimals) + 1 - digits.size(), '0');
  }
  const size_t whole = digits.size() - static_cast<size_t>(std::max(decimals, 0));
  std::string out = negative ? "-" : "";
  for (size_t i = 0; i < whole; i++) {
    if (style == NumberStyle::kCzech && i > 0 && (whole - i) % 3 == 0) out += kThinSpace;
    out.push_back(digits[i]);
  }
  if (decimals > 0) {
    out.push_back(style == NumberStyle::kCzech ? ',' : '.');
    out.append(digits, whole, std::string::npos);
  }
  return out;
}

std::string ValidUtf8(std::string_view text) {
  std::string out;
  size_t i = 0;
  while (i < text.size()) {
    const size_t start = i;
    uint32_t code_point = 0;
    if (DecodeUtf8(text, &i, &code_point)) {
      out.append(text, start, i - start);
    } else {
      out += "\xEF\xBF\xBD";  // U+FFFD
    }
  }
  return out;
}

bool ParseReportFormat(std::string_view name, ReportFormat* format) {
  if (name == "text") {
    *format = ReportFormat::kText;
  } else if (name == "csv") {
    *format = ReportFormat::kCsv;
  } else if (name == "json") {
    *format = ReportFormat::kJson;
  } else if (name == "html") {
    *format = ReportFormat::kHtml;
  } else if (name == "xlsx") {
    *format = ReportFormat::kXlsx;
  } else if (name == "pdf") {
    *format = ReportFormat::kPdf;
  } else {
    return false;
  }
  return true;
}

std::string RenderText(const ReportDocument& doc) {
  std::string out;
  if (!doc.title.empty()) out += OneLine(doc.title) + "\n";
  std::vector<size_t> width;
  std::string line;
  for (const ReportTable& t : doc.tables) {
    if (!out.empty()) out += "\n";
    out += OneLine(t.heading);
    if (!t.source.empty()) out += " (" + OneLine(t.source) + ")";
    out += "\n";
    if (t.rows.empty()) {
      out += "  " + OneLine(t.empty) + "\n";
      continue;
    }
    width.assign(t.columns.size(), 0);
    for (size_t c = 0; c < t.columns.size(); c++) width[c] = DisplayWidth(t.columns[c].heading);
    for (const ReportRow& r : t.rows) {
      for (size_t c = 0; c < t.columns.size() && c < r.cells.size(); c++) {
        width[c] = std::max(width[c], DisplayWidth(r.cells[c]));
      }
    }
    auto add_line = [&](auto&& cell_text) {
      line.clear();
      for (size_t c = 0; c < t.columns.size(); c++) {
        if (c > 0) line += "  ";
        AppendPadded(cell_text(c), width[c], t.columns[c].number, &line);
      }
      TrimRight(&line);
      out += line + "\n";
    };
    add_line([&](size_t c) { return OneLine(t.columns[c].heading); });
    add_line([&](size_t c) { return std::string(width[c], '-'); });
    for (const ReportRow& r : t.rows) {
      if (r.total) add_line([&](size_t c) { return std::string(width[c], '-'); });
      add_line([&](size_t c) { return c < r.cells.size() ? OneLine(r.cells[c]) : std::string(); });
    }
  }
  return out;
}

std::string RenderHtml(const ReportDocument& doc) {
  const std::vector<print::TablePlan> plans = print::PlanTables(doc);
  std::string out =
      "<!DOCTYPE html>\n<html lang=\"cs\">\n<head>\n<meta charset=\"utf-8\">\n"
      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n<title>";
  out += HtmlEscaped(doc.title);
  out += "</title>\n<style>\n";
  out += print::PrintCss(doc);
  out += kScreenCss;
  out += "</style>\n</head>\n<body>\n";
  if (!doc.title.empty()) out += "<h1>" + HtmlEscaped(doc.title) + "</h1>\n";
  for (size_t i = 0; i < doc.tables.size(); i++) {
    const ReportTable& t = doc.tables[i];
    const print::TablePlan& plan = plans[i];
    // The sheets as the print rules plan them, the PDF's sheets.
    const char* sheet = plan.orientation == print::Orientation::kLandscape
                            ? (plan.starts_sheet ? "new-page landscape" : "landscape")
                            : (plan.starts_sheet ? "new-page" : nullptr);
    out += sheet != nullptr ? std::string("<section class=\"") + sheet + "\">\n" : "<section>\n";
    out += "<h2>" + HtmlEscaped(t.heading) + "</h2>\n";
    if (!t.source.empty()) out += "<p class=\"source\">" + HtmlEscaped(t.source) + "</p>\n";
    if (t.rows.empty()) {
      out += "<p class=\"empty\">" + HtmlEscaped(t.empty) + "</p>\n</section>\n";
      continue;
    }
    out += "<div class=\"scroll\"><table style=\"" + print::TableStyle(plan) + "\">\n<colgroup>";
    for (size_t c = 0; c < t.columns.size(); c++) {
      out += "<col style=\"" + print::ColumnStyle(plan, c) + "\">";
    }
    out += "</colgroup>\n<thead><tr>";
    auto cell_class = [](const ReportColumn& c) {
      return c.number ? " class=\"number\"" : c.wraps ? " class=\"wraps\"" : "";
    };
    for (const ReportColumn& c : t.columns) {
      out += std::string("<th") + cell_class(c) + ">" + HtmlEscaped(c.heading) + "</th>";
    }
    out += "</tr></thead>\n<tbody>\n";
    for (const ReportRow& r : t.rows) {
      out += r.total ? "<tr class=\"total\">" : "<tr>";
      for (size_t c = 0; c < t.columns.size(); c++) {
        out += std::string("<td") + cell_class(t.columns[c]) + ">";
        if (c < r.cells.size()) out += HtmlEscaped(r.cells[c]);
        out += "</td>";
      }
      out += "</tr>\n";
    }
    out += "</tbody>\n</table></div>\n</section>\n";
  }
  out += "</body>\n</html>\n";
  return out;
}

std::string RenderCsv(const FlatTable& table) {
  std::string out;
  AppendCsvRecord(table.columns, &out);
  std::vector<std::string> fields;
  for (const std::vector<FlatValue>& row : table.rows) {
    fields.clear();
    for (const FlatValue& v : row) fields.push_back(v.kind == FlatValue::kNone ? "" : v.text);
    AppendCsvRecord(fields, &out);
  }
  return out;
}

std::string RenderJson(const FlatTable& table) {
  std::vector<std::string> keys;
  for (const std::string& c : table.columns) keys.push_back(JsonString(c) + ": ");
  std::string out = "[";
  bool first = true;
  for (const std::vector<FlatValue>& row : table.rows) {
    out += first ? "\n  {" : ",\n  {";
    first = false;
    for (size_t c = 0; c < row.size() && c < keys.size(); c++) {
      if (c > 0) out += ", ";
      out += keys[c];
      switch (row[c].kind) {
        case FlatValue::kText: out += JsonString(row[c].text); break;
        case FlatValue::kNumber: out += row[c].text; break;
        case FlatValue::kNone: out += "null"; break;
      }
    }
    out += "}";
  }
  out += first ? "]\n" : "\n]\n";
  return out;
}

}  // namespace pv
