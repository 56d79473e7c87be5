#ifndef PV_TOOLS_RDA_DUMP_H_
#define PV_TOOLS_RDA_DUMP_H_

// `rda dump`: the records of a data file as the engine reads them, one
// text per field exactly as GetField gives it, in UTF-8, as an aligned
// table, CSV with a header row of identifiers, or a JSON array of objects.

#include <string>

#include "tools/rda_args.h"

namespace pv {

enum class DumpFormat { kTable, kCsv, kJson };

// The column that says whether a record is marked deleted ("VM" not 0),
// present with --all. Its name cannot be a field identifier.
inline constexpr const char* kDeletedColumn = "(smazáno)";

struct DumpOptions {
  std::string path;
  std::string definition;  // empty: the .RDF of the same name
  DumpFormat format = DumpFormat::kTable;
  bool all = false;  // deleted records too, with kDeletedColumn
};

// Returns the exit code: 0, or 1 after an error printed to standard error.
int RunDump(const DumpOptions& options);

// `rda dump` on the command line: its help text, and its run from the
// arguments after "dump".
extern const char kDumpUsage[];
int DumpCommand(SubcommandCall& call);

}  // namespace pv

#endif  // PV_TOOLS_RDA_DUMP_H_
