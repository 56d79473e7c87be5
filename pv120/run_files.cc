#include "pv120/run_files.h"

#include <vector>

#include "index/key_select.h"
#include "pv120/structure.h"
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

PStr TurnoverDataPath(const RunSettings& settings, const Options& options) {
  const PathParts input = SplitPath(settings.turnover_path, options.name_split);
  return input.dir + input.name + input.ext;
}

bool Produces(const RunSettings& settings, int statement) {
  return statement >= 1 && statement <= 3 &&
         (settings.statement_type == 0 || settings.statement_type == statement);
}

PStr StatementPath(const RunSettings& settings, const Options& options, int statement) {
  return SplitPath(settings.turnover_path, options.name_split).dir +
         StatementName(statement) + settings.month;
}

PStr StatementOverInput(const RunSettings& settings, const Options& options) {
  std::vector<PStr> inputs =
      InputDataPaths(TurnoverDataPath(settings, options), options.name_split);
  for (const PStr& p : InputDataPaths(StructurePath(settings), options.name_split)) {
    inputs.push_back(p);
  }
  // The definitions are read too: a statement file that is one of them
  // (a link, another letter case) would empty it.
  for (const char* name : {"STRUK21", "OBRATY", "PV120"}) {
    inputs.push_back(PStr(WithDefaultExtension(DefinitionPath(settings, name).view(), ".RDF")));
  }
  for (int statement = 1; statement <= 3; statement++) {
    if (!Produces(settings, statement)) continue;
    const PStr output = WithDataExtension(StatementPath(settings, options, statement));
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

}  // namespace pv
