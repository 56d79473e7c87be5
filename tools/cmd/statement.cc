// rda statement: the cells of statement files summed, and laid out as the
// printed statements (tools/report/statement_report.h). Reading the cells
// and the options are kept here beside the usage, as every subcommand is.

#include "tools/cmd/statement.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <span>

#include "recfile/live_records.h"
#include "support/large_alloc.h"
#include "support/platform.h"
#include "support/text.h"
#include "tools/common/field_text.h"
#include "tools/common/mix_bits.h"
#include "tools/common/output_file.h"
#include "tools/common/rda_console.h"
#include "tools/common/rda_file.h"
#include "tools/common/rda_text.h"
#include "tools/report/captions.h"
#include "tools/report/cell_sums.h"
#include "tools/report/pdf_renderer.h"
#include "tools/report/render_flat.h"
#include "tools/report/render_html.h"
#include "tools/report/render_text.h"
#include "tools/report/render_xlsx.h"
#include "tools/report/statement_layout.h"
#include "tools/report/statement_report.h"

namespace pv {

namespace {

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

  static uint64_t Hash(const Key& k) { return MixBits(k.a ^ MixBits(k.b)); }
  void Place(const Key& key, uint32_t cell) {
    const uint64_t mask = slots_.size() - 1;
    uint64_t i = Hash(key) & mask;
    while (slots_[i].cell != 0) i = (i + 1) & mask;
    slots_[i] = Slot{key, cell};
  }
  void Grow() {
    std::vector<Slot, LargeAllocator<Slot>> old(2 * slots_.size());
    old.swap(slots_);
    for (const Slot& s : old) {
      if (s.cell != 0) Place(s.key, s.cell);
    }
  }

  std::vector<Slot, LargeAllocator<Slot>> slots_;
  size_t used_ = 0;
};

// The regrouped statement 3 is told from its records, which no statement
// of cells has: every record has a target row (STRANA) of 1 or more, an
// account of the six-digit chart in RAD (1000 to 999999: the classes 0 to
// 9 without the accounts below 001000, which no chart uses) and an amount
// code (1 to 20) in SLOUP. The rows of a statement are numbered far below
// 1000.
bool LooksRegrouped(const StatementCells& cells) {
  if (cells.empty()) return false;
  return std::all_of(cells.begin(), cells.end(), [](const StatementCell& c) {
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

// Records read between two looks at how many cells their bytes found.
constexpr size_t kBytesTried = 1 << 14;

Status ReadStatementFile(const StatementOptions& o, const std::string& path, int position,
                         StatementFile* out) {
  out->name = ValidUtf8(path);
  out->statement = StatementOfName(path);
  if (out->statement == 0) out->statement = position;
  ErrorCapture capture;
  DataFile data;
  if (Status s = OpenDataFile(path, o.definition, &capture, &data); !s.ok()) return s;
  RecordFile& f = *data.file;
  f.SetBlockIo(true);
  RecordFile::FieldHandle page_field, row_field, column_field, amount_field, whole_field,
      second_field;
  for (auto [ident, handle] : {std::pair{"STRANA", &page_field}, std::pair{"RAD", &row_field},
                               std::pair{"SLOUP", &column_field}, std::pair{"KCS", &amount_field},
                               std::pair{"KCStis", &whole_field}}) {
    if (!TextField(f, ident, handle)) {
      return Status::Error(out->name + ": není soubor výkazu (definice PV120): chybí položka " +
                           ident);
    }
  }
  if (o.whole) amount_field = whole_field;
  const bool has_second = TextField(f, o.whole ? "POMOC" : "KCD", &second_field);
  const int decimals = o.whole ? 0 : 2;

  CellSums sums(static_cast<size_t>(std::max(0, f.RecordCount())));
  CellsByBytes by_bytes;
  size_t looked_up = 0, found = 0;  // cells looked up by their bytes, and found
  auto span_size = [](const RecordFile::FieldHandle& h) {
    return static_cast<size_t>(std::max(0, h.span_end - h.span_begin));
  };
  const size_t key_bytes = span_size(page_field) + span_size(row_field) + span_size(column_field);
  bool bytes_known = span_size(page_field) > 0 && span_size(row_field) > 0 &&
                     span_size(column_field) > 0 && key_bytes <= CellsByBytes::kMaxBytes;
  Progress progress("sčítání buněk", f.RecordCount());
  LiveRecords records(&f);
  std::string why;
  // The number fields' texts, as GetField gives them, read fast.
  auto text_of = [&](const RecordFile::FieldHandle& h) {
    return FieldText(f, *f.FindField(h.ident));
  };
  const FieldText page_text = text_of(page_field), row_text = text_of(row_field),
                  column_text = text_of(column_field), amount_text = text_of(amount_field),
                  second_text = text_of(has_second ? second_field : amount_field);
  FieldText::Holder holder;
  Status failure;
  // Reads a number field of the record; false, with the failure kept, at a
  // bad text. A decimal with as many decimals as asked is its digits.
  auto number = [&](const FieldText& field, int places, int64_t* value) {
    uint64_t digits;
    bool negative;
    if (field.decimal_places() == places && field.DecimalDigits(f, &digits, &negative)) {
      *value = negative ? -static_cast<int64_t>(digits) : static_cast<int64_t>(digits);
      return true;
    }
    if (places == 0 && field.BitValue(f, value)) return true;
    const std::string_view text = field.Text(f, &holder);
    if (ParseAmount(text, places, value, &why)) return true;
    failure = Status::Error(out->name + ": věta " + std::to_string(records.number()) +
                            ": položka " + KamToUtf8(field.handle().ident.view()) + " „" +
                            std::string(TrimBlanksView(KamToUtf8(text))) + "“ " + why);
    return false;
  };
  CellSums::Overflow overflow;
  auto too_large = [&](const CellSums::Overflow& o) {
    return Status::Error(out->name + ": věta " + std::to_string(o.record) +
                         ": součet buňky (strana " + std::to_string(o.cell.page) + ", řádek " +
                         std::to_string(o.cell.row) + ", sloupec " + std::to_string(o.cell.column) +
                         ") je příliš velký");
  };
  // A failure that ends the reading, unless a sum failed at a record before.
  auto failed = [&](Status status) { return sums.Sum(&overflow) ? status : too_large(overflow); };
  while (records.Next([&] {
    progress.Update(records.number());
    return !capture.Has();
  })) {
    if (capture.Has()) capture.Take({});  // a "VM" of another type counts as live
    CellsByBytes::Key key;
    uint32_t n = 0;  // the cell found by its bytes
    StatementCell cell{};
    // A file of mostly distinct cells finds few by their bytes: the table
    // of bytes is then given up, and each cell read once.
    if (bytes_known && ++looked_up % kBytesTried == 0 && 2 * found < looked_up) {
      bytes_known = false;
      by_bytes = CellsByBytes();
    }
    if (bytes_known) {
      key = CellsByBytes::KeyOf(f.FieldBytes(page_field), f.FieldBytes(row_field),
                                f.FieldBytes(column_field));
    }
    if (bytes_known && by_bytes.Find(key, &n)) {
      found++;
      cell = sums.At(n);
    } else {
      if (!number(page_text, 0, &cell.page) || !number(row_text, 0, &cell.row) ||
          !number(column_text, 0, &cell.column)) {
        return failed(failure);
      }
      if (bytes_known) {
        n = static_cast<uint32_t>(sums.Index(cell.page, cell.row, cell.column));
        by_bytes.Put(key, n);
      }
    }
    int64_t amount, second = 0;
    if (!number(amount_text, decimals, &amount)) return failed(failure);
    // The amount is summed before the second amount is read.
    const bool second_failed =
        has_second && IsAccountRow(cell) && !number(second_text, decimals, &second);
    if (second_failed) second = 0;
    if (bytes_known ? !sums.AddTo(n, amount, second, records.number(), &overflow)
                    : !sums.Add(cell.page, cell.row, cell.column, amount, second, records.number(),
                                &overflow)) {
      return too_large(overflow);
    }
    if (second_failed) return failed(failure);
  }
  progress.Done();
  if (records.failed()) {
    return failed(Status::Error("věta " + std::to_string(records.number()) + ": " +
                                capture.Take(data.MessagePaths())));
  }
  if (!sums.Sum(&overflow)) return too_large(overflow);
  f.Close();
  out->cells = sums.Take();
  out->regrouped = LooksRegrouped(out->cells);
  return Status();
}

// The month a set of files holds by their names; 0 when no name tells.
// A failure when two names tell different months.
Status MonthOfFiles(const std::vector<std::string>& paths, int* month) {
  *month = 0;
  std::string first;
  for (const std::string& p : paths) {
    const int m = MonthOfName(p);
    if (m == 0) continue;
    if (*month != 0 && m != *month) {
      return Status::Error("soubory jsou z různých měsíců: " + ValidUtf8(first) + " a " +
                           ValidUtf8(p));
    }
    *month = m;
    first = p;
  }
  return Status();
}

std::string TwoDigits(int n) { return (n < 10 ? "0" : "") + std::to_string(n); }

// This period and the other's, from the options, the layout and the names
// of the files. With a layout the period must be known whole: a statement
// to file and sign needs its year, which no file of the programs holds.
Status FindPeriods(const StatementOptions& o, const StatementLayout* layout, ReportPeriod* period,
                   ReportPeriod* other) {
  ReportPeriod given;
  if (!o.period.empty()) {
    ParsePeriod(o.period, &given);  // read when the options were
  } else if (layout != nullptr) {
    given = layout->period;
  }
  int month = 0;
  if (Status s = MonthOfFiles(o.paths, &month); !s.ok()) return s;
  *period = given;
  if (given.month == 0) {
    period->month = month;
  } else if (month != 0 && month != given.month) {
    return Status::Error("soubory výkazů jsou podle jmen za měsíc " + TwoDigits(month) +
                         ", období je " + std::to_string(given.year) + "-" +
                         TwoDigits(given.month));
  }
  if (layout != nullptr && period->month == 0) {
    return Status::Error(
        "měsíc období není znám (jména souborů ho neříkají): zadejte --period RRRR-MM");
  }
  if (layout != nullptr && period->year == 0) {
    return Status::Error(
        "rok období není znám: zadejte --period " +
        (period->month != 0 ? "RRRR-" + TwoDigits(period->month) : std::string("RRRR-MM")) +
        " (nebo period = \"RRRR\" v rozvržení)");
  }
  *other = ReportPeriod();
  if (o.compare.empty()) return Status();
  if (!o.compare_period.empty()) {
    ParsePeriod(o.compare_period, other);
    return Status();
  }
  int other_month = 0;
  if (Status s = MonthOfFiles(o.compare, &other_month); !s.ok()) return s;
  if (other_month != 0) *other = MonthBefore(*period, other_month);
  if (period->year == 0) other->year = 0;
  return Status();
}

std::string FailureText(const ReportCheck& c, int decimals) {
  auto money = [&](int64_t v) { return AmountText(v, decimals, NumberStyle::kCzech); };
  std::string text = "kontrola „" + c.name + "“ nesouhlasí";
  if (!c.column.empty()) text += ", " + c.column;
  int64_t difference = 0;
  text += ": " + money(c.left_value) + " a " + money(c.right_value);
  if (!__builtin_sub_overflow(c.left_value, c.right_value, &difference)) {
    text += ", rozdíl " + money(difference);
  }
  return text;
}

}  // namespace

Status RunStatement(const StatementOptions& options) {
  Captions captions(options.captions_form);
  std::vector<std::string> inputs = options.paths;
  inputs.insert(inputs.end(), options.compare.begin(), options.compare.end());
  inputs.push_back(options.captions);
  inputs.push_back(options.layout);
  if (Status s = OutputIsNoInput(options.output, inputs); !s.ok()) return s;
  StatementLayout layout;
  if (!options.layout.empty()) {
    std::string text;
    if (Status s = ReadWholeFile(options.layout, &text); !s.ok()) return s;
    if (Status s = ParseStatementLayout(ValidUtf8(options.layout), text, &layout); !s.ok()) {
      return s;
    }
  }
  const StatementLayout* with_layout = options.layout.empty() ? nullptr : &layout;
  StatementReportOptions ro;
  ro.layout = with_layout;
  if (Status s = FindPeriods(options, with_layout, &ro.period, &ro.other_period); !s.ok()) {
    return s;
  }
  if (!options.captions.empty()) {
    Status s = captions.LoadStatementRows(options.captions, options.captions_definition);
    if (!s.ok()) return s;
  }
  auto read = [&](const std::vector<std::string>& paths, std::vector<StatementFile>* files) {
    files->resize(paths.size());
    for (size_t i = 0; i < paths.size(); i++) {
      Status s = ReadStatementFile(options, paths[i], static_cast<int>(i) + 1, &(*files)[i]);
      if (!s.ok()) return s;
    }
    return Status();
  };
  std::vector<StatementFile> files, others;
  if (Status s = read(options.paths, &files); !s.ok()) return s;
  if (Status s = read(options.compare, &others); !s.ok()) return s;
  ro.captions = &captions;
  ro.decimals = options.whole ? 0 : 2;
  ro.style = options.plain_numbers ? NumberStyle::kPlain : NumberStyle::kCzech;
  ro.others = options.compare.empty() ? nullptr : &others;
  ro.changed_only = options.changed_only;
  ro.page_per_statement = options.page_per_statement;
  ro.title = ValidUtf8(options.title);
  if (ro.title.empty() && with_layout == nullptr && options.format == ReportFormat::kHtml) {
    for (const StatementFile& f : files) ro.title += (ro.title.empty() ? "" : ", ") + f.name;
  }
  std::vector<ReportCheck> checks;
  if (Status s = EvaluateChecks(files, ro, &checks); !s.ok()) return s;

  // Standard output takes the report in pieces as it is made; a file is
  // written whole at the end.
  std::string whole;
  ReportSink collected(&whole);
  ReportSink pieces([](std::string_view piece) { return WriteReport("", piece).ok(); });
  ReportSink& sink =
      options.output.empty() && options.format != ReportFormat::kXlsx ? pieces : collected;
  if (options.format == ReportFormat::kCsv || options.format == ReportFormat::kJson) {
    FlatWriter writer(options.format, StatementFlatColumns(ro), &sink);
    if (Status s = WriteStatementRows(files, ro, &writer); !s.ok()) return s;
    writer.Finish();
  } else {
    ReportDocument doc;
    if (Status s = BuildStatementDocument(files, ro, &doc); !s.ok()) return s;
    files.clear();
    files.shrink_to_fit();
    if (options.format == ReportFormat::kPdf) {
      // Written sheet by sheet, to the file or standard output.
      if (Status s = WritePdfReport(options.output, doc); !s.ok()) return s;
    } else if (options.format == ReportFormat::kXlsx) {
      // A sheet for each page, its amounts as numbers; the checks on one of
      // their own.
      Status s = RenderXlsx(doc, XlsxSheets::kPerTable, "", options.output, &whole);
      if (!s.ok()) return s;
    } else if (options.format == ReportFormat::kHtml) {
      RenderHtml(doc, &sink);
    } else {
      RenderText(doc, &sink);
    }
  }
  if (!sink.Finish()) return OutputRefused();
  if (options.format != ReportFormat::kPdf && &sink == &collected) {
    if (Status s = WriteReport(options.output, whole); !s.ok()) return s;
  }
  // With --check every failed check is a line of standard error.
  bool failed = false;
  for (const ReportCheck& c : checks) {
    if (!c.evaluated || c.ok || !options.check) continue;
    PrintError(FailureText(c, ro.decimals));
    failed = true;
  }
  return failed ? Status::ProblemsShown() : Status();
}

const char kStatementUsage[] =
    "Použití: rda statement SOUBOR... [--layout ROZVRŽENÍ.toml [--period RRRR-MM] [--check]]\n"
    "                      [--compare SOUBOR]... [--changed] [--captions POPISY]\n"
    "                      [--format text|csv|json|html|xlsx|pdf] [--page-per-statement]\n"
    "                      [--captions-def DEF] [--captions-sep ZNAK] [--captions-excel]\n"
    "                      [--captions-encoding utf8|cp1250] [--def DEFINICE.RDF]\n"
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
    "S rozvržením (TOML, viz docs/statements.md) jsou výkazy takové, jak je firma\n"
    "podává a podepisuje: firma, IČO, sídlo, názvy výkazů a stran, období\n"
    "(„k 31. 3. 2026“, „za období 1. 1. – 31. 3. 2026“), nadpisy sloupců, texty\n"
    "a úrovně řádků, součtové řádky, podpisy a oddíl kontrol (aktiva = pasiva).\n"
    "\n"
    "  --layout ROZVRŽENÍ  rozvržení výkazů firmy (TOML v UTF-8)\n"
    "  --period RRRR-MM    období; RRRR: měsíc ze jmen souborů (P12A03: březen);\n"
    "                      bez --period platí period z rozvržení, jinak chyba\n"
    "  --check             nesouhlasící kontrola ukončí rda kódem 1 (výkaz se\n"
    "                      přesto zapíše, rozdíly jdou na chybový výstup)\n"
    "  --compare SOUBOR    soubor výkazu jiného období (lze opakovat): ke každému\n"
    "                      sloupci toto období, jiné období, změna a změna v %\n"
    "  --compare-period RRRR-MM  období srovnávaných souborů (jinak měsíc z jejich\n"
    "                      jmen, v roce, kdy byl naposledy před tímto obdobím)\n"
    "  --changed           s --compare jen řádky, jejichž částky se změnily\n"
    "  --captions POPISY   popisy řádků: CSV statement,page,row,caption v UTF-8\n"
    "                      (jméno končí .csv) nebo struktura výkazů STR21.RDA\n"
    "                      (definice STRUK21, položka NAZEV)\n"
    "  --captions-def DEF  definice .RDF prosté struktury (jinak stejné jméno .RDF)\n"
    "  --captions-sep ZNAK oddělovač seznamu popisů místo čárky (;, tab, |)\n"
    "  --captions-encoding utf8\n"
    "                      seznam popisů v UTF-8 (výchozí)\n"
    "  --captions-encoding cp1250\n"
    "                      seznam popisů ve Windows-1250, jak jej ukládá starší Excel\n"
    "  --captions-excel    seznam popisů z českého Excelu či LibreOffice: oddělovač ;\n"
    "                      (kódování podle --captions-encoding; BOM pozná rda sama)\n"
    "  --def DEFINICE.RDF  definice prostých souborů výkazů\n"
    "  --format text       tabulky pro terminál (výchozí)\n"
    "  --format csv        CSV, řádek na buňku: file,statement,page,row,column,\n"
    "                      account,caption,amount,second_amount (s rozvržením,\n"
    "                      srovnáním a kontrolami další sloupce, viz rda(1))\n"
    "  --format json       totéž jako pole objektů\n"
    "  --format html       jedna stránka pro prohlížeč a tisk na A4\n"
    "  --format pdf        listy A4 k tisku a archivaci (na terminál jen s --output)\n"
    "  --page-per-statement  každý výkaz na novém listu (jinak výkazy plynou\n"
    "                      za sebou, nežádá-li rozvržení jinak)\n"
    "  --format xlsx       sešit pro tabulkový procesor (jen s --output): list\n"
    "                      na každou stranu, popisy řádků v prvním sloupci,\n"
    "                      částky jako čísla, kontroly na listu Kontroly\n"
    "  --whole             celé Kč (KCStis) místo Kč s haléři (KCS)\n"
    "  --output VÝSTUP     do souboru; vznikne celý, nebo vůbec. Bez --format\n"
    "                      určí formát přípona: .txt, .csv, .json, .html, .xlsx, .pdf\n"
    "  --title TITULEK     titulek (výchozí jména souborů)\n"
    "  --plain-numbers     částky jako 1250000.00 místo 1 250 000,00\n"
    "\n"
    "Příklady:\n"
    "  rda statement data/P12A03.RDA data/P12B03.RDA --captions popisy.csv \\\n"
    "      --format html --output vykazy.html\n"
    "  rda statement data/P12A03.RDA data/P12B03.RDA --layout vykazy.toml \\\n"
    "      --period 2026-03 --check --compare unor/P12A02.RDA --compare unor/P12B02.RDA\n";

Status StatementCommand(SubcommandCall& call) {
  static constexpr Option kOptions[] = {
      {"--captions", true},        {"--captions-def", true},
      {"--captions-sep", true},    {"--captions-encoding", true},
      {"--captions-excel", false}, {"--def", true},
      {"--format", true},          {"--whole", false},
      {"--output", true},          {"--title", true},
      {"--plain-numbers", false},  {"--layout", true},
      {"--period", true},          {"--check", false},
      {"--compare", true},         {"--compare-period", true},
      {"--changed", false},        {"--page-per-statement", false}};
  if (Status s = call.Read(kOptions, kOneOrMore, "rda statement čeká aspoň jeden soubor výkazu");
      !s.ok()) {
    return s;
  }
  StatementOptions o;
  o.paths = call.positional();
  o.definition = call.Value("--def");
  o.captions = call.Value("--captions");
  o.captions_definition = call.Value("--captions-def");
  o.whole = call.Flag("--whole");
  o.layout = call.Value("--layout");
  o.period = call.Value("--period");
  o.check = call.Flag("--check");
  o.compare = call.Values("--compare");
  o.compare_period = call.Value("--compare-period");
  o.changed_only = call.Flag("--changed");
  o.page_per_statement = call.Flag("--page-per-statement");
  ReportPeriod p;
  for (const std::string* period : {&o.period, &o.compare_period}) {
    if (!period->empty() && !ParsePeriod(*period, &p)) {
      return call.UsageError("období " + *period + " není RRRR-MM ani RRRR (například 2026-03)");
    }
  }
  if (!o.compare_period.empty() && p.month == 0) {
    return call.UsageError("--compare-period čeká RRRR-MM");
  }
  if (o.check && o.layout.empty()) {
    return call.UsageError("--check ověřuje kontroly rozvržení: zadejte --layout");
  }
  if (o.changed_only && o.compare.empty()) {
    return call.UsageError("--changed platí jen s --compare");
  }
  if (!o.layout.empty() && !LayoutSupported()) return Status::Error(kLayoutUnsupported);
  if (Status s = ReadCaptionListForm(call, &o.captions_form); !s.ok()) return s;
  if (Status s = ReadReportOptions(call, &o); !s.ok()) return s;
  return RunStatement(o);
}

}  // namespace pv
