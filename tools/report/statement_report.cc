/*
 * Turns the cells of statement files into a report document or into flat records, and evaluates
 * the layout's checks. Walk goes through the files, makes a PageCalc for a page, has it compute
 * the layout's totals, and hands files, pages and rows to a Visitor; DocumentBuilder fills tables
 * from these calls and FlatBuilder writes records. Totals are readable only after
 * PageCalc::Compute has succeeded. EvaluateChecks works apart from Walk, with PageCalc objects of
 * its own that hold this period alone. The searches by page, row and column rely on cells sorted
 * in that order.
 */
#include "tools/report/statement_report.h"

#include <algorithm>
#include <span>

#include "tools/common/rda_text.h"

namespace pv {

namespace {

using Cells = std::span<const StatementCell>;

std::string Quoted(std::string_view s) { return "„" + std::string(s) + "“"; }

// The cells of a row within the cells of a page (sorted by row, column).
Cells RowCells(Cells page, int64_t row) {
  // Two binary searches bound the row's cells; a row without cells gives an empty span. The
  // comparators take their arguments in opposite order because lower_bound passes the element
  // first and upper_bound the value first.
  auto lo = std::lower_bound(page.begin(), page.end(), row,
                             [](const StatementCell& c, int64_t r) { return c.row < r; });
  auto hi = std::upper_bound(lo, page.end(), row,
                             [](int64_t r, const StatementCell& c) { return r < c.row; });
  return Cells(page.data() + (lo - page.begin()), static_cast<size_t>(hi - lo));
}

// The cells of rows first..last within the cells of a page.
Cells RangeCells(Cells page, int64_t first, int64_t last) {
  // Both ends are included: with cells on rows 1, 1, 2 and 7, the range 1..2 gives the first
  // three. If last is below first, the second search stops at once at lo and the span is empty.
  auto lo = std::lower_bound(page.begin(), page.end(), first,
                             [](const StatementCell& c, int64_t r) { return c.row < r; });
  auto hi = std::upper_bound(lo, page.end(), last,
                             [](int64_t r, const StatementCell& c) { return r < c.row; });
  return Cells(page.data() + (lo - page.begin()), static_cast<size_t>(hi - lo));
}

// has tells a figure of zero from no figure at all. While has is false, value stays 0, and
// Changed, Change and the checks read it as 0 without testing has.
struct Figure {
  bool has = false;
  int64_t value = 0;
};

// The figures of one column of a row: this period's and the other's.
struct ColumnFigures {
  uint32_t column;  // index into the page's columns
  // Index 0 is the file being reported and index 1 the one it is compared with, the same as in
  // cells_, own_ and totals_ of PageCalc.
  Figure side[2];
};

// A row of a page as shown: a row of the layout, or a row the run wrote
// that the layout does not list.
struct RowRef {
  int layout = -1;  // index into the layout page's rows; -1: a row of the run
  // For a layout row this is copied even when the row has no number, so the builders test numbered
  // before they show it.
  int64_t number = 0;
};

// A page of a statement, in one period or two: its columns, the cells of
// each period, and the totals of the layout computed.
class PageCalc {
 public:
  // Keeps spans into the files' cells and the layout pointer, so the files and the layout must
  // outlive the object. layout is null for a page that the layout does not list, other when there
  // is nothing to compare with.
  PageCalc(int statement, int64_t page, const LayoutPage* layout, const StatementFile* file,
           const StatementFile* other);

  // Computes the total rows.
  Status Compute();

  const std::vector<int64_t>& columns() const { return columns_; }
  const LayoutPage* layout() const { return layout_; }
  Cells cells(int side) const { return cells_[side]; }
  bool compared() const { return compared_; }

  // Calls visit(RowRef) for each row in the order shown.
  template <typename Visit>
  void ForEachRow(Visit visit) const;
  // The figures of a row, by column, where either period has one.
  void Figures(const RowRef& r, std::vector<ColumnFigures>* out) const;
  // The figure of a row of the layout in a column (by number).
  Figure Value(int side, size_t layout_row, int64_t column) const;
  std::string Where() const {
    return "výkaz " + std::to_string(statement_) + ", strana " + std::to_string(page_);
  }
  int64_t page() const { return page_; }

 private:
  // Gives the place where the column stands or would be inserted, so a column the page lacks
  // yields a wrong index or columns_.size(). Cells of the page are covered, since the constructor
  // collected their columns; Value, which takes a column from outside, tests the result.
  size_t ColumnIndex(int64_t column) const {
    return static_cast<size_t>(std::lower_bound(columns_.begin(), columns_.end(), column) -
                               columns_.begin());
  }
  // Adds ±cells into acc (one per column); false on overflow.
  bool AddCells(Cells cells, bool minus, Figure* acc) const;
  // Adds the row's terms into acc, one figure per column; false on overflow. Totals that the row
  // takes must already stand in totals_[side].
  bool TotalOf(int side, const LayoutRow& row, Figure* acc) const;

  int statement_;
  int64_t page_;
  const LayoutPage* layout_;
  bool compared_;
  // Sorted by row, then column. For page 0 the spans point into own_ of this same object, so it
  // must not be copied: the copy would look into the vectors of its source.
  Cells cells_[2];
  std::vector<StatementCell> own_[2];  // page 0 without the rows of accounts
  // Column numbers of both periods and of the layout, ascending and without repeats. Fixed once
  // the constructor ends, because its size is the row stride of totals_ and ColumnFigures::column
  // indexes it.
  std::vector<int64_t> columns_;
  std::vector<int64_t> listed_;  // numbers of the layout's numbered rows, sorted
  // totals_[side][row * columns + column] for the layout's total rows.
  std::vector<Figure> totals_[2];
};

PageCalc::PageCalc(int statement, int64_t page, const LayoutPage* layout, const StatementFile* file,
                   const StatementFile* other)
    : statement_(statement), page_(page), layout_(layout), compared_(other != nullptr) {
  const StatementFile* files[2] = {file, other};
  for (int side = 0; side < 2; side++) {
    if (files[side] == nullptr) continue;
    const StatementCells& all = files[side]->cells;
    // Cells are sorted by page first, so a page is one contiguous stretch, found as in RowCells.
    auto lo = std::lower_bound(all.begin(), all.end(), page,
                               [](const StatementCell& c, int64_t p) { return c.page < p; });
    auto hi = std::upper_bound(lo, all.end(), page,
                               [](int64_t p, const StatementCell& c) { return p < c.page; });
    cells_[side] = Cells(all.data() + (lo - all.begin()), static_cast<size_t>(hi - lo));
    // Rows of accounts would break up the span, so the remaining cells are copied in their order,
    // which keeps the later searches valid. cells_ is switched to the copy after the loop, as
    // push_back may move own_ and the loop itself still reads cells_.
    if (page == 0) {
      for (const StatementCell& c : cells_[side]) {
        if (!IsAccountRow(c)) own_[side].push_back(c);
      }
      cells_[side] = own_[side];
    }
    for (const StatementCell& c : cells_[side]) {
      // Skips just immediate repeats to keep the list short. Two rows with columns 1 and 2 still
      // leave 1, 2, 1, 2, which the sort and unique at the end reduce to 1, 2.
      if (columns_.empty() || columns_.back() != c.column) columns_.push_back(c.column);
    }
  }
  if (layout_ != nullptr) {
    // A column with a heading is shown even when neither period has a cell in it.
    for (const auto& [column, heading] : layout_->columns) columns_.push_back(column);
    for (const LayoutRow& r : layout_->rows) {
      // Numbered total rows count as listed too. ForEachRow searches this list to tell the run's
      // extra rows from those the layout places.
      if (r.numbered) listed_.push_back(r.number);
    }
    std::sort(listed_.begin(), listed_.end());
  }
  std::sort(columns_.begin(), columns_.end());
  columns_.erase(std::unique(columns_.begin(), columns_.end()), columns_.end());
}

bool PageCalc::AddCells(Cells cells, bool minus, Figure* acc) const {
  for (const StatementCell& c : cells) {
    Figure& f = acc[ColumnIndex(c.column)];
    // Set for an amount of 0 as well, so cells of 5 and -5 give a total of 0 that is shown, not an
    // empty place.
    f.has = true;
    int64_t out;
    // The sum goes to out first and is stored only when it fits. After a false return acc is
    // partly filled; Compute then ends with an error and the totals are not used.
    if (minus ? __builtin_sub_overflow(f.value, c.amount, &out)
              : __builtin_add_overflow(f.value, c.amount, &out)) {
      return false;
    }
    f.value = out;
  }
  return true;
}

bool PageCalc::TotalOf(int side, const LayoutRow& row, Figure* acc) const {
  const size_t n = columns_.size();
  for (const LayoutTerm& t : row.terms) {
    if (t.range) {
      // A range adds cells of the file and nothing else. A numbered total inside the range
      // contributes nothing, because Compute has already refused a file with cells on that number.
      if (!AddCells(RangeCells(cells_[side], t.first, t.last), t.minus, acc)) return false;
      continue;
    }
    const LayoutRow& target = layout_->rows[t.row];
    if (!target.total) {
      if (!AddCells(RowCells(cells_[side], target.number), t.minus, acc)) return false;
      continue;
    }
    // The term is another total, so its computed figures are taken column by column. total_order
    // ensures that they were filled earlier in the same Compute call.
    const Figure* from = &totals_[side][t.row * n];
    for (size_t c = 0; c < n; c++) {
      // A column empty in the term leaves acc as it is, so a total whose terms have no figure in a
      // column has none there either.
      if (!from[c].has) continue;
      acc[c].has = true;
      int64_t out;
      if (t.minus ? __builtin_sub_overflow(acc[c].value, from[c].value, &out)
                  : __builtin_add_overflow(acc[c].value, from[c].value, &out)) {
        return false;
      }
      acc[c].value = out;
    }
  }
  return true;
}

Status PageCalc::Compute() {
  // Without a layout page there are no totals, so pages known just from the run cannot fail here.
  if (layout_ == nullptr) return Status();
  const size_t n = columns_.size();
  for (int side = 0; side < (compared_ ? 2 : 1); side++) {
    // One block of n figures for each layout row, totals or not, which lets a row index lead
    // straight to its place: with 3 columns, row 2 and column index 1 are at 2 * 3 + 1 = 7.
    totals_[side].assign(layout_->rows.size() * n, Figure());
    for (const LayoutRow& r : layout_->rows) {
      // Such cells would be hidden in the row itself, which shows the computed total, and still be
      // added to ranges that span its number. The file is refused before any sum of this period is
      // made.
      if (r.total && r.numbered && !RowCells(cells_[side], r.number).empty()) {
        return Status::Error(
            Where() + ", řádek " + std::to_string(r.number) +
            ": rozvržení ho počítá jako součet, ale soubor výkazu na něm má buňky");
      }
    }
    // An order of {1, 0} computes row 1 first, so that row 0 can take it. The vector keeps its
    // size during the loop, so the pointers into it stay valid while one total reads another.
    for (size_t i : layout_->total_order) {
      if (!TotalOf(side, layout_->rows[i], &totals_[side][i * n])) {
        const LayoutRow& r = layout_->rows[i];
        // The row is named by its id, else by its caption, else by its number.
        return Status::Error(Where() + ": součet řádku " +
                             Quoted(!r.id.empty()        ? r.id
                                    : !r.caption.empty() ? r.caption
                                                         : std::to_string(r.number)) +
                             " je příliš velký");
      }
    }
  }
  return Status();
}

// Layout rows keep the layout's order, ascending or not, and a row of the run that it does not
// list goes before the first later layout row with a higher number. Layout rows 10, 30, 20 and
// extra rows 15 and 25 are shown as 10, 15, 25, 30, 20.
template <typename Visit>
void PageCalc::ForEachRow(Visit visit) const {
  // The rows of the run not in the layout, from both periods, ascending.
  size_t at[2] = {0, 0};
  // Merges the rows of both periods: takes the lowest row number at either position, moves both
  // past it, and returns it unless the layout lists it. Rows 1, 4, 5 and 2, 4 with 4 listed give
  // 1, 2, 5, then false.
  auto next_unlisted = [&](int64_t* number) {
    for (;;) {
      bool any = false;
      int64_t lowest = 0;
      for (int s = 0; s < 2; s++) {
        if (at[s] < cells_[s].size() && (!any || cells_[s][at[s]].row < lowest)) {
          lowest = cells_[s][at[s]].row;
          any = true;
        }
      }
      if (!any) return false;
      for (int s = 0; s < 2; s++) {
        while (at[s] < cells_[s].size() && cells_[s][at[s]].row == lowest) at[s]++;
      }
      if (!std::binary_search(listed_.begin(), listed_.end(), lowest)) {
        *number = lowest;
        return true;
      }
    }
  };
  int64_t pending = 0;
  bool has_pending = next_unlisted(&pending);
  if (layout_ != nullptr) {
    for (size_t i = 0; i < layout_->rows.size(); i++) {
      const LayoutRow& r = layout_->rows[i];
      // Rows without a number draw nothing forward. With extra row 3 pending, a heading followed
      // by row 5 is shown as heading, 3, 5.
      if (r.numbered) {
        while (has_pending && pending < r.number) {
          visit(RowRef{-1, pending});
          has_pending = next_unlisted(&pending);
        }
      }
      visit(RowRef{static_cast<int>(i), r.number});
    }
  }
  // Extra rows above the numbers passed so far come last. Without a layout this loop shows the
  // whole page, since listed_ is then empty.
  while (has_pending) {
    visit(RowRef{-1, pending});
    has_pending = next_unlisted(&pending);
  }
}

void PageCalc::Figures(const RowRef& r, std::vector<ColumnFigures>* out) const {
  out->clear();
  const LayoutRow* lr = r.layout >= 0 ? &layout_->rows[static_cast<size_t>(r.layout)] : nullptr;
  // Totals come from totals_ and need a successful Compute. They go out in ascending order of
  // column, leaving out columns where neither period has a figure.
  if (lr != nullptr && lr->total) {
    const size_t n = columns_.size();
    for (size_t c = 0; c < n; c++) {
      ColumnFigures f{static_cast<uint32_t>(c), {}};
      for (int s = 0; s < (compared_ ? 2 : 1); s++) f.side[s] = totals_[s][r.layout * n + c];
      if (f.side[0].has || f.side[1].has) out->push_back(f);
    }
    return;
  }
  // The list stays empty, but Walk still passes the row on, so that a document can show the
  // heading.
  if (lr != nullptr && !lr->numbered) return;  // a heading
  // Both periods' cells of the row, merged by column.
  const Cells row[2] = {RowCells(cells_[0], r.number), RowCells(cells_[1], r.number)};
  // A merge of two lists sorted by column. Columns 1, 3 against 2, 3 give column 1 with side 0,
  // column 2 with side 1, and column 3 with both. At least one side advances in each round;
  // without a comparison the second list is empty.
  size_t i = 0, j = 0;
  while (i < row[0].size() || j < row[1].size()) {
    const bool take0 =
        i < row[0].size() && (j == row[1].size() || row[0][i].column <= row[1][j].column);
    const bool take1 =
        j < row[1].size() && (i == row[0].size() || row[1][j].column <= row[0][i].column);
    const int64_t column = take0 ? row[0][i].column : row[1][j].column;
    ColumnFigures f{static_cast<uint32_t>(ColumnIndex(column)), {}};
    if (take0) f.side[0] = Figure{true, row[0][i++].amount};
    if (take1) f.side[1] = Figure{true, row[1][j++].amount};
    out->push_back(f);
  }
}

Figure PageCalc::Value(int side, size_t layout_row, int64_t column) const {
  const size_t c = ColumnIndex(column);
  // A check may name a column that the page does not have; that gives an empty figure instead of a
  // neighbouring column's.
  if (c == columns_.size() || columns_[c] != column) return Figure();
  const LayoutRow& r = layout_->rows[layout_row];
  // Reads what Compute stored, so Compute has to come first. The row index is into the layout
  // page, so this method needs a page with a layout.
  if (r.total) return totals_[side][layout_row * columns_.size() + c];
  for (const StatementCell& cell : RowCells(cells_[side], r.number)) {
    if (cell.column == column) return Figure{true, cell.amount};
  }
  return Figure();
}

// --- Walking the files ------------------------------------------------------------

// What the document and the flat rows are made from.
class Visitor {
 public:
  virtual ~Visitor() = default;
  // File comes first for a file. Then follows either Regrouped alone, Empty alone, or a Page for
  // each page with its Row calls after it, and Accounts last if there are such rows. Builders rely
  // on this order to know which section or table a call belongs to.
  virtual void File(const StatementFile& f, const LayoutStatement* ls) = 0;
  virtual void Page(const StatementFile& f, const LayoutStatement* ls, const PageCalc& page) = 0;
  // figures is one buffer that Walk refills for the next row, so an implementation must copy what
  // it wants to keep.
  virtual void Row(const StatementFile& f, const PageCalc& page, const RowRef& r,
                   const std::vector<ColumnFigures>& figures) = 0;
  virtual void Accounts(const StatementFile& f, const std::vector<StatementCell>& cells) = 0;
  virtual void Regrouped(const StatementFile& f) = 0;
  virtual void Empty(const StatementFile& f) = 0;
};

// The first file of the same statement in the other period that is not regrouped; null when
// nothing is compared or no file matches.
const StatementFile* OtherOf(const StatementReportOptions& o, const StatementFile& f) {
  if (o.others == nullptr) return nullptr;
  for (const StatementFile& other : *o.others) {
    if (other.statement == f.statement && !other.regrouped) return &other;
  }
  return nullptr;
}

// Compares values without looking at has, so a figure of 0 against no figure is no change. An
// empty list, as a heading has, is unchanged too.
bool Changed(const std::vector<ColumnFigures>& figures) {
  for (const ColumnFigures& f : figures) {
    if (f.side[0].value != f.side[1].value) return true;
  }
  return false;
}

// Drives a Visitor through the files in their given order. An error stops the walk at once, and
// what the visitor took before that stays with it.
Status Walk(const std::vector<StatementFile>& files, const StatementReportOptions& o, Visitor* v) {
  std::vector<ColumnFigures> figures;
  for (const StatementFile& f : files) {
    const LayoutStatement* ls =
        o.layout != nullptr ? o.layout->FindStatement(f.statement) : nullptr;
    v->File(f, ls);
    // In a regrouped file a cell's page, row and column hold the target row, the account and the
    // amount code, so splitting it into pages would make no sense.
    if (f.regrouped) {
      v->Regrouped(f);
      continue;
    }
    const StatementFile* other = OtherOf(o, f);
    // The pages: the layout's in its order, then the others ascending.
    std::vector<int64_t> pages;
    if (ls != nullptr) {
      for (const LayoutPage& p : ls->pages) pages.push_back(p.number);
    }
    // Marks where the layout's pages end. They stay in the layout's order, while the pages found
    // in the files go behind this mark and are sorted there.
    const size_t listed = pages.size();
    std::vector<StatementCell> accounts;
    // The other period is read too, so a page that only it has is still shown. Rows of accounts
    // are taken from this period's file alone.
    for (const StatementFile* file : {&f, other}) {
      if (file == nullptr) continue;
      for (const StatementCell& c : file->cells) {
        if (IsAccountRow(c)) {
          if (file == &f) accounts.push_back(c);
          continue;
        }
        // A quick way past runs of cells on one page. It looks just at pages behind the mark, as
        // the layout's last page says nothing about the cell before.
        if (pages.size() > listed && pages.back() == c.page) continue;
        if (std::find(pages.begin(), pages.begin() + static_cast<long>(listed), c.page) !=
            pages.begin() + static_cast<long>(listed)) {
          continue;
        }
        pages.push_back(c.page);
      }
    }
    // With layout pages 2, 1, this file on pages 1, 5 and the other on 3, 5, the tail is 5, 3, 5
    // and becomes 3, 5, so the pages shown are 2, 1, 3, 5.
    std::sort(pages.begin() + static_cast<long>(listed), pages.end());
    pages.erase(std::unique(pages.begin() + static_cast<long>(listed), pages.end()), pages.end());
    // Pages of the layout count even without cells, so a file whose layout statement has pages is
    // shown with its rows and no figures, not reported as empty.
    if (pages.empty() && accounts.empty()) {
      v->Empty(f);
      continue;
    }
    for (int64_t p : pages) {
      PageCalc page(f.statement, p, ls != nullptr ? ls->FindPage(p) : nullptr, &f, other);
      // Totals must be ready before the page is handed on, since the rows below read them. The
      // file's name goes in front because the message itself names just statement, page and row.
      if (Status s = page.Compute(); !s.ok()) return s.Prefixed(f.name);
      v->Page(f, ls, page);
      page.ForEachRow([&](const RowRef& r) {
        page.Figures(r, &figures);
        // Applies in a comparison alone. Headings have no figures and so are dropped along with
        // unchanged rows. When this statement has no file in the other period, rows with a nonzero
        // figure count as changed.
        if (o.others != nullptr && o.changed_only && !Changed(figures)) return;
        v->Row(f, page, r, figures);
      });
    }
    if (!accounts.empty()) v->Accounts(f, accounts);
  }
  return Status();
}

// --- Texts shared by the forms ------------------------------------------------------

std::string Caption(const StatementReportOptions& o, const StatementFile& f, const PageCalc& page,
                    const RowRef& r) {
  // The layout's caption wins. A numbered row without one is looked up in the captions by
  // statement, page and row; an unnumbered row has no number to look up and stays without text.
  if (r.layout >= 0) {
    const LayoutRow& lr = page.layout()->rows[static_cast<size_t>(r.layout)];
    if (!lr.caption.empty() || !lr.numbered) return lr.caption;
  }
  if (o.captions == nullptr) return std::string();
  const std::string* c = o.captions->Find({f.statement, page.page(), r.number});
  return c != nullptr ? *c : std::string();
}

// c is an index into the page's columns, not a column number. A column without a heading in the
// layout shows its number instead.
std::string ColumnHeading(const PageCalc& page, size_t c) {
  const int64_t column = page.columns()[c];
  if (page.layout() != nullptr) {
    auto it = page.layout()->columns.find(column);
    if (it != page.layout()->columns.end()) return it->second;
  }
  return "sl. " + std::to_string(column);
}

std::string PageTitle(const LayoutStatement* ls, const PageCalc& page, const StatementFile& f) {
  // The layout's title is used first. With a layout statement the section title already names the
  // statement, so the page number is enough; otherwise the heading must carry both, as the section
  // has no title.
  if (page.layout() != nullptr && !page.layout()->title.empty()) return page.layout()->title;
  if (ls != nullptr) return "strana " + std::to_string(page.page());
  return "Výkaz " + std::to_string(f.statement) + ", strana " + std::to_string(page.page());
}

std::string PeriodLabel(const ReportPeriod& p, const char* fallback) {
  const std::string name = MonthName(p);
  return name.empty() ? fallback : name;
}

std::string SectionPeriod(const StatementReportOptions& o, const LayoutStatement* ls) {
  // The wording depends on the layout's period kind, so without a layout statement, or without a
  // full year and month, nothing is shown. The comparison is added under the same condition on its
  // own period.
  if (ls == nullptr || o.period.year == 0 || o.period.month == 0) return std::string();
  std::string text = PeriodText(ls->period, o.period);
  if (o.others != nullptr && o.other_period.year != 0 && o.other_period.month != 0) {
    text += " (srovnání: " + PeriodText(ls->period, o.other_period) + ")";
  }
  return text;
}

const char* LevelName(RowLevel level) {
  switch (level) {
    case RowLevel::kHeading: return "heading";
    case RowLevel::kItem: return "item";
    case RowLevel::kSubItem: return "subitem";
    default: return "";
  }
}

// The change of a column: this less the other, an empty side counting 0.
bool Change(const ColumnFigures& f, int64_t* change) {
  // False on overflow; both builders then leave the change empty instead of showing a wrapped
  // number.
  return !__builtin_sub_overflow(f.side[0].value, f.side[1].value, change);
}

// --- The document -------------------------------------------------------------------

class DocumentBuilder : public Visitor {
 public:
  // Holds references, so the options and the document must outlive the builder.
  DocumentBuilder(const StatementReportOptions& o, ReportDocument* doc) : o_(o), doc_(*doc) {}

  // Opens the section that the following calls add their tables to through sections.back(), and
  // resets what Page and Row keep for one file.
  void File(const StatementFile& f, const LayoutStatement* ls) override {
    ReportSection s;
    if (ls != nullptr) {
      s.title = !ls->title.empty() ? ls->title : "Výkaz " + std::to_string(f.statement);
      s.period = SectionPeriod(o_, ls);
      s.units = o_.decimals == 0 ? o_.layout->units_whole : o_.layout->units;
      s.new_page = ls->new_page || o_.page_per_statement;
      s.signed_here = o_.layout->signatures.given;
    } else {
      s.new_page = o_.page_per_statement;
    }
    doc_.sections.push_back(std::move(s));
    ls_ = ls;
    first_page_ = true;
    compared_ = OtherOf(o_, f) != nullptr;
  }

  void Page(const StatementFile& f, const LayoutStatement* ls, const PageCalc& page) override {
    ReportTable t;
    t.heading = PageTitle(ls, page, f);
    t.source = f.name;
    // The first page follows the section's own new_page, so its wish is left out here.
    t.new_page = page.layout() != nullptr && page.layout()->new_page && !first_page_;
    first_page_ = false;
    // Decided here for the whole table and read again in Row, so that the caption column and the
    // cells agree.
    captioned_ = o_.layout != nullptr || (o_.captions != nullptr && o_.captions->loaded());
    t.columns.push_back({"řádek", true, false});
    if (captioned_) t.columns.push_back({"text řádku", false, true});
    first_value_ = static_cast<uint32_t>(t.columns.size());
    const std::string now = PeriodLabel(o_.period, "toto období");
    const std::string then = PeriodLabel(o_.other_period, "srovnávané období");
    for (size_t c = 0; c < page.columns().size(); c++) {
      const std::string heading = ColumnHeading(page, c);
      // The test is for a comparison in general, not for this statement having a counterpart, so
      // tables of one report have the same kind of columns. Row uses the same test to place its
      // cells.
      if (o_.others == nullptr) {
        t.columns.push_back({heading, true, false});
        continue;
      }
      t.columns.push_back({heading + ", " + now, true, false});
      t.columns.push_back({heading + ", " + then, true, false});
      t.columns.push_back({"změna", true, false});
      t.columns.push_back({"změna %", true, false});
    }
    // A row for every column's cells at least, and a number and a figure
    // (or four, compared) for each cell.
    const size_t cells = page.cells(0).size() + page.cells(1).size();
    const size_t rows = cells / std::max<size_t>(page.columns().size(), 1) + 1;
    t.Reserve(rows, rows + cells * (o_.others == nullptr ? 1 : 4));
    doc_.sections.back().tables.push_back(std::move(t));
  }

  void Row(const StatementFile& f, const PageCalc& page, const RowRef& r,
           const std::vector<ColumnFigures>& figures) override {
    // The table that the latest Page call added. A row the layout does not list keeps the defaults
    // below: plain, without a level, with its number.
    ReportTable& t = doc_.sections.back().tables.back();
    RowKind kind = RowKind::kPlain;
    RowLevel level = RowLevel::kNone;
    bool numbered = true;
    if (r.layout >= 0) {
      const LayoutRow& lr = page.layout()->rows[static_cast<size_t>(r.layout)];
      // A total is tested first because it may also have a number.
      kind = lr.total ? RowKind::kTotal : lr.numbered ? RowKind::kPlain : RowKind::kHeading;
      level = lr.level;
      numbered = lr.numbered;
    }
    t.AddRow(kind, level);
    if (numbered) t.Number(0, r.number);
    if (captioned_) {
      const std::string caption = Caption(o_, f, page, r);
      if (!caption.empty()) t.Text(1, caption);
    }
    for (const ColumnFigures& fig : figures) {
      if (o_.others == nullptr) {
        if (fig.side[0].has) t.Amount(first_value_ + fig.column, fig.side[0].value);
        continue;
      }
      // Four table columns stand for one column of the page. With captions first_value_ is 2, so
      // column index 1 starts at 2 + 4 = 6: this period at 6, the other at 7, the change at 8 and
      // the percentage at 9.
      const uint32_t at = first_value_ + 4 * fig.column;
      if (fig.side[0].has) t.Amount(at, fig.side[0].value);
      if (fig.side[1].has) t.Amount(at + 1, fig.side[1].value);
      int64_t change = 0, percent = 0;
      // A statement the other period has no file of has no change.
      if (compared_ && Change(fig, &change)) t.Amount(at + 2, change);
      // A percentage needs a figure of the other period as its base; the place stays empty without
      // one or when ChangePercent returns false.
      if (fig.side[1].has && ChangePercent(fig.side[0].value, fig.side[1].value, &percent)) {
        t.Percent(at + 3, percent);
      }
    }
  }

  void Accounts(const StatementFile& f, const std::vector<StatementCell>& cells) override {
    ReportTable t;
    // Without a layout statement the section has no title, so the heading names the statement
    // itself.
    t.heading = ls_ != nullptr
                    ? "účty mimo řádky výkazu"
                    : "Výkaz " + std::to_string(f.statement) + ", účty mimo řádky výkazu";
    t.source = f.name;
    t.columns = {
        {"řádek", false, false}, {"částka (OM)", true, false}, {"druhá částka (OD)", true, false}};
    for (const StatementCell& c : cells) {
      t.AddRow();
      t.Text(0, "účet " + AccountText(c.row));
      t.Amount(1, c.amount);
      t.Amount(2, c.second);
    }
    doc_.sections.back().tables.push_back(std::move(t));
  }

  // The regrouped statement by target row, account and amount code; a
  // target row takes the caption of that row on page 1 of its statement.
  void Regrouped(const StatementFile& f) override {
    ReportTable t;
    t.heading = "Výkaz " + std::to_string(f.statement) + ", přeskupený";
    t.source = f.name;
    const bool captioned = o_.captions != nullptr && o_.captions->loaded();
    t.columns.push_back({"řádek", true, false});
    if (captioned) t.columns.push_back({"text řádku", false, true});
    // First column after the row number and, where present, the caption; the account, code and
    // amount follow from here.
    const uint32_t at = captioned ? 2 : 1;
    t.columns.push_back({"účet", false, false});
    t.columns.push_back({"kód", true, false});
    t.columns.push_back({"částka", true, false});
    // A caption shown on many rows is held once.
    std::vector<std::pair<int64_t, uint32_t>> shared;
    for (const StatementCell& c : f.cells) {
      t.AddRow();
      t.Number(0, c.page);
      if (captioned) {
        // Target rows seen so far are searched by number. A new one is stored even when its
        // caption is empty, so that it is looked up once; the iterator is set again after
        // push_back, which may move the vector.
        auto it = std::find_if(shared.begin(), shared.end(),
                               [&](const auto& s) { return s.first == c.page; });
        if (it == shared.end()) {
          const std::string* caption = o_.captions->Find({f.statement, 1, c.page});
          shared.push_back({c.page, t.AddText(caption != nullptr ? *caption : "")});
          it = shared.end() - 1;
        }
        // A target row without a caption gets no text cell.
        if (!t.text(ReportCell{0, CellKind::kText, it->second}).empty())
          t.SharedText(1, it->second);
      }
      t.Text(at, AccountText(c.row));
      t.Number(at + 1, c.column);
      t.Amount(at + 2, c.amount);
    }
    doc_.sections.back().tables.push_back(std::move(t));
  }

  void Empty(const StatementFile& f) override {
    ReportTable t;
    t.heading = "Výkaz " + std::to_string(f.statement);
    t.source = f.name;
    t.empty = "soubor nemá žádnou platnou větu";
    doc_.sections.back().tables.push_back(std::move(t));
  }

 private:
  const StatementReportOptions& o_;
  ReportDocument& doc_;
  const LayoutStatement* ls_ = nullptr;
  bool first_page_ = true;
  bool compared_ = false;  // the other period has a file of this statement
  bool captioned_ = false;
  // Table column of the first figure: 1, or 2 with captions. Set in Page for the Row calls that
  // follow.
  uint32_t first_value_ = 0;
};

// --- Flat rows ----------------------------------------------------------------------

const std::vector<std::string> kBaseColumns = {
    "file", "statement", "page", "row", "column", "account", "caption", "amount", "second_amount"};
// Follows the base columns when there is a layout. kind has to stay first and column_heading last,
// because Accounts, Regrouped and Checks place values by those positions.
const std::vector<std::string> kLayoutColumns = {"kind",       "row_id",          "level",  "firm",
                                                 "ico",        "statement_title", "period", "units",
                                                 "page_title", "column_heading"};
const std::vector<std::string> kCompareColumns = {"other_amount", "change", "change_percent"};
const std::vector<std::string> kCheckColumns = {"check", "left", "right", "difference", "result"};

class FlatBuilder : public Visitor {
 public:
  FlatBuilder(const StatementReportOptions& o, FlatWriter* w) : o_(o), w_(*w) {
    // Must add the groups under the same conditions as StatementFlatColumns. With a layout that
    // has checks and a comparison it is 9 + 10 + 3 + 5 = 27.
    width_ = kBaseColumns.size() + (o.layout != nullptr ? kLayoutColumns.size() : 0) +
             (o.others != nullptr ? kCompareColumns.size() : 0) +
             (o.layout != nullptr && !o.layout->checks.empty() ? kCheckColumns.size() : 0);
  }

  static FlatValue Int(int64_t v) { return FlatValue::Number(std::to_string(v)); }
  FlatValue Plain(int64_t v) const {
    return FlatValue::Number(AmountText(v, o_.decimals, NumberStyle::kPlain));
  }

  void File(const StatementFile& f, const LayoutStatement* ls) override {
    ls_ = ls;
    compared_ = OtherOf(o_, f) != nullptr;
  }
  // Nothing to write: a record repeats the data of its page, which Row takes from the PageCalc.
  void Page(const StatementFile&, const LayoutStatement*, const PageCalc&) override {}

  void Row(const StatementFile& f, const PageCalc& page, const RowRef& r,
           const std::vector<ColumnFigures>& figures) override {
    const LayoutRow* lr =
        r.layout >= 0 ? &page.layout()->rows[static_cast<size_t>(r.layout)] : nullptr;
    if (lr != nullptr && !lr->numbered && !lr->total) return;  // a heading has no figures
    const std::string caption = Caption(o_, f, page, r);
    // One record for each column with a figure in either period; a row without figures leaves no
    // record. The amount is empty when just the other period has one.
    for (const ColumnFigures& fig : figures) {
      std::vector<FlatValue> row = {
          FlatValue::Text(f.name),
          Int(f.statement),
          Int(page.page()),
          lr == nullptr || lr->numbered ? Int(r.number) : FlatValue::None(),
          Int(page.columns()[fig.column]),
          FlatValue::None(),
          FlatValue::TextOrNone(caption),
          fig.side[0].has ? Plain(fig.side[0].value) : FlatValue::None(),
          FlatValue::None()};
      if (o_.layout != nullptr) {
        const std::string page_title = page.layout() != nullptr ? page.layout()->title : "";
        // In the order of kLayoutColumns. The row, the page or the statement may be missing from
        // the layout, hence the empty texts in their place.
        row.insert(
            row.end(),
            {FlatValue::Text(lr != nullptr && lr->total ? "total" : "cell"),
             FlatValue::TextOrNone(lr != nullptr ? lr->id : ""),
             FlatValue::TextOrNone(lr != nullptr ? LevelName(lr->level) : ""),
             FlatValue::TextOrNone(o_.layout->firm), FlatValue::TextOrNone(o_.layout->ico),
             FlatValue::TextOrNone(ls_ != nullptr ? ls_->title : ""),
             FlatValue::TextOrNone(SectionPeriod(o_, ls_)),
             FlatValue::TextOrNone(o_.decimals == 0 ? o_.layout->units_whole : o_.layout->units),
             FlatValue::TextOrNone(page_title), FlatValue::Text(ColumnHeading(page, fig.column))});
      }
      if (o_.others != nullptr) {
        int64_t change = 0, percent = 0;
        row.push_back(fig.side[1].has ? Plain(fig.side[1].value) : FlatValue::None());
        // The change is left empty when the other period has no file of this statement, as in the
        // document.
        row.push_back(compared_ && Change(fig, &change) ? Plain(change) : FlatValue::None());
        row.push_back(fig.side[1].has &&
                              ChangePercent(fig.side[0].value, fig.side[1].value, &percent)
                          ? FlatValue::Number(AmountText(percent, 1, NumberStyle::kPlain))
                          : FlatValue::None());
      }
      Finish(&row);
    }
  }

  void Accounts(const StatementFile& f, const std::vector<StatementCell>& cells) override {
    for (const StatementCell& c : cells) {
      std::vector<FlatValue> row = {FlatValue::Text(f.name),
                                    Int(f.statement),
                                    Int(c.page),
                                    Int(c.row),
                                    Int(c.column),
                                    FlatValue::Text(AccountText(c.row)),
                                    FlatValue::Text("účet " + AccountText(c.row)),
                                    Plain(c.amount),
                                    Plain(c.second)};
      // Fills kind, the first layout column; Finish pads the rest of the record.
      if (o_.layout != nullptr) row.push_back(FlatValue::Text("account"));
      Finish(&row);
    }
  }

  void Regrouped(const StatementFile& f) override {
    for (const StatementCell& c : f.cells) {
      const std::string* caption =
          o_.captions != nullptr ? o_.captions->Find({f.statement, 1, c.page}) : nullptr;
      // The page field of a regrouped cell is its target row, so page is left empty and the value
      // goes under row. The caption is looked up on page 1, as in the document.
      std::vector<FlatValue> row = {FlatValue::Text(f.name),
                                    Int(f.statement),
                                    FlatValue::None(),
                                    Int(c.page),
                                    Int(c.column),
                                    FlatValue::Text(AccountText(c.row)),
                                    FlatValue::TextOrNone(caption != nullptr ? *caption : ""),
                                    Plain(c.amount),
                                    FlatValue::None()};
      if (o_.layout != nullptr) row.push_back(FlatValue::Text("regrouped"));
      Finish(&row);
    }
  }

  void Empty(const StatementFile&) override {}

  void Checks(const std::vector<ReportCheck>& checks) {
    for (const ReportCheck& c : checks) {
      std::vector<FlatValue> row(kBaseColumns.size());
      row.push_back(FlatValue::Text("check"));
      // Jumps to the first check column, past a comparison's columns if there are any: 27 - 5 = 22
      // in the widest record. The subtraction cannot go below zero, since results exist only for a
      // layout with checks, which width_ has counted.
      row.resize(width_ - kCheckColumns.size());
      row.push_back(FlatValue::Text(c.name));
      if (c.evaluated) {
        int64_t difference = 0;
        row.push_back(Plain(c.left_value));
        row.push_back(Plain(c.right_value));
        row.push_back(__builtin_sub_overflow(c.left_value, c.right_value, &difference)
                          ? FlatValue::None()
                          : Plain(difference));
        row.push_back(FlatValue::Text(c.ok ? "ok" : "differs"));
      } else {
        row.insert(row.end(), {FlatValue::None(), FlatValue::None(), FlatValue::None(),
                               FlatValue::Text("skipped")});
      }
      // The column compared, and its heading.
      row[4] = c.left_column >= 0 ? Int(c.left_column) : FlatValue::None();
      row[kBaseColumns.size() + kLayoutColumns.size() - 1] = FlatValue::TextOrNone(c.column);
      w_.Row(row);
    }
  }

 private:
  // Brings a record to the full width with default values, so columns line up whichever groups the
  // caller filled.
  void Finish(std::vector<FlatValue>* row) {
    row->resize(width_);
    w_.Row(*row);
  }

  const StatementReportOptions& o_;
  FlatWriter& w_;
  const LayoutStatement* ls_ = nullptr;
  bool compared_ = false;
  size_t width_ = 0;
};

}  // namespace

std::vector<std::string> StatementFlatColumns(const StatementReportOptions& o) {
  // The header that FlatBuilder's records must match: base, layout, comparison and check columns,
  // under the same conditions as its width_.
  std::vector<std::string> columns = kBaseColumns;
  if (o.layout != nullptr)
    columns.insert(columns.end(), kLayoutColumns.begin(), kLayoutColumns.end());
  if (o.others != nullptr) {
    columns.insert(columns.end(), kCompareColumns.begin(), kCompareColumns.end());
  }
  if (o.layout != nullptr && !o.layout->checks.empty()) {
    columns.insert(columns.end(), kCheckColumns.begin(), kCheckColumns.end());
  }
  return columns;
}

Status EvaluateChecks(const std::vector<StatementFile>& files, const StatementReportOptions& o,
                      std::vector<ReportCheck>* checks) {
  checks->clear();
  if (o.layout == nullptr) return Status();
  // With no decimals amounts are whole crowns, so a difference is multiplied by 100 before it
  // meets the tolerance: 1 crown becomes 100 and fails a tolerance of 50.
  const int64_t scale = o.decimals == 0 ? 100 : 1;  // tolerances are in haléře
  for (const LayoutCheck& check : o.layout->checks) {
    const LayoutPlace* places[2] = {&check.left, &check.right};
    const StatementFile* file[2] = {nullptr, nullptr};
    const LayoutStatement* ls[2];
    const LayoutPage* lp[2];
    std::string where[2];
    for (int s = 0; s < 2; s++) {
      ls[s] = o.layout->FindStatement(places[s]->statement);
      // The pointers are used without a test because the layout reader refuses a check that names
      // a row no page has.
      lp[s] = ls[s]->FindPage(places[s]->page);
      const LayoutRow& row = lp[s]->rows[places[s]->row];
      where[s] =
          (ls[s]->title.empty() ? "výkaz " + std::to_string(ls[s]->number) : ls[s]->title) + ", " +
          (lp[s]->title.empty() ? "strana " + std::to_string(lp[s]->number) : lp[s]->title) + ", " +
          (!row.caption.empty() ? row.caption
           : !row.id.empty()    ? row.id
                                : "řádek " + std::to_string(row.number));
      for (const StatementFile& f : files) {
        if (f.statement == places[s]->statement && !f.regrouped) {
          file[s] = &f;
          break;
        }
      }
    }
    ReportCheck base;
    base.name = check.name;
    base.left = where[0];
    base.right = where[1];
    base.tolerance = check.tolerance;
    // A missing file makes the check skipped, not the report failed. The note names the left
    // statement if both are missing.
    if (file[0] == nullptr || file[1] == nullptr) {
      base.evaluated = false;
      base.note = "výkaz " + std::to_string(places[file[0] == nullptr ? 0 : 1]->statement) +
                  " není mezi soubory";
      checks->push_back(base);
      continue;
    }
    // Built without the other period, since checks apply to the reported figures alone. Compute
    // must succeed on both before Value can read totals.
    PageCalc left(places[0]->statement, places[0]->page, lp[0], file[0], nullptr);
    PageCalc right(places[1]->statement, places[1]->page, lp[1], file[1], nullptr);
    if (Status s = left.Compute(); !s.ok()) return s;
    if (Status s = right.Compute(); !s.ok()) return s;
    std::vector<std::pair<int64_t, int64_t>> pairs;
    // With a column given there is one comparison, and the right side may use a different column
    // than the left.
    if (check.left.has_column) {
      pairs.push_back({check.left.column, check.right.column});
    } else {
      // Otherwise the columns of either page are compared one by one: 1, 2 and 2, 3 give 1, 2, 3.
      // A column that one side lacks counts there as 0, so a figure opposite it can fail the
      // check.
      std::vector<int64_t> columns = left.columns();
      columns.insert(columns.end(), right.columns().begin(), right.columns().end());
      std::sort(columns.begin(), columns.end());
      columns.erase(std::unique(columns.begin(), columns.end()), columns.end());
      for (int64_t c : columns) pairs.push_back({c, c});
    }
    for (const auto& [lc, rc] : pairs) {
      ReportCheck c = base;
      c.left_column = lc;
      c.right_column = rc;
      c.left_value = left.Value(0, places[0]->row, lc).value;
      c.right_value = right.Value(0, places[1]->row, rc).value;
      auto heading = [](const LayoutPage* p, int64_t column) {
        auto it = p->columns.find(column);
        return it != p->columns.end() ? " (" + it->second + ")" : std::string();
      };
      c.column = lc == rc ? "sloupec " + std::to_string(lc) + heading(lp[0], lc)
                          : "sloupec " + std::to_string(lc) + " a " + std::to_string(rc);
      // The difference of two 64-bit values may not fit in 64 bits, and it may still be multiplied
      // by 100; 128 bits hold both. A difference equal to the tolerance passes.
      __int128 difference = static_cast<__int128>(c.left_value) - c.right_value;
      if (difference < 0) difference = -difference;
      c.ok = difference * scale <= check.tolerance;
      checks->push_back(c);
    }
  }
  return Status();
}

Status BuildStatementDocument(const std::vector<StatementFile>& files,
                              const StatementReportOptions& o, ReportDocument* doc) {
  // Sections are added to those doc already has, while its checks are replaced. After an error doc
  // holds what was built up to that point.
  doc->title = o.title;
  doc->decimals = o.decimals;
  doc->style = o.style;
  if (o.layout != nullptr) {
    doc->firm = o.layout->firm;
    doc->ico = o.layout->ico;
    doc->seat = o.layout->seat;
    doc->signatures.given = o.layout->signatures.given;
    doc->signatures.prepared_by = o.layout->signatures.prepared_by;
    doc->signatures.approved_by = o.layout->signatures.approved_by;
    doc->signatures.date = o.layout->signatures.date;
  }
  DocumentBuilder builder(o, doc);
  if (Status s = Walk(files, o, &builder); !s.ok()) return s;
  return EvaluateChecks(files, o, &doc->checks);
}

Status WriteStatementRows(const std::vector<StatementFile>& files, const StatementReportOptions& o,
                          FlatWriter* writer) {
  // Rows are written as they are made: whatever can fail is tried first.
  std::vector<ReportCheck> checks;
  if (Status s = EvaluateChecks(files, o, &checks); !s.ok()) return s;
  for (const StatementFile& f : files) {
    const LayoutStatement* ls =
        o.layout != nullptr ? o.layout->FindStatement(f.statement) : nullptr;
    // Compute can fail only on a page with a layout, and Walk runs it for no regrouped file, so
    // the other files need no trial.
    if (ls == nullptr || f.regrouped) continue;
    for (const LayoutPage& p : ls->pages) {
      // The result is thrown away and Walk computes the page again; the first pass is there to
      // report an error before a record is written.
      PageCalc page(f.statement, p.number, &p, &f, OtherOf(o, f));
      if (Status s = page.Compute(); !s.ok()) return s.Prefixed(f.name);
    }
  }
  FlatBuilder builder(o, writer);
  if (Status s = Walk(files, o, &builder); !s.ok()) return s;
  // Check records come after those of the files.
  builder.Checks(checks);
  return Status();
}

}  // namespace pv
