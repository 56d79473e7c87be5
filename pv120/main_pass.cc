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
#include "recfile/write_behind.h"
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
  // The turnover and statement files know the run's write-behind group:
  // the statement files write behind in it, and an error about any of
  // them writes what they hold first.
  WriteBehindGroup write_behind;
  Pv120Run run;
  if (!OpenPv120Run(settings, options, &write_behind, &run)) return false;
  const uint8_t type = settings.statement_type;
  StructureList& structure = run.structure;
  const LineIndex line_index(structure);
  RecordFile* turnover = run.turnover.get();
  auto& statements = run.statements;

  std::unique_ptr<StatementFileSink> sinks[3];
  Routing routing;
  routing.statement_type = type;
  routing.regroup = settings.regroup;
  Regrouper regrouper;
  routing.regrouper = &regrouper;
  for (int i = 0; i < 3; i++) {
    if (!statements[i]) continue;
    if (!statements[i]->MakeNew()) return false;
    sinks[i] = std::make_unique<StatementFileSink>(statements[i].get());
    routing.statements[i] = sinks[i].get();
  }

  const TurnoverFields fields(turnover);
  TurnoverValues values;
  // A statement file that refused a record stops the run at the next read.
  LiveRecords records(turnover);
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
