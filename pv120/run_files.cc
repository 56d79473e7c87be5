#include "pv120/run_files.h"

#include <vector>

#include "index/key_select.h"
#include "pv120/structure.h"
#include "support/errors.h"
#include "support/kamenicky.h"
#include "support/paths.h"
#include "support/text.h"

namespace pv {

namespace {

// Every name under which the engine may read an input data file, and the
// index that a path selecting a key (".X" and a number) has it read: the
// data file is then the ".RDA" of the same name.
std::vector<PStr> InputDataPaths(const PStr& path, NameSplit split) {
  PathParts parts = SplitPath(path, split);
  std::vector<PStr> paths;
  paths.push_back(parts.ext.empty() ? path + ".RDA" : path);
  paths.push_back(WithDataExtension(path));
  const KeySelection key = SelectKey(path, split);
  if (key.selected) {
    paths.push_back(key.data_path);
    paths.push_back(key.index_path);
  }
  return paths;
}

}  // namespace

Pv120Files Pv120FilesOf(const RunSettings& settings, const Options& options) {
  Pv120Files files;
  files.structure_definition = DefinitionPath(settings, "STRUK21");
  files.structure = StructurePath(settings);
  files.turnover_definition = DefinitionPath(settings, "OBRATY");
  files.statement_definition = DefinitionPath(settings, "PV120");
  const PathParts input = SplitPath(settings.turnover_path, options.name_split);
  files.turnover = input.dir + input.name + input.ext;
  for (int i = 0; i < 3; i++)
    files.statements[i] = input.dir + StatementName(i + 1) + settings.month;
  return files;
}

bool Produces(const RunSettings& settings, int statement) {
  return statement >= 1 && statement <= 3 &&
         (settings.statement_type == 0 || settings.statement_type == statement);
}

PStr StatementOverInput(const RunSettings& settings, const Pv120Files& files,
                        const Options& options) {
  std::vector<PStr> inputs = InputDataPaths(files.turnover, options.name_split);
  for (const PStr& p : InputDataPaths(files.structure, options.name_split)) inputs.push_back(p);
  // The definitions are read too: a statement file that is one of them
  // (a link, another letter case) would empty it.
  for (const PStr* definition :
       {&files.structure_definition, &files.turnover_definition, &files.statement_definition}) {
    inputs.push_back(PStr(WithDefaultExtension(definition->view(), ".RDF")));
  }
  for (int statement = 1; statement <= 3; statement++) {
    if (!Produces(settings, statement)) continue;
    const PStr output = WithDataExtension(files.statements[statement - 1]);
    for (const PStr& input : inputs) {
      if (SameExistingFile(options.env, output, input)) return output;
    }
    inputs.push_back(output);
  }
  return PStr();
}

PStr StatementIsInputMessage(const PStr& path) {
  return path + KamenickyText(": výstupní soubor je totožný se vstupním souborem");
}

std::unique_ptr<RecordFile> OpenTurnoverFile(const Pv120Files& files, const Options& options,
                                             WriteBehindGroup* write_behind) {
  Options blocks = options;
  blocks.block_io = true;
  std::unique_ptr<RecordFile> turnover =
      RecordFile::Open('R', files.turnover_definition, files.turnover, blocks, write_behind);
  if (turnover->ErrorCode() != 0) return nullptr;
  return turnover;
}

std::unique_ptr<RecordFile> PrepareStatementFile(const Pv120Files& files, int statement,
                                                 const Options& options,
                                                 WriteBehindGroup* write_behind) {
  Options blocks = options;
  blocks.block_io = true;
  std::unique_ptr<RecordFile> file = RecordFile::PrepareNew(
      files.statement_definition, files.statements[statement - 1], blocks, write_behind);
  if (file->ErrorCode() != 0) return nullptr;
  return file;
}

bool OpenPv120Run(const RunSettings& settings, const Options& options,
                  WriteBehindGroup* write_behind, Pv120Run* run) {
  run->files = Pv120FilesOf(settings, options);
  const Pv120Files& files = run->files;
  if (!LoadStatementStructure(files.structure_definition, files.structure, &run->structure,
                              options)) {
    return false;
  }
  // Every input is open before any statement file is emptied: a run that
  // cannot read its inputs leaves last month's statements as they were.
  run->turnover = OpenTurnoverFile(files, options, write_behind);
  if (run->turnover == nullptr) return false;
  // Creating a statement file empties it: refused when it is an input of
  // the run or another statement file of it.
  const PStr clash = StatementOverInput(settings, files, options);
  if (!clash.empty()) {
    Failure failure;
    failure.message = StatementIsInputMessage(clash);
    failure.path = clash;
    ReportFailure(options, failure);
    return false;
  }
  // Their definitions are all found before the first of them is emptied.
  for (int i = 0; i < 3; i++) {
    if (!Produces(settings, i + 1)) continue;
    run->statements[i] = PrepareStatementFile(files, i + 1, options, write_behind);
    if (run->statements[i] == nullptr) return false;
  }
  return true;
}

}  // namespace pv
