// `rda trace PV120 ... --cell`: the turnover records behind one cell of a
// statement, routed by the program's own distribution into a sink that
// keeps the contributions to that cell instead of writing them.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "pv120/cell_record.h"
#include "pv120/distribute.h"
#include "pv120/line_index.h"
#include "pv120/regroup.h"
#include "pv120/run_files.h"
#include "pv120/run_settings.h"
#include "pv120/structure.h"
#include "pv120/turnover_record.h"
#include "recfile/live_records.h"
#include "support/options.h"
#include "support/paths.h"
#include "tools/cmd/trace.h"
#include "tools/common/findings.h"
#include "tools/common/program_args.h"
#include "tools/common/rda_file.h"
#include "tools/common/rda_text.h"
#include "tools/report/report_layout.h"

namespace pv {

namespace {

struct Cell {
  int64_t statement = 0, page = 0, row = 0, column = 0;
};

bool ParseCell(const std::string& text, Cell* cell) {
  int64_t* parts[4] = {&cell->statement, &cell->page, &cell->row, &cell->column};
  size_t begin = 0;
  for (int i = 0; i < 4; i++) {
    const size_t slash = i < 3 ? text.find('/', begin) : text.size();
    if (slash == std::string::npos) return false;
    const std::string part = text.substr(begin, slash - begin);
    std::string why;
    if (part.empty() || part.find('.') != std::string::npos ||
        !ParseAmount(part, 0, parts[i], &why)) {
      return false;
    }
    begin = slash + 1;
  }
  return cell->statement >= 1 && cell->statement <= 3;
}

// The cell records of one statement as the run would store them, kept
// when they fall into the cell traced. Page, row, column and amount are
// put into a record buffer of the statement file's definition and read
// back, so that they are what the file would hold.
class CellTrace : public CellSink {
 public:
  // `message` is the reporter the statement file was opened with.
  CellTrace(RecordFile* statement, ErrorCapture* message, const StructureList& lines,
            const Cell& cell, Trace* trace)
      : file_(statement),
        message_(message),
        lines_(lines),
        cell_(cell),
        trace_(trace),
        in_cell_(lines.size(), -1) {
    for (size_t i = 0; i < kFields; i++) fields_[i] = file_->ResolveField(PStr(kIdents[i]));
  }

  // The turnover record whose lines come next.
  void SetRecord(int32_t n, int32_t account) {
    record_ = n;
    account_ = account;
    counted_ = false;
  }
  bool failed() const { return failed_; }

  void WriteCell(const StructureLine& line) override {
    if (failed_) return;
    // A line of the list, or a row the run made up.
    const std::less<const StructureLine*> before;
    const bool listed =
        !before(&line, lines_.data()) && before(&line, lines_.data() + lines_.size());
    const size_t i = listed ? static_cast<size_t>(&line - lines_.data()) : 0;
    if (listed && in_cell_[i] == 0) return;
    const std::array<CellText, 8> texts = CellRecordTexts(line);
    int64_t stored[kFields];
    for (size_t f = 0; f < kFields; f++) {
      if (!Stored(texts, f, &stored[f])) return;
    }
    const bool in_cell =
        stored[0] == cell_.page && stored[1] == cell_.row && stored[2] == cell_.column;
    if (listed) in_cell_[i] = in_cell ? 1 : 0;
    if (!in_cell) return;
    TraceRow row;
    row.record = record_;
    row.account = AccountText(account_);
    row.structure_record = line.record;
    if (line.record >= 0) {
      row.range = AccountText(line.suau1) + "–" + AccountText(line.suau2);
      row.how = std::to_string(line.typvyp);
    } else {
      row.how = "OM";  // the row of an account that no line of statement 3 holds
    }
    row.amount = stored[3];
    if (!AddAmount(&trace_->total, row.amount)) {
      failed_ = true;
      error_ = "součet buňky se nevejde do 64 bitů";
      return;
    }
    row.running = trace_->total;
    trace_->rows.push_back(std::move(row));
    if (!counted_) trace_->records++;
    counted_ = true;
  }

  const std::string& error() const { return error_; }

 private:
  static constexpr size_t kFields = 4;
  static constexpr const char* kIdents[kFields] = {"STRANA", "RAD", "SLOUP", "KCS"};

  // Field f of the cell record as stored: its text put into the buffer and
  // read back as a number (haléře for the amount).
  bool Stored(const std::array<CellText, 8>& texts, size_t f, int64_t* value) {
    const PStr* text = nullptr;
    for (const CellText& t : texts) {
      if (PStr(t.ident) == PStr(kIdents[f])) text = &t.text;
    }
    ErrorCapture& message = message_->Restart();
    file_->PutField(fields_[f], text != nullptr ? *text : PStr());
    const PStr back = file_->GetField(fields_[f]);
    std::string why;
    if (message.Has()) {
      error_ = "běh skončí chybou: " + message.TakeAsRun();
    } else if (ParseAmount(back.view(), f == 3 ? 2 : 0, value, &why)) {
      return true;
    } else {
      error_ = std::string("položka ") + kIdents[f] + " výkazu „" + Shown(back) + "“ " + why;
    }
    failed_ = true;
    return false;
  }

  RecordFile* file_;
  ErrorCapture* message_;
  const StructureList& lines_;
  Cell cell_;
  Trace* trace_;
  std::array<RecordFile::FieldHandle, kFields> fields_;
  // Per structure line: -1 not known yet, 0 another cell, 1 the cell.
  std::vector<int8_t> in_cell_;
  int32_t record_ = -1;
  int32_t account_ = 0;
  bool counted_ = false;
  bool failed_ = false;
  std::string error_;
};

}  // namespace

Status TracePv120(const std::vector<std::string>& args, const std::string& cell_text,
                  Trace* trace) {
  const ProgramArgv argv("PV120", args);
  const Pv120Arguments parsed = ParsePv120Arguments(argv.argc(), argv.argv());
  if (parsed.refused) {
    return Status::Error(MessageText(parsed.refusal));
  }
  const RunSettings& settings = parsed.settings;
  Cell cell;
  if (!ParseCell(cell_text, &cell)) {
    return UsageFailure("--cell čeká VÝKAZ/STRANA/ŘÁDEK/SLOUPEC, výkaz 1 až 3: " + cell_text,
                        "trace");
  }
  const int statement = static_cast<int>(cell.statement);
  if (!Produces(settings, statement)) {
    return Status::Error("běh s typem výkazu " + std::to_string(settings.statement_type) +
                         " výkaz " + std::to_string(statement) + " nevytváří");
  }
  if (settings.regroup && settings.statement_type == 3) {
    return Status::Error(
        "přeskupený výkaz 3 nemá buňky: každá jeho věta je jeden účet (rda statement ho "
        "ukáže po účtech)");
  }
  ErrorCapture message;
  const Options options = ToolOptions(&message);
  // The run's own steps: the structure, the turnover file, the statement
  // file's definition (the file is only prepared, never made).
  const Pv120Files files = Pv120FilesOf(settings, options);
  StructureList lines;
  if (!LoadStatementStructure(files.structure_definition, files.structure, &lines, options) ||
      message.Has()) {
    return Status::Error(message.TakeAsRun());
  }
  const LineIndex index(lines);
  std::unique_ptr<RecordFile> turnover = OpenTurnoverFile(files, options, nullptr);
  if (turnover == nullptr || message.Has()) {
    return Status::Error(message.TakeAsRun());
  }
  const PStr& path = files.statements[statement - 1];
  std::unique_ptr<RecordFile> out = PrepareStatementFile(files, statement, options, nullptr);
  if (out == nullptr || message.Has()) {
    return Status::Error(message.TakeAsRun());
  }
  trace->program = "PV120";
  trace->output = Shown(WithDataExtension(path));
  trace->target = "výkaz " + std::to_string(cell.statement) + ", strana " +
                  std::to_string(cell.page) + ", řádek " + std::to_string(cell.row) + ", sloupec " +
                  std::to_string(cell.column);
  if (settings.regroup) trace->note = "s šestým argumentem 4 zůstane výkaz prázdný";

  CellTrace sink(out.get(), &message, lines, cell, trace);
  Routing routing;
  routing.statement_type = settings.statement_type;
  routing.regroup = settings.regroup;
  Regrouper regrouper;
  routing.regrouper = &regrouper;
  routing.statements[statement - 1] = &sink;
  const TurnoverFields fields(turnover.get());
  TurnoverValues v;
  LiveRecords records(turnover.get());
  while (records.Next([&sink] { return !sink.failed(); })) {
    ReadTurnover(*turnover, fields, &v);
    if (message.Has()) break;
    sink.SetRecord(records.number(), v.account);
    DistributeTurnover(v, lines, index, routing);
  }
  if (sink.failed()) {
    return Status::Error(sink.error());
  }
  if (records.failed() || message.Has()) {
    return Status::Error("věta " + std::to_string(records.number()) + ": " + message.TakeAsRun());
  }
  return Status();
}

}  // namespace pv
