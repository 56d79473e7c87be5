/*
 * Turns a report into a workbook, with either a sheet for each table or one sheet for all of them.
 * RenderXlsx opens the workbook, lets XlsxReport fill the sheets and finishes it into bytes. A row
 * counter, starting at 0 on a sheet, is handed along by pointer, and the methods that take it so
 * leave it at the next free row. Headings and cells both follow SheetOrder, which keeps them in
 * the same columns.
 */
#include "tools/report/render_xlsx.h"

#include "tools/report/xlsx_writer.h"

namespace pv {

namespace {

// The columns of a table in the order of a sheet: captions first.
std::vector<size_t> SheetOrder(const ReportTable& t) {
  // Two passes keep the table's own order within each group: if only the third of three columns
  // wraps, the result is 2, 0, 1.
  std::vector<size_t> order;
  for (size_t c = 0; c < t.columns.size(); c++) {
    if (t.columns[c].wraps) order.push_back(c);
  }
  for (size_t c = 0; c < t.columns.size(); c++) {
    if (!t.columns[c].wraps) order.push_back(c);
  }
  return order;
}

// Compares headings only. SheetOrder also depends on which columns wrap, so tables that share a
// heading row need the same wraps flags for their cells to land under it.
bool SameColumns(const ReportTable& a, const ReportTable& b) {
  if (a.columns.size() != b.columns.size()) return false;
  for (size_t c = 0; c < a.columns.size(); c++) {
    if (a.columns[c].heading != b.columns[c].heading) return false;
  }
  return true;
}

class XlsxReport {
 public:
  XlsxReport(const ReportDocument& doc, XlsxWorkbook& book) : doc_(doc), book_(book) {}

  // Writes a table's rows from row *row on.
  void Rows(const ReportTable& t, uint32_t* row) {
    const std::vector<size_t> order = SheetOrder(t);
    std::vector<uint16_t> place(t.columns.size());
    // Inverts the order, from sheet position to table column: 2, 0, 1 becomes 1, 2, 0, so the
    // table's first column goes to sheet column 1.
    for (size_t k = 0; k < order.size(); k++) place[order[k]] = static_cast<uint16_t>(k);
    if (t.row_count() == 0) {
      book_.Text((*row)++, 0, t.empty);
      return;
    }
    for (size_t r = 0; r < t.row_count(); r++) {
      for (const ReportCell& cell : t.cells(r)) {
        if (cell.column >= t.columns.size()) continue;
        const uint16_t col = place[cell.column];
        // Amounts take the report's decimals and are grouped by thousands; plain numbers and
        // percentages are not grouped, and percentages have one decimal.
        switch (cell.kind) {
          case CellKind::kText: book_.Text(*row, col, t.text(cell)); break;
          case CellKind::kAmount:
            book_.Number(*row, col, doc_.PlainAmount(cell.value), doc_.decimals,
                         XlsxGrouping::kThousands);
            break;
          case CellKind::kNumber:
            book_.Number(*row, col, std::to_string(cell.value), 0, XlsxGrouping::kNone);
            break;
          case CellKind::kPercent:
            book_.Number(*row, col, AmountText(cell.value, 1, NumberStyle::kPlain), 1,
                         XlsxGrouping::kNone);
            break;
        }
      }
      // Advances for a row without cells too, which leaves an empty row in the sheet.
      ++*row;
    }
  }

  // Takes the row by value, so the caller has to step past it.
  void Headings(const ReportTable& t, uint32_t row) {
    const std::vector<size_t> order = SheetOrder(t);
    for (size_t k = 0; k < order.size(); k++) {
      book_.Heading(row, static_cast<uint16_t>(k), t.columns[order[k]].heading);
    }
  }

  // The rows above a page's headings: the firm, the statement.
  void Head(const ReportSection& s, uint32_t* row) {
    std::string firm = doc_.firm;
    if (!doc_.ico.empty()) firm += (firm.empty() ? "IČO " : ", IČO ") + doc_.ico;
    if (!doc_.seat.empty()) firm += (firm.empty() ? "" : ", ") + doc_.seat;
    // With neither a firm nor a section title, period or units, the counter stays where it was,
    // which RenderXlsx uses to tell whether a head was written.
    if (!firm.empty()) book_.Text((*row)++, 0, firm);
    std::string head = s.title;
    if (!s.period.empty()) head += (head.empty() ? "" : " ") + s.period;
    if (!s.units.empty()) head += (head.empty() ? "v " : ", v ") + s.units;
    if (!head.empty()) book_.Heading((*row)++, 0, head);
  }

  void Signatures(uint32_t* row) {
    const ReportSignatures& s = doc_.signatures;
    // Leaves an empty row between the table and the signatures.
    ++*row;
    book_.Text((*row)++, 0, "Sestavil(a): " + s.prepared_by);
    book_.Text((*row)++, 0, "Schválil(a): " + s.approved_by);
    book_.Text((*row)++, 0, "Dne: " + s.date);
  }

 private:
  const ReportDocument& doc_;
  XlsxWorkbook& book_;
};

}  // namespace

Status RenderXlsx(const ReportDocument& doc, XlsxSheets sheets, const std::string& name,
                  const std::string& path, std::string* bytes) {
  XlsxWorkbook book;
  if (Status s = book.Start(path); !s.ok()) return s;
  XlsxReport report(doc, book);
  if (sheets == XlsxSheets::kPerTable) {
    for (const ReportSection& s : doc.sections) {
      for (size_t i = 0; i < s.tables.size(); i++) {
        const ReportTable& t = s.tables[i];
        // Joins both names when there are two, as in "Rozvaha – Aktiva".
        book.AddSheet(s.title.empty()     ? t.heading
                      : t.heading.empty() ? s.title
                                          : s.title + " – " + t.heading);
        uint32_t row = 0;
        report.Head(s, &row);
        // The table's heading gets a row only below a head; otherwise the sheet's name alone
        // carries it and the column headings stand in row 0.
        if (!t.heading.empty() && row > 0) book.Text(row++, 0, t.heading);
        report.Headings(t, row);
        // Steps past the column headings first, so that they are among the frozen rows: with three
        // rows above them they stand in row 3, 4 rows are frozen and the data starts in row 4.
        book.FreezeRows(++row);
        report.Rows(t, &row);
        // Signs after the section's last table only. A section without tables gets no sheet and so
        // no signatures.
        if (i + 1 == s.tables.size() && s.signed_here && doc.signatures.given) {
          report.Signatures(&row);
        }
      }
    }
  } else {
    book.AddSheet(name);
    uint32_t row = 0;
    const ReportTable* headed = nullptr;  // the table whose headings stand last
    for (const ReportSection& s : doc.sections) {
      for (const ReportTable& t : s.tables) {
        // Writes column headings again only when they differ from the last ones written, so a run
        // of like tables shares one row. Firm, section titles and signatures are left out in this
        // mode.
        if (headed == nullptr || !SameColumns(*headed, t)) {
          report.Headings(t, row);
          // Only the first headings, in row 0, can be frozen; later ones scroll with the data.
          if (headed == nullptr) book.FreezeRows(1);
          headed = &t;
          row++;
        }
        book.Heading(row++, 0, t.heading);
        report.Rows(t, &row);
      }
    }
  }
  // The checks get their sheet in both modes.
  if (!doc.checks.empty()) {
    const ReportTable checks = ChecksTable(doc);
    book.AddSheet("Kontroly");
    report.Headings(checks, 0);
    book.FreezeRows(1);
    uint32_t row = 1;
    report.Rows(checks, &row);
  }
  return book.FinishBytes(bytes);
}

}  // namespace pv
