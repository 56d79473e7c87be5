#include "pv120/main_pass.h"

#include <memory>

#include "pv120/cell_record.h"
#include "pv120/distribute.h"
#include "pv120/regroup.h"
#include "pv120/run_files.h"
#include "pv120/structure.h"
#include "pv120/turnover_record.h"
#include "recfile/live_records.h"
#include "recfile/record_file.h"
#include "support/errors.h"

namespace pv {

namespace {

// True when a statement file failed to take a record (already reported).
bool WriteFailed(const std::unique_ptr<StatementFileSink> (&sinks)[3]) {
  for (const std::unique_ptr<StatementFileSink>& sink : sinks) {
    if (sink && sink->failed()) return true;
  }
  return false;
}

}  // namespace

bool RunPV120(const RunSettings& settings, const Options& options) {
  const PStr turnover_path = TurnoverDataPath(settings, options);
  const uint8_t type = settings.statement_type;

  // The turnover and statement files know the run's write-behind group:
  // the statement files write behind in it, and an error about any of
  // them writes what they hold first.
  WriteBehindGroup write_behind;
  const Options& run = options;
  Options blocks = run;
  blocks.block_io = true;

  StructureList structure;
  if (!LoadStatementStructure(settings, &structure, run)) return false;
  const LineIndex line_index(structure);

  // Every input is open before any statement file is emptied: a run that
  // cannot read its inputs leaves last month's statements as they were.
  std::unique_ptr<RecordFile> turnover =
      RecordFile::Open('R', DefinitionPath(settings, "OBRATY"), turnover_path, blocks,
                       &write_behind);
  if (turnover->ErrorCode() != 0) return false;

  // The statement files, named after their statement and the month.
  // Creating one empties it: refused when it is an input of the run or
  // another statement file of it.
  bool selected[3];
  PStr paths[3];
  for (int i = 0; i < 3; i++) {
    selected[i] = Produces(settings, i + 1);
    paths[i] = StatementPath(settings, options, i + 1);
  }
  const PStr clash = StatementOverInput(settings, options);
  if (!clash.empty()) {
    Failure failure;
    failure.message = StatementIsInputMessage(clash);
    failure.path = clash;
    ReportFailure(options, failure);
    return false;
  }

  // The statement files, written behind in blocks as one group. Their
  // definitions are all found before the first of them is emptied.
  std::unique_ptr<RecordFile> statements[3];
  for (int i = 0; i < 3; i++) {
    if (!selected[i]) continue;
    statements[i] = RecordFile::PrepareNew(DefinitionPath(settings, "PV120"), paths[i], blocks,
                                           &write_behind);
    if (statements[i]->ErrorCode() != 0) return false;
  }

  std::unique_ptr<StatementFileSink> sinks[3];
  Routing routing;
  routing.statement_type = type;
  routing.regroup = settings.regroup;
  Regrouper regrouper;
  routing.regrouper = &regrouper;
  for (int i = 0; i < 3; i++) {
    if (!selected[i]) continue;
    if (!statements[i]->MakeNew()) return false;
    sinks[i] = std::make_unique<StatementFileSink>(statements[i].get());
    routing.statements[i] = sinks[i].get();
  }

  const TurnoverFields fields(turnover.get());
  TurnoverValues values;
  // A statement file that refused a record stops the run at the next read.
  LiveRecords records(turnover.get());
  while (records.Next([&sinks] { return !WriteFailed(sinks); })) {
    ReadTurnover(*turnover, fields, &values);
    DistributeTurnover(values, structure, line_index, routing);
  }
  if (records.failed()) return false;
  turnover->Close();
  if (WriteFailed(sinks)) return false;

  if (type == 3 && settings.regroup) regrouper.WriteRegrouped(*sinks[2]);
  if (WriteFailed(sinks)) return false;
  // Closing writes the counters into each statement file's header.
  bool closed = true;
  for (std::unique_ptr<RecordFile>& file : statements) {
    if (!file) continue;
    file->Close();
    closed = closed && file->ErrorCode() == 0;
  }
  return closed;
}

}  // namespace pv
