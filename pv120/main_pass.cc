#include "pv120/main_pass.h"

#include <array>
#include <memory>

#include "pv120/cell_record.h"
#include "pv120/distribute.h"
#include "pv120/regroup.h"
#include "pv120/structure.h"
#include "recfile/live_records.h"
#include "recfile/record_file.h"
#include "support/errors.h"
#include "support/kamenicky.h"
#include "support/paths.h"
#include "support/platform.h"
#include "support/text.h"

namespace pv {

namespace {

constexpr const char* kStatementNames[3] = {"P12A", "P12B", "P12C"};

// The turnover amounts in the order they are read.
struct AmountField {
  const char* ident;
  double TurnoverValues::*value;
};
constexpr AmountField kAmountFields[10] = {
    {"PM", &TurnoverValues::pm}, {"PD", &TurnoverValues::pd},
    {"M1", &TurnoverValues::m1}, {"D1", &TurnoverValues::d1},
    {"KM", &TurnoverValues::km}, {"KD", &TurnoverValues::kd},
    {"OM", &TurnoverValues::om}, {"OD", &TurnoverValues::od},
    {"ZM", &TurnoverValues::zm}, {"ZD", &TurnoverValues::zd},
};

// A data path with the default extension, as the engine completes it.
PStr WithDataExtension(const PStr& path) {
  return ExtensionOf(path).empty() ? path + ".RDA" : path;
}

// True when the extension selects a key of an index (".X" and a number),
// in which case the engine reads the ".RDA" of the same name.
bool SelectsKey(const PStr& ext) {
  if (ext.size() < 3 || ext[0] != '.' || (ext[1] != 'X' && ext[1] != 'x')) return false;
  return TextToInt(PStr(ext.view().substr(2))).error_pos == 0;
}

// Every name under which the engine may read an input data file.
std::vector<PStr> InputDataPaths(const PStr& path) {
  PathParts parts = SplitPath(path);
  std::vector<PStr> paths;
  paths.push_back(parts.ext.empty() ? path + ".RDA" : path);
  paths.push_back(WithDataExtension(path));
  if (SelectsKey(parts.ext)) paths.push_back(parts.dir + parts.name + ".RDA");
  return paths;
}

// Creating a statement file empties it: refuse when it is an input of the
// run or another statement file of it.
void RefuseOutputOverInput(const PStr& output, const std::vector<PStr>& inputs) {
  for (const PStr& input : inputs) {
    if (SameExistingFile(output, input)) {
      FatalExit(output + KamenickyText(": výstupní soubor je totožný se vstupním souborem"),
                MessagePage::kKamenicky, output);
    }
  }
}

// True when a statement file failed to take a record (already reported).
bool WriteFailed(const std::unique_ptr<StatementFileSink> (&sinks)[3]) {
  for (const std::unique_ptr<StatementFileSink>& sink : sinks) {
    if (sink && sink->failed()) return true;
  }
  return false;
}

// The fields read from each turnover record, looked up once.
struct TurnoverFields {
  explicit TurnoverFields(RecordFile* file) : account(file->ResolveField("MD")) {
    for (size_t i = 0; i < amounts.size(); i++) amounts[i] = file->ResolveField(kAmountFields[i].ident);
  }
  RecordFile::FieldHandle account;
  std::array<RecordFile::FieldHandle, 10> amounts;
};

void ReadTurnover(RecordFile& file, const TurnoverFields& fields, TurnoverValues* v) {
  file.GetFieldAsInteger(fields.account, &v->account);
  for (size_t i = 0; i < fields.amounts.size(); i++) {
    file.GetFieldAsReal(fields.amounts[i], &(v->*kAmountFields[i].value));
  }
}

}  // namespace

bool RunPV120(const RunSettings& settings) {
  const PathParts input = SplitPath(settings.turnover_path);
  const PStr turnover_path = input.dir + input.name + input.ext;
  const uint8_t type = settings.statement_type;

  StructureList structure;
  if (!LoadStatementStructure(settings, &structure)) return false;
  const LineIndex line_index(structure);

  // Every input is open before any statement file is emptied: a run that
  // cannot read its inputs leaves last month's statements as they were.
  std::unique_ptr<RecordFile> turnover =
      RecordFile::Open('R', DefinitionPath(settings, "OBRATY"), turnover_path);
  if (turnover->ErrorCode() != 0) return false;

  // The statement files, named after their statement and the month.
  bool selected[3];
  PStr paths[3];
  std::vector<PStr> inputs = InputDataPaths(turnover_path);
  for (const PStr& p : InputDataPaths(StructurePath(settings))) inputs.push_back(p);
  for (int i = 0; i < 3; i++) {
    selected[i] = type == 0 || type == i + 1;
    paths[i] = input.dir + kStatementNames[i] + settings.month;
    if (!selected[i]) continue;
    RefuseOutputOverInput(WithDataExtension(paths[i]), inputs);
    inputs.push_back(WithDataExtension(paths[i]));
  }

  // The statement files are written behind in blocks, as one group.
  WriteBehindGroup write_behind;
  // Their definitions, all found before the first of them is emptied.
  std::unique_ptr<RecordFile> statements[3];
  for (int i = 0; i < 3; i++) {
    if (!selected[i]) continue;
    statements[i] = RecordFile::PrepareNew(DefinitionPath(settings, "PV120"), paths[i]);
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
    statements[i]->SetBlockIo(true, &write_behind);
    sinks[i] = std::make_unique<StatementFileSink>(statements[i].get());
    routing.statements[i] = sinks[i].get();
  }

  turnover->SetBlockIo(true);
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
