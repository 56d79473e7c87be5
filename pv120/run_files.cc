#include "pv120/run_files.h"

#include <vector>

#include "pv120/structure.h"
#include "support/kamenicky.h"
#include "support/number_text.h"
#include "support/paths.h"
#include "support/text.h"

namespace pv {

namespace {

constexpr const char* kStatementNames[3] = {"P12A", "P12B", "P12C"};

// True when the extension selects a key of an index (".X" and a number),
// in which case the engine reads the ".RDA" of the same name.
bool SelectsKey(const PStr& ext) {
  if (ext.size() < 3 || ext[0] != '.' || (ext[1] != 'X' && ext[1] != 'x')) return false;
  return TextToInt(PStr(ext.view().substr(2))).error_pos == 0;
}

// Every name under which the engine may read an input data file.
std::vector<PStr> InputDataPaths(const PStr& path, NameSplit split) {
  PathParts parts = SplitPath(path, split);
  std::vector<PStr> paths;
  paths.push_back(parts.ext.empty() ? path + ".RDA" : path);
  paths.push_back(WithDataExtension(path));
  if (SelectsKey(parts.ext)) paths.push_back(parts.dir + parts.name + ".RDA");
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
         kStatementNames[statement - 1] + settings.month;
}

PStr StatementOverInput(const RunSettings& settings, const Options& options) {
  std::vector<PStr> inputs =
      InputDataPaths(TurnoverDataPath(settings, options), options.name_split);
  for (const PStr& p : InputDataPaths(StructurePath(settings), options.name_split)) {
    inputs.push_back(p);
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
