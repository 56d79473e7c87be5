#include "tools/cmd/summary.h"

#include <array>
#include <cstdint>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "recfile/live_records.h"
#include "support/text.h"
#include "tools/common/field_text.h"
#include "tools/common/output_file.h"
#include "tools/common/rda_console.h"
#include "tools/common/rda_file.h"
#include "tools/common/rda_text.h"
#include "tools/report/captions.h"
#include "tools/report/pdf_renderer.h"
#include "tools/report/render_flat.h"
#include "tools/report/render_html.h"
#include "tools/report/render_text.h"
#include "tools/report/render_xlsx.h"
#include "tools/report/report_output.h"

namespace pv {

namespace {

constexpr int kLines = 91;  // summary lines 1 to 91
// The tables of groups laid out as text at a time.
constexpr size_t kTextBatch = 64;

struct SummaryRecord {
  std::string zv, hs, vy;  // the keys as the file holds them, in UTF-8
  std::string md;          // a line number or an account, blanks around cut
  int64_t km = 0, kd = 0;  // haléře
  int32_t number = 0;      // the record's number in the file, from 0
};

std::string TrimmedRight(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

bool UnmatchedName(const std::string& path) {
  const size_t slash = path.find_last_of("/\\");
  std::string name = path.substr(slash == std::string::npos ? 0 : slash + 1, 6);
  for (char& c : name) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return name == "P150MD";
}

// A record as read: the texts of the keys and of MD as the file holds
// them (code page Kamenický, blanks kept), the amounts in haléře. The texts
// hold until the next record.
struct RecordView {
  std::string_view zv, hs, vy, md;
  int64_t km = 0, kd = 0;
  int32_t number = 0;
};

// Reads every live record of the file and hands it to `each`; a failure
// at the first that cannot be read or whose KM or KD is no amount.
template <typename Each>
Status ReadSummaryFile(const SummaryOptions& o, const std::string& name, Each each) {
  ErrorCapture capture;
  DataFile data;
  if (Status s = OpenDataFile(o.path, o.definition, &capture, &data); !s.ok()) return s;
  RecordFile& f = *data.file;
  f.SetBlockIo(true);
  const std::vector<const FieldDef*> text_fields = TextFields(f);
  const char* idents[6] = {"ZV", "HS", "VY", "MD", "KM", "KD"};
  std::vector<FieldText> fields;
  for (int i = 0; i < 6; i++) {
    const FieldDef* d = f.FindField(PStr(idents[i]));
    bool found = false;
    for (const FieldDef* t : text_fields) found = found || (d != nullptr && t == d);
    if (!found) {
      return Status::Error(name + ": není výstup PV150 (definice PV150): chybí položka " +
                           idents[i]);
    }
    fields.emplace_back(f, *d);
  }
  std::vector<FieldText::Holder> holders(6);
  LiveRecords records(&f);
  RecordView r;
  std::string why;
  while (records.Next([&] { return !capture.Has(); })) {
    if (capture.Has()) capture.Take({});  // a "VM" of another type counts as live
    r.number = records.number();
    r.zv = fields[0].Text(f, &holders[0]);
    r.hs = fields[1].Text(f, &holders[1]);
    r.vy = fields[2].Text(f, &holders[2]);
    r.md = fields[3].Text(f, &holders[3]);
    for (int i : {4, 5}) {
      const std::string_view text = fields[i].Text(f, &holders[i]);
      if (!ParseAmount(text, 2, i == 4 ? &r.km : &r.kd, &why)) {
        return Status::Error(name + ": věta " + std::to_string(r.number) + ": položka " +
                             idents[i] + " „" + std::string(TrimBlanksView(KamToUtf8(text))) +
                             "“ " + why);
      }
    }
    each(r);
  }
  if (records.failed()) {
    return Status::Error("věta " + std::to_string(records.number()) + ": " +
                         capture.Take(data.MessagePaths()));
  }
  f.Close();
  return Status();
}

// A text of the file in UTF-8, without the conversion where it is ASCII.
std::string_view Utf8View(std::string_view kam, std::string* buffer) {
  for (const char c : kam) {
    if (static_cast<unsigned char>(c) >= 0x80) return *buffer = KamToUtf8(kam);
  }
  return kam;
}

SummaryRecord Kept(const RecordView& v) {
  SummaryRecord r;
  r.number = v.number;
  r.zv = TrimmedRight(KamToUtf8(v.zv));
  r.hs = TrimmedRight(KamToUtf8(v.hs));
  r.vy = TrimmedRight(KamToUtf8(v.vy));
  r.md = std::string(TrimBlanksView(KamToUtf8(v.md)));
  r.km = v.km;
  r.kd = v.kd;
  return r;
}

// The line totals of one key group; a group whose records come back later
// in the file is summed into one.
struct Group {
  std::string zv, hs, vy;
  std::array<int64_t, kLines + 1> total{};
  std::array<bool, kLines + 1> has{};
};

class SummaryLayout {
 public:
  SummaryLayout(const SummaryOptions& o, const Captions& captions, std::string name)
      : o_(o), captions_(captions), name_(std::move(name)) {}

  // Adds a record of the line output to the totals of its group and of all
  // groups. Returns false for a record whose MD is longer than two
  // characters: the file is then the output of records outside the
  // ranges. The first record whose MD is no line or whose total does not
  // fit is kept as an error for SumsFailed, and sums no more.
  bool AddLine(const RecordView& r);
  // A failure when a record could not be summed.
  Status Sums() const { return sum_error_.empty() ? Status() : Status::Error(sum_error_); }
  // The report into *sink; a failure when it cannot be made.
  Status Lines(ReportSink* sink) const;
  Status Unmatched(const std::vector<SummaryRecord>& records, ReportSink* sink) const;

 private:
  static FlatValue Plain(int64_t v) {
    return FlatValue::Number(AmountText(v, 2, NumberStyle::kPlain));
  }
  std::string Caption(int line) const {
    const std::string* c = captions_.Find({line});
    return c != nullptr ? *c : std::string();
  }
  ReportTable LineTable(std::string heading, const Group& g) const;
  // The tables as the format shows them: a workbook has them on one sheet
  // named after the file, its amounts as numbers.
  Status Render(ReportDocument& doc, ReportSink* sink) const {
    doc.style = o_.plain_numbers ? NumberStyle::kPlain : NumberStyle::kCzech;
    if (o_.format == ReportFormat::kText) {
      RenderText(doc, sink);
      return Status();
    }
    if (o_.format == ReportFormat::kHtml) {
      RenderHtml(doc, sink);
      return Status();
    }
    if (o_.format == ReportFormat::kPdf) return RenderPdfBytes(doc, &sink->out());
    const size_t slash = name_.find_last_of("/\\");
    const std::string sheet = name_.substr(slash == std::string::npos ? 0 : slash + 1);
    return RenderXlsx(doc, XlsxSheets::kOne, sheet, o_.output, &sink->out());
  }
  // The title given, else the file's name in HTML, which needs one.
  std::string Title() const {
    if (!o_.title.empty()) return ValidUtf8(o_.title);
    return o_.format == ReportFormat::kHtml ? name_ : std::string();
  }

  const SummaryOptions& o_;
  const Captions& captions_;
  std::string name_;
  std::vector<Group> groups_;  // in the order they first come
  Group all_;                  // every group together
  // The groups by their keys (ZV, HS, VY joined by zero bytes), and the
  // keys as the file held them in the record before, with its group.
  std::unordered_map<std::string, size_t> index_;
  std::string previous_;
  size_t previous_group_ = 0;
  std::string key_, md_;
  std::string sum_error_;
};

bool SummaryLayout::AddLine(const RecordView& r) {
  const std::string_view md = TrimBlanksView(Utf8View(r.md, &md_));
  if (DisplayWidth(md) > 2) return false;
  if (!sum_error_.empty()) return true;
  int64_t line = 0;
  std::string why;
  if (md.empty() || !ParseAmount(md, 0, &line, &why) || line < 1 || line > kLines) {
    sum_error_ = name_ + ": věta " + std::to_string(r.number) + ": položka MD „" + std::string(md) +
                 "“ není číslo řádku 1 až 91";
    return true;
  }
  key_.assign(r.zv).append(1, '\0').append(r.hs).append(1, '\0').append(r.vy);
  if (groups_.empty() || key_ != previous_) {
    Group g{TrimmedRight(KamToUtf8(r.zv)),
            TrimmedRight(KamToUtf8(r.hs)),
            TrimmedRight(KamToUtf8(r.vy)),
            {},
            {}};
    std::string keys = g.zv + '\0' + g.hs + '\0' + g.vy;
    auto [it, added] = index_.try_emplace(std::move(keys), groups_.size());
    if (added) groups_.push_back(std::move(g));
    previous_ = key_;
    previous_group_ = it->second;
  }
  for (Group* g : {&groups_[previous_group_], &all_}) {
    if (!AddAmount(&g->total[line], r.km)) {
      sum_error_ = name_ + ": věta " + std::to_string(r.number) + ": součet řádku " +
                   std::to_string(line) + " je příliš velký";
      return true;
    }
    g->has[line] = true;
  }
  return true;
}

ReportTable SummaryLayout::LineTable(std::string heading, const Group& g) const {
  ReportTable t;
  t.heading = std::move(heading);
  t.columns.push_back({"řádek", true, false});
  if (captions_.loaded()) t.columns.push_back({"text řádku", false, true});
  t.columns.push_back({"částka", true, false});
  const uint32_t amount = captions_.loaded() ? 2 : 1;
  for (int line = 1; line <= kLines; line++) {
    if (!g.has[line]) continue;
    t.AddRow();
    t.Number(0, line);
    if (captions_.loaded() && !Caption(line).empty()) t.Text(1, Caption(line));
    t.Amount(amount, g.total[line]);
  }
  t.empty = "žádný řádek";
  return t;
}

Status SummaryLayout::Lines(ReportSink* sink) const {
  if (o_.format == ReportFormat::kCsv || o_.format == ReportFormat::kJson) {
    FlatWriter flat(o_.format, {"table", "zv", "hs", "vy", "line", "caption", "amount"}, sink);
    auto add = [&](const Group& g, bool total) {
      for (int line = 1; line <= kLines; line++) {
        if (!g.has[line]) continue;
        const std::string caption = Caption(line);
        flat.Row({FlatValue::Text(total ? "total" : "group"),
                  total ? FlatValue::None() : FlatValue::Text(g.zv),
                  total ? FlatValue::None() : FlatValue::Text(g.hs),
                  total ? FlatValue::None() : FlatValue::Text(g.vy),
                  FlatValue::Number(std::to_string(line)),
                  caption.empty() ? FlatValue::None() : FlatValue::Text(caption),
                  Plain(g.total[line])});
      }
    };
    for (const Group& g : groups_) add(g, false);
    add(all_, true);
    flat.Finish();
    return Status();
  }
  // Text is laid out table by table: a document of a few tables at a
  // time, each after a blank line as one document's tables are, holds the
  // memory of those tables alone, however many groups the file has.
  const size_t batch = o_.format == ReportFormat::kText ? kTextBatch : groups_.size() + 1;
  ReportDocument doc;
  doc.title = Title();
  for (size_t i = 0; i <= groups_.size(); i++) {
    const bool total = i == groups_.size();
    const Group& g = total ? all_ : groups_[i];
    ReportTable t = LineTable(
        total ? "Všechny skupiny celkem" : "Skupina ZV " + g.zv + ", HS " + g.hs + ", VY " + g.vy,
        g);
    t.source = name_;
    doc.AddTable(std::move(t));
    if (!total && doc.sections.back().tables.size() < batch) continue;
    if (Status s = Render(doc, sink); !s.ok()) return s;
    if (!total) sink->out() += '\n';
    doc = ReportDocument();
  }
  return Status();
}

Status SummaryLayout::Unmatched(const std::vector<SummaryRecord>& records, ReportSink* sink) const {
  int64_t km = 0, kd = 0;
  for (const SummaryRecord& r : records) {
    if (!AddAmount(&km, r.km) || !AddAmount(&kd, r.kd)) {
      return Status::Error(name_ + ": věta " + std::to_string(r.number) +
                           ": součet je příliš velký");
    }
  }
  if (o_.format == ReportFormat::kCsv || o_.format == ReportFormat::kJson) {
    FlatWriter flat(o_.format, {"table", "zv", "hs", "vy", "account", "km", "kd"}, sink);
    for (const SummaryRecord& r : records) {
      flat.Row({FlatValue::Text("record"), FlatValue::Text(r.zv), FlatValue::Text(r.hs),
                FlatValue::Text(r.vy), FlatValue::Text(r.md), Plain(r.km), Plain(r.kd)});
    }
    flat.Row({FlatValue::Text("total"), FlatValue::None(), FlatValue::None(), FlatValue::None(),
              FlatValue::None(), Plain(km), Plain(kd)});
    flat.Finish();
    return Status();
  }
  ReportDocument doc;
  doc.title = Title();
  ReportTable t;
  t.heading = "Věty s účtem mimo rozsahy struktury";
  t.source = name_;
  t.columns = {{"ZV", false, false},   {"HS", false, false}, {"VY", false, false},
               {"účet", false, false}, {"KM", true, false},  {"KD", true, false}};
  for (const SummaryRecord& r : records) {
    t.AddTextRow({r.zv, r.hs, r.vy, r.md});
    t.Amount(4, r.km);
    t.Amount(5, r.kd);
  }
  if (!records.empty()) {
    t.AddTextRow({"celkem"}, RowKind::kTotal);
    t.Amount(4, km);
    t.Amount(5, kd);
  }
  t.empty = "soubor nemá žádnou platnou větu";
  doc.AddTable(std::move(t));
  return Render(doc, sink);
}

}  // namespace

Status RunSummary(const SummaryOptions& options) {
  Captions captions(options.captions_form);
  if (Status s = OutputIsNoInput(options.output, {options.path, options.captions}); !s.ok()) {
    return s;
  }
  if (!options.captions.empty()) {
    if (Status s = captions.LoadSummaryLines(options.captions); !s.ok()) return s;
  }
  const std::string name = ValidUtf8(options.path);
  SummaryLayout layout(options, captions, name);
  // A line output is summed as it is read; the first MD longer than two
  // characters makes it an output of records outside the ranges, which is
  // read again and kept whole.
  bool unmatched = UnmatchedName(options.path);
  if (!unmatched) {
    Status s = ReadSummaryFile(
        options, name, [&](const RecordView& r) { unmatched = !layout.AddLine(r) || unmatched; });
    if (!s.ok()) return s;
  }
  std::vector<SummaryRecord> records;
  if (unmatched) {
    Status s =
        ReadSummaryFile(options, name, [&](const RecordView& r) { records.push_back(Kept(r)); });
    if (!s.ok()) return s;
  } else if (Status s = layout.Sums(); !s.ok()) {
    return s;
  }
  // Standard output takes the report in pieces as it is made; a file, and
  // a workbook or PDF, are written whole at the end.
  std::string whole;
  ReportSink collected(&whole);
  ReportSink pieces([](std::string_view piece) { return WriteReport("", piece).ok(); });
  const bool in_pieces = options.output.empty() && options.format != ReportFormat::kXlsx &&
                         options.format != ReportFormat::kPdf;
  ReportSink& sink = in_pieces ? pieces : collected;
  if (Status s = unmatched ? layout.Unmatched(records, &sink) : layout.Lines(&sink); !s.ok()) {
    return s;
  }
  if (!sink.Finish()) return OutputRefused();
  return in_pieces ? Status() : WriteReport(options.output, whole);
}

const char kSummaryUsage[] =
    "Použití: rda summary SOUBOR [--captions POPISY] [--format text|csv|json|html|xlsx|pdf]\n"
    "                    [--captions-sep ZNAK] [--captions-excel]\n"
    "                    [--captions-encoding utf8|cp1250] [--def DEFINICE.RDF]\n"
    "                    [--output VÝSTUP] [--title TITULEK] [--plain-numbers]\n"
    "\n"
    "Ukáže výstupy PV150 (definice PV150) jako tabulky. Výstup řádků (P150 + měsíc)\n"
    "dá tabulku na každou skupinu klíčů ZV, HS, VY s řádky 1 až 91, které mají\n"
    "součet, a nakonec součty každého řádku za všechny skupiny. Výstup vět mimo\n"
    "rozsahy (P150MD: jméno začíná P150MD nebo MD je delší než dva znaky) dá\n"
    "tabulku jeho vět se součtem.\n"
    "\n"
    "  --captions POPISY   popisy řádků: CSV line,caption v UTF-8\n"
    "  --captions-sep ZNAK oddělovač seznamu popisů místo čárky (;, tab, |)\n"
    "  --captions-encoding utf8\n"
    "                      seznam popisů v UTF-8 (výchozí)\n"
    "  --captions-encoding cp1250\n"
    "                      seznam popisů ve Windows-1250, jak jej ukládá starší Excel\n"
    "  --captions-excel    seznam popisů z českého Excelu či LibreOffice: oddělovač ;\n"
    "                      (kódování podle --captions-encoding; BOM pozná rda sama)\n"
    "  --def DEFINICE.RDF  definice prostého souboru\n"
    "  --format text       tabulky pro terminál (výchozí)\n"
    "  --format csv        CSV: table,zv,hs,vy,line,caption,amount, u P150MD\n"
    "                      table,zv,hs,vy,account,km,kd (table group/total, record/total)\n"
    "  --format json       totéž jako pole objektů\n"
    "  --format html       jedna stránka pro prohlížeč a tisk na A4\n"
    "  --format pdf        listy A4 k tisku a archivaci (na terminál jen s --output)\n"
    "  --format xlsx       sešit pro tabulkový procesor (jen s --output): tabulky\n"
    "                      na jednom listu, částky jako čísla\n"
    "  --output VÝSTUP     do souboru; vznikne celý, nebo vůbec. Bez --format\n"
    "                      určí formát přípona: .txt, .csv, .json, .html, .xlsx, .pdf\n"
    "  --title TITULEK     titulek (výchozí jméno souboru)\n"
    "  --plain-numbers     částky jako 1250000.00 místo 1 250 000,00\n"
    "\n"
    "Příklad:\n"
    "  rda summary data/P15003.RDA --captions radky.csv\n";

Status SummaryCommand(SubcommandCall& call) {
  static constexpr Option kOptions[] = {{"--captions", true},
                                        {"--captions-sep", true},
                                        {"--captions-excel", false},
                                        {"--captions-encoding", true},
                                        {"--def", true},
                                        {"--format", true},
                                        {"--output", true},
                                        {"--title", true},
                                        {"--plain-numbers", false}};
  if (Status s = call.Read(kOptions, 1, "rda summary čeká právě jeden soubor"); !s.ok()) return s;
  SummaryOptions o;
  o.path = call.positional()[0];
  o.definition = call.Value("--def");
  o.captions = call.Value("--captions");
  if (Status s = ReadCaptionListForm(call, &o.captions_form); !s.ok()) return s;
  if (Status s = ReadReportOptions(call, &o); !s.ok()) return s;
  return RunSummary(o);
}

}  // namespace pv
