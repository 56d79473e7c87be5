#ifndef PV_TOOLS_CMD_LOAD_H_
#define PV_TOOLS_CMD_LOAD_H_

// `rda load`: makes a data file from CSV on standard input. The first row
// names the fields by identifier; every further row becomes one record,
// each value stored with PutField. A NEW file is made with CreateNew, a
// plain one (--plain) by opening it in mode 'W'.
//
// Nothing is half done: the file is written without a name in the
// target's directory (Env::CreateTempFile) and takes the target's name only
// when every record is in and its data are on the disk, so that a load
// stopped at any point, even killed, leaves the target as it was. A value
// that a field refuses or cannot hold whole, an unknown or repeated column,
// a character that Kamenický has no byte for, or a malformed CSV line stops
// the load with its line and column named, and the file goes away unnamed.
// A byte that is no UTF-8 is named with a word about the file's likely
// encoding (Windows-1250, --encoding cp1250).

#include <string>

#include "tools/common/rda_args.h"
#include "tools/common/text_encoding.h"

namespace pv {

struct LoadOptions {
  std::string definition;  // an .RDF, or a NEW data file whose definition is used
  std::string path;        // the data file to make (".RDA" added without extension)
  bool plain = false;
  // The CSV as a spreadsheet may save it: the separator, a decimal comma in
  // the numbers (thousands set apart by blanks are taken too), the
  // encoding. A UTF-8 byte-order mark in front is always recognised.
  char separator = ',';
  bool decimal_comma = false;
  TextEncoding encoding = TextEncoding::kUtf8;
  // CSV of `rda dump --excel`: one apostrophe in front of a text field's
  // value and of a column's name is taken off (FormulaGuarded, tools/csv.h).
  bool formula_guard = false;
};

// Returns the exit code: 0, or 1 after an error printed to standard error.
Status RunLoad(const LoadOptions& options);

// `rda load` on the command line: its help text, and its run from the
// arguments after "load".
extern const char kLoadUsage[];
Status LoadCommand(SubcommandCall& call);

}  // namespace pv

#endif  // PV_TOOLS_CMD_LOAD_H_
