/*
 * Writes a report as lines of plain UTF-8 text into a sink. TextWriter walks the document from
 * title and firm through the sections to the checks, and sends a section's table to a grid or,
 * when it has too many columns, to a cell-by-cell list. A grid is measured in full before its
 * first line is written, since one wide cell shifts the columns after it. Widths are counted in
 * characters but strings are cut in bytes, and the helpers at the top convert between the two. All
 * output goes through Line, which lets Blank know whether anything precedes it.
 */
#include "tools/report/render_text.h"

#include <algorithm>

namespace pv {

namespace {

constexpr size_t kWrapWidth = 60;
constexpr size_t kWrapLines = 3;
constexpr size_t kMaxGridColumns = 32;
constexpr char kEllipsis[] = "\xE2\x80\xA6";  // U+2026

// Bytes of the form 10xxxxxx continue a character. In ř (C5 99) the second byte gives 0x99 & 0xC0
// = 0x80, so only C5 counts.
bool IsContinuation(char c) { return (static_cast<uint8_t>(c) & 0xC0) == 0x80; }

// The characters (columns) of a UTF-8 text.
size_t Width(std::string_view s) {
  size_t n = 0;
  // Counts the bytes that begin a character: "řádek" has 7 bytes and width 5.
  for (char c : s) n += !IsContinuation(c);
  return n;
}

// A text as one line of a terminal: line ends, tabs and other control
// characters become blanks.
std::string OneLine(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    // Bytes of multi-byte characters are 0x80 or more; without the cast a signed char would make
    // them negative and blank them. One byte replaces one byte, so the width stays the same.
    if (static_cast<uint8_t>(c) < 0x20 || c == 0x7F) c = ' ';
  }
  return out;
}

// The byte length of the first `chars` characters of s.
size_t Prefix(std::string_view s, size_t chars) {
  size_t i = 0;
  for (size_t n = 0; i < s.size(); i++) {
    // Stops at the first byte of the character after the last one wanted, so continuation bytes
    // stay with their character: for "řá" and 1 the result is 2. A shorter text gives its whole
    // size.
    if (!IsContinuation(s[i]) && n++ == chars) break;
  }
  return i;
}

// The text in lines of at most `width` characters, broken at blanks where
// a line has one; at most kWrapLines lines, the last cut with "…" when
// more is left. Reads no further than the lines it gives.
std::vector<std::string> Wrap(std::string_view text, size_t width) {
  // An empty or all-blank text gives no lines, so callers must not assume a first one.
  std::vector<std::string> lines;
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty()) {
    size_t end = Prefix(text, width);
    if (end < text.size()) {
      // Looks one byte past the limit, so that a word ending exactly at the width still fits. Only
      // real blanks are break points; a tab becomes a blank later, in OneLine.
      const size_t blank = text.substr(0, end + 1).find_last_of(' ');
      // A word longer than the width has no blank to break at and is cut at the limit. The end
      // never becomes 0, so each round takes something from the text.
      if (blank != std::string_view::npos && blank > 0) end = blank;
    }
    std::string line = OneLine(text.substr(0, end));
    while (!line.empty() && line.back() == ' ') line.pop_back();
    text.remove_prefix(end);
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    if (lines.size() + 1 == kWrapLines && !text.empty()) {
      // Makes room for the ellipsis, so the last line is at most `width` characters with it.
      // Emptying the text ends the loop.
      line.resize(Prefix(line, width - 1));
      line += kEllipsis;
      text = {};
    }
    lines.push_back(std::move(line));
  }
  return lines;
}

size_t Indent(RowLevel level) {
  switch (level) {
    case RowLevel::kItem: return 2;
    case RowLevel::kSubItem: return 4;
    default: return 0;
  }
}

// Pads by characters, not bytes. A text wider than the column is appended whole, never cut.
void AppendPadded(std::string_view text, size_t width, bool right, std::string* line) {
  const size_t w = Width(text);
  const size_t pad = width > w ? width - w : 0;
  if (right) line->append(pad, ' ');
  line->append(text);
  if (!right) line->append(pad, ' ');
}

void TrimRight(std::string* s) {
  while (!s->empty() && s->back() == ' ') s->pop_back();
}

// Keeps references to the document and the sink, so both must outlive the writer.
class TextWriter {
 public:
  TextWriter(const ReportDocument& doc, ReportSink* sink) : doc_(doc), sink_(*sink) {}

  void Document();

 private:
  void Line(std::string_view text) {
    sink_.out() += text;
    sink_.out() += '\n';
    sink_.LineDone();
    any_ = true;
  }
  // A blank line between parts, none before the first.
  void Blank() {
    if (any_) Line("");
  }
  void Table(const ReportTable& t);
  void Grid(const ReportTable& t);
  void List(const ReportTable& t);
  void Signatures();

  const ReportDocument& doc_;
  ReportSink& sink_;
  bool any_ = false;  // whether a line has been written
};

void TextWriter::Document() {
  if (!doc_.title.empty()) Line(OneLine(doc_.title));
  std::string firm = doc_.firm;
  // The separator depends on whether something stands before it, so a report without a firm's name
  // starts its line with "IČO" and not with a comma.
  if (!doc_.ico.empty()) firm += (firm.empty() ? "IČO " : ", IČO ") + doc_.ico;
  if (!doc_.seat.empty()) firm += (firm.empty() ? "" : ", ") + doc_.seat;
  if (!firm.empty()) Line(OneLine(firm));
  for (const ReportSection& s : doc_.sections) {
    std::string head = s.title;
    if (!s.period.empty()) head += (head.empty() ? "" : " ") + s.period;
    if (!s.units.empty()) head += (head.empty() ? "v " : ", v ") + s.units;
    if (!head.empty()) {
      Blank();
      Line(OneLine(head));
    }
    for (const ReportTable& t : s.tables) Table(t);
    if (s.signed_here && doc_.signatures.given) Signatures();
  }
  if (!doc_.checks.empty()) {
    Blank();
    Line("Kontroly");
    ReportTable checks = ChecksTable(doc_);
    checks.heading.clear();
    // Goes straight to Grid because the heading line is already written; Table would put a blank
    // line between the two.
    Grid(checks);
  }
}

void TextWriter::Table(const ReportTable& t) {
  Blank();
  std::string head = OneLine(t.heading);
  if (!t.source.empty()) head += (head.empty() ? "(" : " (") + OneLine(t.source) + ")";
  if (!head.empty()) Line(head);
  // Without rows not even the column headings are shown, only the table's text for this case.
  if (t.row_count() == 0) {
    Line("  " + OneLine(t.empty));
    return;
  }
  if (t.columns.size() > kMaxGridColumns) {
    List(t);
  } else {
    Grid(t);
  }
}

// Works in two passes over the rows: the first finds each column's width from its heading and
// cells, the second writes the lines with those widths.
void TextWriter::Grid(const ReportTable& t) {
  const size_t n = t.columns.size();
  std::vector<size_t> width(n, 0);
  for (size_t c = 0; c < n; c++) width[c] = Width(t.columns[c].heading);
  CellTextBuffer buffer;
  for (size_t r = 0; r < t.row_count(); r++) {
    const size_t indent = Indent(t.row(r).level);
    for (const ReportCell& cell : t.cells(r)) {
      if (cell.column >= n) continue;
      size_t w;
      if (cell.kind == CellKind::kText) {
        w = Width(t.text(cell));
        // The indent counts towards the 60 characters, as it does when the text is wrapped below.
        // Texts in columns that do not wrap have no such cap.
        if (t.columns[cell.column].wraps) w = std::min(w + indent, kWrapWidth);
      } else {
        w = Width(doc_.CellView(t, cell, &buffer));
      }
      width[cell.column] = std::max(width[cell.column], w);
    }
  }
  std::string line;
  // Leaves the line empty for the next user, which the loops below rely on as they only append.
  auto emit = [&] {
    TrimRight(&line);
    Line(line);
    line.clear();
  };
  for (size_t c = 0; c < n; c++) {
    if (c > 0) line += "  ";
    AppendPadded(OneLine(t.columns[c].heading), width[c], t.columns[c].number, &line);
  }
  emit();
  auto rule = [&] {
    for (size_t c = 0; c < n; c++) {
      if (c > 0) line += "  ";
      line.append(width[c], '-');
    }
    emit();
  };
  rule();
  std::vector<std::string> wrapped;
  size_t wrapped_column = n;
  for (size_t r = 0; r < t.row_count(); r++) {
    // A rule above a total, but the rule under the headings serves the first row.
    if (t.row(r).kind == RowKind::kTotal && r > 0) rule();
    const std::string indent(Indent(t.row(r).level), ' ');
    const std::span<const ReportCell> cells = t.cells(r);
    size_t k = 0;
    wrapped.clear();
    for (size_t c = 0; c < n; c++) {
      if (c > 0) line += "  ";
      while (k < cells.size() && cells[k].column < c) k++;
      if (k == cells.size() || cells[k].column != c) {
        line.append(width[c], ' ');
        continue;
      }
      const ReportCell& cell = cells[k];
      if (cell.kind == CellKind::kText && t.columns[c].wraps) {
        // Narrows the text by its indent: at indent 4 it wraps at 56, and 4 + 56 is again 60.
        wrapped = Wrap(t.text(cell), kWrapWidth - std::min(indent.size(), kWrapWidth / 2));
        wrapped_column = c;
        AppendPadded(wrapped.empty() ? "" : indent + wrapped[0], width[c], false, &line);
      } else if (cell.kind == CellKind::kText) {
        AppendPadded(OneLine(t.text(cell)), width[c], t.columns[c].number, &line);
      } else {
        AppendPadded(doc_.CellView(t, cell, &buffer), width[c], t.columns[c].number, &line);
      }
    }
    emit();
    // The caption's further lines, under it.
    for (size_t i = 1; i < wrapped.size(); i++) {
      // Skips the columns left of the caption, each with its gap of two: after one column of width
      // 5 the text starts 7 characters in.
      for (size_t c = 0; c < wrapped_column; c++) line.append(width[c] + 2, ' ');
      line += indent + wrapped[i];
      emit();
    }
  }
}

// Writes just the cells a row has, so its length depends on them and not on the number of columns.
// Rows are not indented here.
void TextWriter::List(const ReportTable& t) {
  std::string line;
  for (size_t r = 0; r < t.row_count(); r++) {
    for (const ReportCell& cell : t.cells(r)) {
      if (cell.column >= t.columns.size()) continue;
      if (!line.empty()) line += "  ";
      line += OneLine(t.columns[cell.column].heading) + ": ";
      if (cell.kind == CellKind::kText && t.columns[cell.column].wraps) {
        const std::vector<std::string> w = Wrap(t.text(cell), kWrapWidth);
        // Keeps the first wrapped line only, with an ellipsis when there was more, so a row stays
        // on one line.
        line += w.empty() ? "" : w[0] + (w.size() > 1 ? kEllipsis : "");
      } else {
        line += cell.kind == CellKind::kText ? OneLine(t.text(cell)) : doc_.CellText(t, cell);
      }
    }
    Line(line);
    line.clear();
  }
}

void TextWriter::Signatures() {
  const ReportSignatures& s = doc_.signatures;
  const std::string blank = "....................";
  auto person = [&](const char* role, const std::string& name) {
    return std::string(role) + (name.empty() ? blank : OneLine(name));
  };
  std::string prepared = person("Sestavil(a): ", s.prepared_by);
  std::string approved = person("Schválil(a): ", s.approved_by);
  // Pads both names to the wider one so that the two places for signing stand under each other.
  const size_t w = std::max(Width(prepared), Width(approved));
  Blank();
  std::string line;
  AppendPadded(prepared, w, false, &line);
  Line(line + "   podpis: " + blank);
  line.clear();
  AppendPadded(approved, w, false, &line);
  Line(line + "   podpis: " + blank);
  Line("Dne: " + (s.date.empty() ? blank : OneLine(s.date)));
}

}  // namespace

void RenderText(const ReportDocument& doc, ReportSink* sink) { TextWriter(doc, sink).Document(); }

// Collects the text in memory through the same path as the sink version.
std::string RenderText(const ReportDocument& doc) {
  std::string out;
  ReportSink sink(&out);
  RenderText(doc, &sink);
  return out;
}

}  // namespace pv
