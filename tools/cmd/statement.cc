// rda statement: the cells of statement files summed and laid out as the
// printed statements. One file on purpose: reading the cells, the layout
// of pages and rows and the options are one subcommand, kept beside its
// usage as every subcommand is.

#include "tools/cmd/statement.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <span>

#include "recfile/live_records.h"
#include "support/platform.h"
#include "support/text.h"
#include "tools/common/rda_console.h"
#include "tools/common/rda_file.h"
#include "tools/common/rda_text.h"
#include "tools/report/captions.h"
#include "tools/report/pdf_renderer.h"
#include "tools/report/report_output.h"

namespace pv {

namespace {

// One cell of a statement: the sum of the records of a page, row and
// column. In the rows of unmatched accounts `second` sums the second
// amount (KCD).
struct Cell {
  int64_t page;
  int64_t row;
  int64_t column;
  int64_t amount;
  int64_t second;
};

bool CellBefore(const Cell& a, const Cell& b) {
  if (a.page != b.page) return a.page < b.page;
  if (a.row != b.row) return a.row < b.row;
  return a.column < b.column;
}

// A 64-bit value with every bit mixed into every other (the finaliser of
// MurmurHash3), so that the low bits of a hash depend on all of a key.
uint64_t Mix(uint64_t h) {
  h ^= h >> 33;
  h *= 0xFF51AFD7ED558CCDull;
  h ^= h >> 33;
  h *= 0xC4CEB9FE1A85EC53ull;
  return h ^ (h >> 33);
}

// The rows of accounts that no line of statement 3 holds: page 0, column 0.
bool IsAccountRow(const Cell& c) { return c.page == 0 && c.column == 0; }

// The cells of a file found by page, row and column in a table of open
// addressing: an array of slots and an array of cells, both growing by
// doubling, so that summing allocates nothing per record.
class CellSums {
 public:
  CellSums() : slots_(kFirstSlots, 0) {}

  // The number of the cell, made when it is new.
  uint32_t Find(int64_t page, int64_t row, int64_t column) {
    uint64_t mask = slots_.size() - 1;
    for (uint64_t i = Hash(page, row, column) & mask;; i = (i + 1) & mask) {
      const uint32_t slot = slots_[i];
      if (slot == 0) {
        if (2 * (cells_.size() + 1) > slots_.size()) {
          Grow();
          return Find(page, row, column);
        }
        cells_.push_back(Cell{page, row, column, 0, 0});
        slots_[i] = static_cast<uint32_t>(cells_.size());
        return static_cast<uint32_t>(cells_.size() - 1);
      }
      const Cell& c = cells_[slot - 1];
      if (c.page == page && c.row == row && c.column == column) return slot - 1;
    }
  }
  Cell& at(uint32_t n) { return cells_[n]; }

  // The cells by page, row and column.
  std::vector<Cell> Sorted() {
    std::sort(cells_.begin(), cells_.end(), CellBefore);
    return std::move(cells_);
  }

 private:
  static constexpr size_t kFirstSlots = 1024;

  static uint64_t Hash(int64_t page, int64_t row, int64_t column) {
    return Mix(static_cast<uint64_t>(page) ^
               Mix(static_cast<uint64_t>(row) ^ Mix(static_cast<uint64_t>(column))));
  }

  void Grow() {
    slots_.assign(2 * slots_.size(), 0);
    const uint64_t mask = slots_.size() - 1;
    for (size_t n = 0; n < cells_.size(); n++) {
      const Cell& c = cells_[n];
      uint64_t i = Hash(c.page, c.row, c.column) & mask;
      while (slots_[i] != 0) i = (i + 1) & mask;
      slots_[i] = static_cast<uint32_t>(n + 1);
    }
  }

  std::vector<uint32_t> slots_;  // 1 + the index of a cell; 0 for a free slot
  std::vector<Cell> cells_;
};

// The cells of records met before, found by the bytes of the record that
// their STRANA, RAD and SLOUP are made from: records equal in those bytes
// give those fields the same texts and so the same cell, which is then
// found without making and reading the texts again. The bytes of the three
// fields, 16 at most, are the key.
class CellsByBytes {
 public:
  static constexpr size_t kMaxBytes = 16;

  CellsByBytes() : slots_(kFirstSlots) {}

  // The key of the record in the buffer.
  struct Key {
    uint64_t a = 0, b = 0;
  };
  static Key KeyOf(std::span<const uint8_t> page, std::span<const uint8_t> row,
                   std::span<const uint8_t> column) {
    uint8_t bytes[kMaxBytes] = {};
    std::memcpy(bytes, page.data(), page.size());
    std::memcpy(bytes + page.size(), row.data(), row.size());
    std::memcpy(bytes + page.size() + row.size(), column.data(), column.size());
    Key k;
    std::memcpy(&k.a, bytes, 8);
    std::memcpy(&k.b, bytes + 8, 8);
    return k;
  }

  // The cell of the key; false when it was not met before.
  bool Find(const Key& key, uint32_t* cell) const {
    const uint64_t mask = slots_.size() - 1;
    for (uint64_t i = Hash(key) & mask;; i = (i + 1) & mask) {
      const Slot& s = slots_[i];
      if (s.cell == 0) return false;
      if (s.key.a == key.a && s.key.b == key.b) {
        *cell = s.cell - 1;
        return true;
      }
    }
  }
  // Remembers the cell of a key not met before.
  void Put(const Key& key, uint32_t cell) {
    if (2 * (used_ + 1) > slots_.size()) Grow();
    Place(key, cell + 1);
    used_++;
  }

 private:
  static constexpr size_t kFirstSlots = 1024;
  struct Slot {
    Key key;
    uint32_t cell = 0;  // 1 + the number of the cell; 0 for a free slot
  };

  static uint64_t Hash(const Key& k) { return Mix(k.a ^ Mix(k.b)); }
  void Place(const Key& key, uint32_t cell) {
    const uint64_t mask = slots_.size() - 1;
    uint64_t i = Hash(key) & mask;
    while (slots_[i].cell != 0) i = (i + 1) & mask;
    slots_[i] = Slot{key, cell};
  }
  void Grow() {
    std::vector<Slot> old(2 * slots_.size());
    old.swap(slots_);
    for (const Slot& s : old) {
      if (s.cell != 0) Place(s.key, s.cell);
    }
  }

  std::vector<Slot> slots_;
  size_t used_ = 0;
};

// A statement file read and summed.
struct StatementFile {
  std::string name;   // the path as given, as valid UTF-8
  int statement = 0;  // 1, 2, 3
  // The regrouped statement 3: STRANA the target row, RAD the account,
  // SLOUP the amount code.
  bool regrouped = false;
  std::vector<Cell> cells;  // by page, row, column
};

// The regrouped statement 3 is told from its records, which no statement
// of cells has: every record has a target row (STRANA) of 1 or more, an
// account of the six-digit chart in RAD (1000 to 999999: the classes 0 to
// 9 without the accounts below 001000, which no chart uses) and an amount
// code (1 to 20) in SLOUP. The rows of a statement are numbered far below
// 1000.
bool LooksRegrouped(const std::vector<Cell>& cells) {
  if (cells.empty()) return false;
  return std::all_of(cells.begin(), cells.end(), [](const Cell& c) {
    return c.page >= 1 && c.row >= 1000 && c.row <= 999999 && c.column >= 1 && c.column <= 20;
  });
}

// The field a statement file must have, with a text form and inside the
// record; false when the definition lacks it.
bool TextField(RecordFile& f, const char* ident, RecordFile::FieldHandle* handle) {
  const FieldDef* d = f.FindField(PStr(ident));
  if (d == nullptr) return false;
  for (const FieldDef* t : TextFields(f)) {
    if (t != d) continue;
    *handle = f.ResolveField(PStr(ident));
    return true;
  }
  return false;
}

bool ReadStatementFile(const StatementOptions& o, const std::string& path, int position,
                       StatementFile* out, std::string* error) {
  out->name = ValidUtf8(path);
  out->statement = StatementOfName(path);
  if (out->statement == 0) out->statement = position;
  ErrorCapture capture;
  DataFile data;
  if (!OpenDataFile(path, o.definition, &capture, &data, error)) return false;
  RecordFile& f = *data.file;
  f.SetBlockIo(true);
  RecordFile::FieldHandle page_field, row_field, column_field, amount_field, whole_field,
      second_field;
  for (auto [ident, handle] : {std::pair{"STRANA", &page_field}, std::pair{"RAD", &row_field},
                               std::pair{"SLOUP", &column_field}, std::pair{"KCS", &amount_field},
                               std::pair{"KCStis", &whole_field}}) {
    if (!TextField(f, ident, handle)) {
      *error = out->name + ": není soubor výkazu (definice PV120): chybí položka " + ident;
      return false;
    }
  }
  if (o.whole) amount_field = whole_field;
  const bool has_second = TextField(f, o.whole ? "POMOC" : "KCD", &second_field);
  const int decimals = o.whole ? 0 : 2;

  CellSums sums;
  CellsByBytes by_bytes;
  auto span_size = [](const RecordFile::FieldHandle& h) {
    return static_cast<size_t>(std::max(0, h.span_end - h.span_begin));
  };
  const size_t key_bytes = span_size(page_field) + span_size(row_field) + span_size(column_field);
  const bool bytes_known = span_size(page_field) > 0 && span_size(row_field) > 0 &&
                           span_size(column_field) > 0 && key_bytes <= CellsByBytes::kMaxBytes;
  Progress progress("sčítání buněk", f.RecordCount());
  LiveRecords records(&f);
  std::string why;
  // Reads a number field of the record; false with *error at a bad text.
  auto number = [&](const RecordFile::FieldHandle& field, int places, int64_t* value) {
    const PStr text = f.GetField(field);
    if (ParseAmount(text.view(), places, value, &why)) return true;
    *error = out->name + ": věta " + std::to_string(records.number()) + ": položka " +
             KamToUtf8(field.ident.view()) + " „" + std::string(TrimBlanksView(KamToUtf8(text.view()))) + "“ " + why;
    return false;
  };
  auto too_large = [&](const Cell& c) {
    *error = out->name + ": věta " + std::to_string(records.number()) + ": součet buňky (strana " +
             std::to_string(c.page) + ", řádek " + std::to_string(c.row) + ", sloupec " +
             std::to_string(c.column) + ") je příliš velký";
    return false;
  };
  while (records.Next([&] {
    progress.Update(records.number());
    return !capture.Has();
  })) {
    if (capture.Has()) capture.Take({});  // a "VM" of another type counts as live
    CellsByBytes::Key key;
    uint32_t n = 0;
    if (bytes_known) {
      key = CellsByBytes::KeyOf(f.FieldBytes(page_field), f.FieldBytes(row_field),
                                f.FieldBytes(column_field));
    }
    if (!bytes_known || !by_bytes.Find(key, &n)) {
      int64_t page, row, column;
      if (!number(page_field, 0, &page) || !number(row_field, 0, &row) ||
          !number(column_field, 0, &column)) {
        return false;
      }
      n = sums.Find(page, row, column);
      if (bytes_known) by_bytes.Put(key, n);
    }
    int64_t amount, second;
    if (!number(amount_field, decimals, &amount)) return false;
    Cell& c = sums.at(n);
    if (!AddAmount(&c.amount, amount)) return too_large(c);
    if (has_second && IsAccountRow(c)) {
      if (!number(second_field, decimals, &second)) return false;
      if (!AddAmount(&c.second, second)) return too_large(c);
    }
  }
  progress.Done();
  if (records.failed()) {
    *error = "věta " + std::to_string(records.number()) + ": " + capture.Take(data.MessagePaths());
    return false;
  }
  f.Close();
  out->cells = sums.Sorted();
  out->regrouped = LooksRegrouped(out->cells);
  return true;
}

// Lays the summed files out as tables or as flat rows.
class Layout {
 public:
  Layout(const StatementOptions& o, const Captions& captions)
      : captions_(captions),
        decimals_(o.whole ? 0 : 2),
        style_(o.plain_numbers ? NumberStyle::kPlain : NumberStyle::kCzech) {}

  void AddTables(const StatementFile& file, ReportDocument* doc) const;
  void AddRows(const StatementFile& file, FlatTable* flat) const;

 private:
  std::string Caption(const StatementFile& file, int64_t page, int64_t row) const {
    const std::string* c = captions_.Find({file.statement, page, row});
    return c != nullptr ? *c : std::string();
  }
  std::string Money(int64_t v) const { return AmountText(v, decimals_, style_); }
  FlatValue Plain(int64_t v) const {
    return FlatValue::Number(AmountText(v, decimals_, NumberStyle::kPlain));
  }
  ReportTable Table(const StatementFile& file, std::string heading) const {
    ReportTable t;
    t.heading = "Výkaz " + std::to_string(file.statement) + heading;
    t.source = file.name;
    return t;
  }
  void AddPage(const StatementFile& file, std::span<const Cell> cells, ReportDocument* doc) const;
  void AddAccounts(const StatementFile& file, const std::vector<Cell>& cells,
                   ReportDocument* doc) const;
  void AddRegrouped(const StatementFile& file, ReportDocument* doc) const;

  const Captions& captions_;
  int decimals_;
  NumberStyle style_;
};

void Layout::AddTables(const StatementFile& file, ReportDocument* doc) const {
  if (file.cells.empty()) {
    ReportTable t = Table(file, "");
    t.empty = "soubor nemá žádnou platnou větu";
    doc->tables.push_back(std::move(t));
    return;
  }
  if (file.regrouped) {
    AddRegrouped(file, doc);
    return;
  }
  // Pages in ascending order; the rows of unmatched accounts come last.
  std::vector<Cell> accounts, page;
  for (size_t i = 0; i < file.cells.size(); i++) {
    const Cell& c = file.cells[i];
    if (IsAccountRow(c)) {
      accounts.push_back(c);
    } else {
      page.push_back(c);
    }
    const bool page_ends = i + 1 == file.cells.size() || file.cells[i + 1].page != c.page;
    if (page_ends && !page.empty()) {
      AddPage(file, page, doc);
      page.clear();
    }
  }
  if (!accounts.empty()) AddAccounts(file, accounts, doc);
}

// A page: its rows in ascending order, its columns in ascending order of
// their numbers, whichever rows they occur on, each headed by its number.
void Layout::AddPage(const StatementFile& file, std::span<const Cell> cells,
                     ReportDocument* doc) const {
  const int64_t page = cells.front().page;
  ReportTable t = Table(file, ", strana " + std::to_string(page));
  std::vector<int64_t> columns;
  for (const Cell& c : cells) columns.push_back(c.column);
  std::sort(columns.begin(), columns.end());
  columns.erase(std::unique(columns.begin(), columns.end()), columns.end());
  const size_t first = captions_.loaded() ? 2 : 1;
  t.columns.push_back({"řádek", true, false});
  if (captions_.loaded()) t.columns.push_back({"text řádku", false, true});
  for (int64_t column : columns) {
    t.columns.push_back({"sl. " + std::to_string(column), true, false});
  }
  for (size_t i = 0; i < cells.size();) {
    const int64_t row = cells[i].row;
    ReportRow r;
    r.cells.resize(t.columns.size());
    r.cells[0] = std::to_string(row);
    if (captions_.loaded()) r.cells[1] = Caption(file, page, row);
    for (; i < cells.size() && cells[i].row == row; i++) {
      const size_t at =
          std::lower_bound(columns.begin(), columns.end(), cells[i].column) - columns.begin();
      r.cells[first + at] = Money(cells[i].amount);
    }
    t.rows.push_back(std::move(r));
  }
  doc->tables.push_back(std::move(t));
}

void Layout::AddAccounts(const StatementFile& file, const std::vector<Cell>& cells,
                         ReportDocument* doc) const {
  ReportTable t = Table(file, ", účty mimo řádky výkazu");
  t.columns = {
      {"řádek", false, false}, {"částka (OM)", true, false}, {"druhá částka (OD)", true, false}};
  for (const Cell& c : cells) {
    t.rows.push_back({{"účet " + AccountText(c.row), Money(c.amount), Money(c.second)}, false});
  }
  doc->tables.push_back(std::move(t));
}

// The regrouped statement by target row, account and amount code; a target
// row takes the caption of that row on page 1 of its statement.
void Layout::AddRegrouped(const StatementFile& file, ReportDocument* doc) const {
  ReportTable t = Table(file, ", přeskupený");
  t.columns.push_back({"řádek", true, false});
  if (captions_.loaded()) t.columns.push_back({"text řádku", false, true});
  t.columns.push_back({"účet", false, false});
  t.columns.push_back({"kód", true, false});
  t.columns.push_back({"částka", true, false});
  for (const Cell& c : file.cells) {
    ReportRow r;
    r.cells.push_back(std::to_string(c.page));
    if (captions_.loaded()) r.cells.push_back(Caption(file, 1, c.page));
    r.cells.push_back(AccountText(c.row));
    r.cells.push_back(std::to_string(c.column));
    r.cells.push_back(Money(c.amount));
    t.rows.push_back(std::move(r));
  }
  doc->tables.push_back(std::move(t));
}

const std::vector<std::string> kFlatColumns = {
    "file", "statement", "page", "row", "column", "account", "caption", "amount", "second_amount"};

void Layout::AddRows(const StatementFile& file, FlatTable* flat) const {
  auto number = [](int64_t v) { return FlatValue::Number(std::to_string(v)); };
  auto caption = [](std::string text) {
    return text.empty() ? FlatValue::None() : FlatValue::Text(std::move(text));
  };
  for (const Cell& c : file.cells) {
    std::vector<FlatValue> row = {FlatValue::Text(file.name), number(file.statement)};
    if (file.regrouped) {
      row.insert(row.end(), {FlatValue::None(), number(c.page), number(c.column),
                             FlatValue::Text(AccountText(c.row)), caption(Caption(file, 1, c.page)),
                             Plain(c.amount), FlatValue::None()});
    } else if (IsAccountRow(c)) {
      row.insert(
          row.end(),
          {number(c.page), number(c.row), number(c.column), FlatValue::Text(AccountText(c.row)),
           FlatValue::Text("účet " + AccountText(c.row)), Plain(c.amount), Plain(c.second)});
    } else {
      row.insert(row.end(),
                 {number(c.page), number(c.row), number(c.column), FlatValue::None(),
                  caption(Caption(file, c.page, c.row)), Plain(c.amount), FlatValue::None()});
    }
    flat->rows.push_back(std::move(row));
  }
}

}  // namespace

int StatementOfName(const std::string& path) {
  const size_t slash = path.find_last_of("/\\");
  const std::string_view name =
      std::string_view(path).substr(slash == std::string::npos ? 0 : slash + 1);
  if (name.size() < 4) return 0;
  std::string head(name.substr(0, 4));
  for (char& c : head) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  if (head == "P12A") return 1;
  if (head == "P12B") return 2;
  if (head == "P12C") return 3;
  return 0;
}

int RunStatement(const StatementOptions& options) {
  Captions captions;
  std::string error;
  std::vector<std::string> inputs = options.paths;
  inputs.push_back(options.captions);
  if (!OutputIsNoInput(options.output, inputs, &error)) {
    PrintError(error);
    return 1;
  }
  if (!options.captions.empty() &&
      !captions.LoadStatementRows(options.captions, options.captions_definition, &error)) {
    PrintError(error);
    return 1;
  }
  std::vector<StatementFile> files(options.paths.size());
  for (size_t i = 0; i < files.size(); i++) {
    if (!ReadStatementFile(options, options.paths[i], static_cast<int>(i) + 1, &files[i], &error)) {
      PrintError(error);
      return 1;
    }
  }
  const Layout layout(options, captions);
  std::string report;
  if (options.format == ReportFormat::kCsv || options.format == ReportFormat::kJson) {
    FlatTable flat;
    flat.columns = kFlatColumns;
    for (const StatementFile& f : files) layout.AddRows(f, &flat);
    report = options.format == ReportFormat::kCsv ? RenderCsv(flat) : RenderJson(flat);
  } else {
    ReportDocument doc;
    doc.title = ValidUtf8(options.title);
    if (doc.title.empty() && options.format == ReportFormat::kHtml) {
      for (const StatementFile& f : files) doc.title += (doc.title.empty() ? "" : ", ") + f.name;
    }
    for (const StatementFile& f : files) {
      // The statements follow one another on a sheet unless each is asked
      // to begin one.
      const size_t first = doc.tables.size();
      layout.AddTables(f, &doc);
      if (options.page_per_statement && first < doc.tables.size()) doc.tables[first].new_page = true;
    }
    if (options.format == ReportFormat::kPdf) return WritePdfReport(options.output, doc) ? 0 : 1;
    if (options.format == ReportFormat::kXlsx) {
      // A sheet for each page, its amounts as numbers.
      if (!RenderXlsx(doc, XlsxSheets::kPerTable, "", options.output, &report, &error)) {
        PrintError(error);
        return 1;
      }
    } else {
      report = options.format == ReportFormat::kHtml ? RenderHtml(doc) : RenderText(doc);
    }
  }
  return WriteReport(options.output, report) ? 0 : 1;
}

const char kStatementUsage[] =
    "Použití: rda statement SOUBOR... [--captions POPISY]\n"
    "                      [--format text|csv|json|html|xlsx|pdf] [--page-per-statement]\n"
    "                      [--whole] [--output VÝSTUP] [--title TITULEK] [--plain-numbers]\n"
    "\n"
    "Ukáže výkazy, které PV120 zapisuje po buňkách (P12A, P12B, P12C, definice\n"
    "PV120), jako tabulky: platné věty sečte po stránkách (STRANA), řádcích (RAD)\n"
    "a sloupcích (SLOUP) přesně na haléře; každá strana je tabulka s řádky\n"
    "a sloupci podle čísel, prázdná buňka tam, kde žádná věta nebyla. Výkaz určuje\n"
    "jméno souboru (P12A 1, P12B 2, P12C 3), jinak pořadí souborů. Řádky účtů\n"
    "mimo řádky výkazu 3 (STRANA 0) jsou „účet 518100“ s oběma částkami;\n"
    "přeskupený výkaz 3 (PV120 typ 3 a „4“) se pozná z vět a ukáže se jako\n"
    "cílový řádek, účet, kód částky a částka.\n"
    "\n"
    "  --captions POPISY   popisy řádků: CSV statement,page,row,caption v UTF-8\n"
    "                      (jméno končí .csv) nebo struktura výkazů STR21.RDA\n"
    "                      (definice STRUK21, položka NAZEV)\n"
    "  --captions-def DEF  definice .RDF prosté struktury (jinak stejné jméno .RDF)\n"
    "  --def DEFINICE.RDF  definice prostých souborů výkazů\n"
    "  --format text       tabulky pro terminál (výchozí)\n"
    "  --format csv        CSV, řádek na buňku: file,statement,page,row,column,\n"
    "                      account,caption,amount,second_amount\n"
    "  --format json       totéž jako pole objektů\n"
    "  --format html       jedna stránka pro prohlížeč a tisk na A4\n"
    "  --format pdf        listy A4 k tisku a archivaci (na terminál jen s --output)\n"
    "  --page-per-statement  každý výkaz na novém listu (jinak výkazy plynou\n"
    "                      za sebou)\n"
    "  --format xlsx       sešit pro tabulkový procesor (jen s --output): list\n"
    "                      na každou stranu, popisy řádků v prvním sloupci,\n"
    "                      částky jako čísla\n"
    "  --whole             celé Kč (KCStis) místo Kč s haléři (KCS)\n"
    "  --output VÝSTUP     do souboru; vznikne celý, nebo vůbec\n"
    "  --title TITULEK     titulek (výchozí jména souborů)\n"
    "  --plain-numbers     částky jako 1250000.00 místo 1 250 000,00\n"
    "\n"
    "Příklad:\n"
    "  rda statement data/P12A03.RDA data/P12B03.RDA --captions popisy.csv \\\n"
    "      --format html --output vykazy.html\n";

int StatementCommand(SubcommandCall& call) {
  static constexpr Option kOptions[] = {{"--captions", true}, {"--captions-def", true},
                                        {"--def", true},      {"--format", true},
                                        {"--whole", false},   {"--output", true},
                                        {"--title", true},    {"--plain-numbers", false},
                                        {"--page-per-statement", false}};
  int exit_code = 0;
  if (!call.Read(kOptions, kOneOrMore, "rda statement čeká aspoň jeden soubor výkazu", &exit_code)) {
    return exit_code;
  }
  StatementOptions o;
  o.paths = call.positional();
  o.definition = call.Value("--def");
  o.captions = call.Value("--captions");
  o.captions_definition = call.Value("--captions-def");
  o.whole = call.Flag("--whole");
  o.page_per_statement = call.Flag("--page-per-statement");
  if (const int refused = ReadReportOptions(call, &o); refused != 0) return refused;
  return RunStatement(o);
}

}  // namespace pv
